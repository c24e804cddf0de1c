#pragma once

#include "burn/TOperationStatus.h"
#include "platform/burn/BurnDeviceLibrary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class BurnDevice;

// The MMC method of a burn: writes each track file as one Track-At-Once audio track through the
// burning library's device commands, then closes the session and ejects the disc. Every outcome
// is reported through the status object; the caller ends the job. Burn thread only.
class TMmcAudioCdBurn
{
public:
    // strDeviceId: "port,bus,target,lun"; nSpeed: write speed as an x factor, 0 the fastest.
    TMmcAudioCdBurn(TOperationStatusPtr pStatus, std::string strDeviceId, std::int32_t nSpeed);

    void Run(const std::vector<std::string> &vTracks);

    // Four comma-separated numbers, each read like a C long (leading blanks and a sign allowed,
    // reading stops at the first other character, no digits 0) and kept whole. Empty when the
    // id does not have four items.
    [[nodiscard]] static std::optional<BurnDeviceAddress> ParseDeviceId(const std::string &strId);

    // 0 when the track was written; any failure gives a nonzero value.
    [[nodiscard]] static std::uint32_t WriteTrackTrackAtOnce(BurnDevice &device,
        const std::string &strPath, TOperationStatus &status, std::int32_t nSpeedX);
    // 0 when the session was closed and the disc ejected; any failure gives a nonzero value.
    [[nodiscard]] static std::uint32_t FinalizeAndEject(
        BurnDevice &device, TOperationStatus &status);
    // A device's progress; only a track's writing changes the percentage, and only with a status
    // object to report to.
    static void StarBurnProgress(
        std::uint8_t byReason, TOperationStatus *pContext, std::int64_t nTotal, std::int64_t nDone);

private:
    TOperationStatusPtr m_pStatus;
    std::string m_strDeviceId;
    std::int32_t m_nSpeed;
};
