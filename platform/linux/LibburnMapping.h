#pragma once

#include "platform/burn/DiscMasterResults.h"

#include <cstdint>
#include <string>
#include <string_view>

// The pure translations between libburn's values and the disc master's.
namespace LibburnMapping {

// CD speeds: 1x is 176.4 kB/s (k = 1000 bytes).
// The kB/s to ask the drive for so that it is never asked for less than the x factor; an x
// factor of 0 or less asks for the drive's fastest speed (0).
[[nodiscard]] int WriteSpeedKbps(std::int32_t nSpeedX);
// The kB/s to ask the drive for when a caller asks for nKbps: never below the x factor nearest
// to it, so a multiple counted at 176 kB/s a step still gets its full speed; 0xFFFF and 0 ask
// for the fastest (0).
[[nodiscard]] int DeviceWriteSpeedKbps(std::uint32_t nKbps);
// The nearest x factor of a speed the drive reports in kB/s.
[[nodiscard]] std::int32_t SpeedX(int nKbps);

// A drive's inquiry text (vendor, product, revision) without the blanks that pad it.
[[nodiscard]] std::string DriveText(const char *pText);

// Only MMC drives (drive role 1) are recorders; libburn's "stdio:" pseudo-drives refuse audio.
[[nodiscard]] bool IsRealDrive(std::string_view address, int nDriveRole);

// The outcome of burn_drive_scan_and_grab: 1 grabbed, 0 not found, below 0 not obtainable.
[[nodiscard]] DiscResult GrabResult(int nGrabResult);
// Whether the grabbed drive holds a blank CD-R or CD-RW (disc status and MMC profile number).
[[nodiscard]] DiscResult MediaResult(int nDiscStatus, int nProfile);
// Whether a session of nSectors fits the space libburn reports (counted in 2,048-byte units).
[[nodiscard]] bool FitsOnMedia(std::int64_t nAvailableBytes, std::int64_t nSectors);
// The outcome of a finished write run.
[[nodiscard]] DiscResult WriteResult(bool bWroteWell, bool bCancelled);

enum class Phase
{
    Idle,
    Preparing,
    // Lead-in or a pregap: the track's own blocks have not started, and the drive's sector
    // count is not theirs.
    TrackStart,
    // The drive's track and sector count are the track's own.
    Writing,
    Closing,
};

// What a drive status (burn_drive_status) means for the progress of a recording.
[[nodiscard]] Phase PhaseOf(int nDriveStatus);

} // namespace LibburnMapping
