#pragma once

#include "burn/TOperationStatus.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DiscMaster;
class DiscRecorder;
class DiscRecorderProperties;

// The IMAPI method of a burn: stages the track files as Red Book audio tracks on the disc
// master and records them on the recorder whose path is the device id. Every outcome it can
// name is reported through the status object; anything else it raises is for the caller, who
// ends the job. Burn thread only.
class TImapiAudioCdBurn
{
public:
    // nSpeed: the requested write speed as an x factor, 0 for the recorder's fastest.
    TImapiAudioCdBurn(TOperationStatusPtr pStatus, std::string strDeviceId, std::int32_t nSpeed);

    void Run(const std::vector<std::string> &vTracks);

private:
    // Null when the recorders cannot be listed or none has the device id's path.
    [[nodiscard]] std::shared_ptr<DiscRecorder> FindRecorder(DiscMaster &master) const;
    // False when a track file could not be opened; the job's failure has then been reported.
    [[nodiscard]] bool AddTracks(DiscMaster &master, std::int32_t nBlockSize,
        const std::vector<std::string> &vTracks, bool &bAdded) const;
    void ApplyWriteSpeed(DiscRecorder &recorder, DiscRecorderProperties &properties) const;
    // Queues the text, closes the disc master and queues the failure's end.
    void Fail(DiscMaster &master, const std::string &strText) const;

    TOperationStatusPtr m_pStatus;
    std::string m_strDeviceId;
    std::int32_t m_nSpeed;
};
