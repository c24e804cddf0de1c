#pragma once

#include "burn/TOperationStatus.h"

#include <cstdint>
#include <string>
#include <vector>

// One burn job on a thread of its own: burns the track files as an audio CD and reports
// everything through the status object, ending, on every path, with state 0 and
// WM_BURN_JOB_ENDED. The thread owns the object and frees it when the job has ended; nothing
// joins it. Start may be called from any thread; the job never touches a window.
class TRunBurnAudioCdFromTracks
{
public:
    ~TRunBurnAudioCdFromTracks();

    TRunBurnAudioCdFromTracks(const TRunBurnAudioCdFromTracks &) = delete;
    TRunBurnAudioCdFromTracks &operator=(const TRunBurnAudioCdFromTracks &) = delete;

    // vTracks: full paths of track-format WAV files in burning order; nSpeed: write speed as an
    // x factor, 0 for the fastest; strDeviceId: the recorder's path for IMAPI, its
    // "port,bus,target,lun" for MMC. When no thread can be made, the job ends at once on the
    // calling thread.
    static void Start(const std::vector<std::string> &vTracks, std::int32_t nSpeed, bool bUseImapi,
        const std::string &strDeviceId, const TOperationStatusPtr &pStatus);

    // The whole job, on the calling thread.
    static void BurnAudioCdFromTracks(const std::vector<std::string> &vTracks,
        const TOperationStatusPtr &pStatus, const std::string &strDeviceId, bool bUseImapi,
        std::int32_t nSpeedX);

private:
    TRunBurnAudioCdFromTracks(const std::vector<std::string> &vTracks, std::int32_t nSpeed,
        bool bUseImapi, const std::string &strDeviceId, const TOperationStatusPtr &pStatus);

    void Execute() const;

    std::vector<std::string> m_vTracks;
    TOperationStatusPtr m_pStatus;
    std::string m_strDeviceId;
    bool m_bUseImapi;
    std::int32_t m_nSpeed;
};
