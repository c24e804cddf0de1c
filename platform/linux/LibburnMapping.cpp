/*
 * Holds pure translations from libburn's numbers to the program's, and keeps no state. They
 * convert CD speeds between x factors and kB/s and trim inquiry text. They also map grab results,
 * disc status with profile, and drive status onto results and phases.
 */
#include "platform/linux/LibburnMapping.h"

#include <algorithm>

#include <libburn/libburn.h>

// libburn declares its C interface inside this namespace when compiled as C++.
using namespace burn;

namespace LibburnMapping {

namespace {

// 1x in tenths of kB/s.
constexpr std::int64_t TenthsKbpsPerX = 1764;
// The user data in one CD sector, which FitsOnMedia uses to turn sectors into bytes.
constexpr std::int64_t UserBytesPerSector = 2048;
constexpr int ProfileCdR = 0x09;
constexpr int ProfileCdRw = 0x0a;

} // namespace

int WriteSpeedKbps(std::int32_t nSpeedX)
{
    if (nSpeedX <= 0)
        return 0;
    // Rounds up. For 8x, 8 × 1764 = 14112 tenths, and (14112 + 9) / 10 = 1412 kB/s, which is not
    // below 1411.2.
    return static_cast<int>((nSpeedX * TenthsKbpsPerX + 9) / 10);
}

int DeviceWriteSpeedKbps(std::uint32_t nKbps)
{
    constexpr std::uint32_t Fastest = 0xFFFF;
    if (nKbps == 0 || nKbps >= Fastest)
        return 0;
    const int nAsked = static_cast<int>(nKbps);
    // Example: 1408 (8 × 176) gives SpeedX (14080 + 882) / 1764 = 8, and WriteSpeedKbps(8) = 1412
    // wins. A tiny speed such as 50 gives SpeedX 0, which is raised to 1, so the answer is 177
    // rather than 0, since 0 would mean fastest.
    return std::max(nAsked, WriteSpeedKbps(std::max(SpeedX(nAsked), 1)));
}

std::int32_t SpeedX(int nKbps)
{
    if (nKbps <= 0)
        return 0;
    // Rounds to the nearest x. For 7056 kB/s, (70560 + 882) / 1764 = 40.
    return static_cast<std::int32_t>(
        (nKbps * std::int64_t { 10 } + TenthsKbpsPerX / 2) / TenthsKbpsPerX);
}

std::string DriveText(const char *pText)
{
    std::string strText(pText);
    // For empty or all-blank text, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // everything is erased.
    strText.erase(strText.find_last_not_of(' ') + 1);
    return strText;
}

bool IsRealDrive(std::string_view address, int nDriveRole)
{
    return nDriveRole == 1 && !address.empty() && !address.starts_with("stdio:");
}

DiscResult GrabResult(int nGrabResult)
{
    if (nGrabResult > 0)
        return DiscMasterResult::Ok;
    return nGrabResult == 0 ? DiscMasterResult::RecorderRemoved
                            : DiscMasterResult::RecorderNotReserved;
}

DiscResult MediaResult(int nDiscStatus, int nProfile)
{
    switch (nDiscStatus) {
    case BURN_DISC_EMPTY:
        return DiscMasterResult::NoMedia;
    case BURN_DISC_BLANK:
        // Only a blank disc whose profile is CD-R or CD-RW is usable. A blank disc of any other
        // profile is refused.
        return nProfile == ProfileCdR || nProfile == ProfileCdRw ? DiscMasterResult::Ok
                                                                 : DiscMasterResult::UnusableMedia;
    case BURN_DISC_APPENDABLE:
    case BURN_DISC_FULL:
    case BURN_DISC_UNSUITABLE:
        return DiscMasterResult::UnusableMedia;
    // Covers an unready disc and any status not listed above.
    default:
        return DiscMasterResult::NoMediaInformation;
    }
}

bool FitsOnMedia(std::int64_t nAvailableBytes, std::int64_t nSectors)
{
    // Example: 1000 sectors need 2,048,000 bytes of reported space.
    return nSectors * UserBytesPerSector <= nAvailableBytes;
}

DiscResult WriteResult(bool bWroteWell, bool bCancelled)
{
    if (bCancelled)
        return DiscMasterResult::UserCancelled;
    return bWroteWell ? DiscMasterResult::Ok : DiscMasterResult::RecordingIncomplete;
}

Phase PhaseOf(int nDriveStatus)
{
    switch (nDriveStatus) {
    case BURN_DRIVE_IDLE:
        return Phase::Idle;
    case BURN_DRIVE_WRITING_LEADIN:
    case BURN_DRIVE_WRITING_PREGAP:
        return Phase::TrackStart;
    case BURN_DRIVE_WRITING:
    case BURN_DRIVE_WRITING_SYNC:
    case BURN_DRIVE_CLOSING_TRACK:
        return Phase::Writing;
    case BURN_DRIVE_WRITING_LEADOUT:
    case BURN_DRIVE_CLOSING_SESSION:
        return Phase::Closing;
    // Any drive status not listed above is counted as preparing.
    default:
        return Phase::Preparing;
    }
}

} // namespace LibburnMapping
