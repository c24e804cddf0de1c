#pragma once

#include <array>
#include <cstdint>
#include <string>

// What every device command reports besides its result byte (0 for success): a text the caller
// may show, the status word (the caller sets its start value; a command may replace it) and the
// drive's sense data of the failing command.
struct BurnCommandReport
{
    static constexpr std::size_t ErrorTextSize = 1024;
    static constexpr std::size_t SenseSize = 56;

    std::string strError;
    std::uint32_t nStatus = 0;
    std::array<std::uint8_t, SenseSize> sense {};
};

struct BurnDeviceIdentity
{
    // The drive's own fields: the vendor keeps the blanks that pad it to eight characters.
    std::string strVendor;
    std::string strProduct;
    std::string strRevision;
    std::uint32_t nNumber = 0;
};

// Speeds in kB/s; 0xFFFF asks for, or stands for, the drive's fastest.
struct BurnDeviceSpeeds
{
    static constexpr std::uint32_t Maximum = 0xFFFF;

    std::uint32_t nReadCurrent = 0;
    std::uint32_t nReadMaximum = 0;
    std::uint32_t nWriteCurrent = 0;
    std::uint32_t nWriteMaximum = 0;
};

struct BurnTrackInformation
{
    std::int32_t nTrack = 0;
    std::int64_t nStartBlock = 0;
    std::int64_t nFreeBlocks = 0;
};

struct BurnDiscInformation
{
    bool bBlank = false;
    bool bAppendable = false;
    std::int32_t nSessions = 0;
    std::int32_t nTracks = 0;
};

// One opened recorder of the device-command layer: one call per command of the burning library,
// each returning 0 for success. Created by BurnDeviceLibrary::CreateDevice; destroying it
// releases the drive. Used by one thread at a time (the thread that created it).
class BurnDevice
{
public:
    // The seventh capability flag: the drive writes CDs.
    static constexpr std::size_t RecorderFlag = 6;
    // The track number that asks for the next writable track.
    static constexpr std::int32_t NextWritableTrack = 255;

    BurnDevice() = default;
    virtual ~BurnDevice() = default;

    BurnDevice(const BurnDevice &) = delete;
    BurnDevice &operator=(const BurnDevice &) = delete;

    [[nodiscard]] virtual std::uint8_t GetIdentity(BurnDeviceIdentity &identity) = 0;
    [[nodiscard]] virtual std::uint8_t GetCapabilities(std::array<std::uint8_t, 10> &flags) = 0;
    [[nodiscard]] virtual std::uint8_t TestUnitReady(BurnCommandReport &report) = 0;
    // bySupported: the drive has the protection; byAvailable: it can be switched on now.
    [[nodiscard]] virtual std::uint8_t GetBufferUnderrunProtection(
        BurnCommandReport &report, std::uint8_t &bySupported, std::uint8_t &byAvailable) = 0;
    [[nodiscard]] virtual std::uint8_t EnableBufferUnderrunProtection(
        BurnCommandReport &report, std::uint8_t byEnable) = 0;
    [[nodiscard]] virtual std::uint8_t GetSpeeds(
        BurnCommandReport &report, BurnDeviceSpeeds &speeds) = 0;
    [[nodiscard]] virtual std::uint8_t SetSpeeds(
        BurnCommandReport &report, std::uint32_t nReadKbps, std::uint32_t nWriteKbps) = 0;
    [[nodiscard]] virtual std::uint8_t SendOptimumPowerCalibration(BurnCommandReport &report) = 0;
    // Writes the audio of a track-format WAV file as one Track-At-Once audio track, padded with
    // silence to whole blocks.
    [[nodiscard]] virtual std::uint8_t WriteTrackAtOnceFromWavFile(
        BurnCommandReport &report, const std::string &strPath) = 0;
    [[nodiscard]] virtual std::uint8_t CloseSession(BurnCommandReport &report) = 0;
    [[nodiscard]] virtual std::uint8_t Eject(BurnCommandReport &report) = 0;
    [[nodiscard]] virtual std::uint8_t ReadTrackInformation(
        BurnCommandReport &report, std::int32_t nTrack, BurnTrackInformation &information) = 0;
    [[nodiscard]] virtual std::uint8_t ReadDiscInformation(
        BurnCommandReport &report, BurnDiscInformation &information) = 0;
    // byModes[0] is 1 when the drive writes Track-At-Once.
    [[nodiscard]] virtual std::uint8_t ProbeWriteModes(
        BurnCommandReport &report, std::array<std::uint8_t, 4> &byModes) = 0;
    // Lets the drive settle before calibration; its result tells nothing the caller uses.
    virtual std::uint8_t PrepareForWriting() = 0;
};
