/*
 * Declares the BurnDevice that ImageBurnDeviceLibrary::CreateDevice builds for either the
 * configured recorder address or the reader address one target further. Commands report through a
 * BurnCommandReport, with Fails, Failure and Success as the private helpers for a planned fault,
 * an error and a success. The members hold the state that spans commands: the image descriptor,
 * its disc number, the block count of each track and the closed flag.
 */
#pragma once

#include "platform/burn/BurnDevice.h"
#include "platform/burn/BurnDeviceLibrary.h"
#include "platform/image/ImageDiscFiles.h"
#include "platform/image/ImageOperationLog.h"
#include "platform/image/ImageRecorderConfig.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class ImageRecorderFaults;

// One device of the image recorder (see ImageBurnDeviceLibrary). A successful command sets the
// status word to 0, a failing one to 2 with a text (none when the plan asks for empty texts).
class ImageBurnDevice final : public BurnDevice
{
public:
    // bRecorder is true only when the library built this device for the configured recorder
    // address, and false for the reader at the next target. pFaults is the library's own instance,
    // so the library and all its devices follow one fault plan. log is a copy with the same path,
    // so it appends to the same recorder.log.
    ImageBurnDevice(const ImageRecorderConfig &config, std::shared_ptr<ImageRecorderFaults> pFaults,
        ImageOperationLog log, bool bRecorder, BurnProgressCallback fnProgress,
        std::vector<BurnJobTrack> vJobTracks);
    ~ImageBurnDevice() override;

    [[nodiscard]] std::uint8_t GetIdentity(BurnDeviceIdentity &identity) override;
    [[nodiscard]] std::uint8_t GetCapabilities(std::array<std::uint8_t, 10> &flags) override;
    [[nodiscard]] std::uint8_t TestUnitReady(BurnCommandReport &report) override;
    [[nodiscard]] std::uint8_t GetBufferUnderrunProtection(
        BurnCommandReport &report, std::uint8_t &bySupported, std::uint8_t &byAvailable) override;
    [[nodiscard]] std::uint8_t EnableBufferUnderrunProtection(
        BurnCommandReport &report, std::uint8_t byEnable) override;
    [[nodiscard]] std::uint8_t GetSpeeds(
        BurnCommandReport &report, BurnDeviceSpeeds &speeds) override;
    [[nodiscard]] std::uint8_t SetSpeeds(
        BurnCommandReport &report, std::uint32_t nReadKbps, std::uint32_t nWriteKbps) override;
    [[nodiscard]] std::uint8_t SendOptimumPowerCalibration(BurnCommandReport &report) override;
    [[nodiscard]] std::uint8_t WriteTrackAtOnceFromWavFile(
        BurnCommandReport &report, const std::string &strPath) override;
    [[nodiscard]] std::uint8_t CloseSession(BurnCommandReport &report) override;
    [[nodiscard]] std::uint8_t Eject(BurnCommandReport &report) override;
    [[nodiscard]] std::uint8_t ReadTrackInformation(
        BurnCommandReport &report, std::int32_t nTrack, BurnTrackInformation &information) override;
    [[nodiscard]] std::uint8_t ReadDiscInformation(
        BurnCommandReport &report, BurnDiscInformation &information) override;
    [[nodiscard]] std::uint8_t ProbeWriteModes(
        BurnCommandReport &report, std::array<std::uint8_t, 4> &byModes) override;
    std::uint8_t PrepareForWriting() override;

    // The speed in kB/s that the image recorder gives for an x factor (1x = 176.4 kB/s).
    [[nodiscard]] static std::uint32_t KbpsOfX(std::int32_t nSpeedX);

private:
    // Counts the call; true (with the report filled) when the plan makes it fail.
    [[nodiscard]] bool Fails(ImageRecorderStep step, BurnCommandReport &report);
    std::uint8_t Failure(BurnCommandReport &report, std::string_view text, std::uint32_t nStatus);
    static std::uint8_t Success(BurnCommandReport &report);
    void WaitWhileHeld() const;
    [[nodiscard]] std::int64_t WrittenBlocks() const;
    [[nodiscard]] std::int64_t FreeBlocks() const;

    ImageRecorderConfig m_config;
    std::shared_ptr<ImageRecorderFaults> m_pFaults;
    ImageOperationLog m_log;
    bool m_bRecorder;
    BurnProgressCallback m_fnProgress;
    std::vector<BurnJobTrack> m_vJobTracks;
    // In kB/s, the unit that SetSpeeds takes and KbpsOfX returns.
    std::uint32_t m_nWriteKbps;
    // Holds the image descriptor once one is made; the UniqueFd closes it when the optional is
    // reset or the device is destroyed.
    std::optional<ImageDiscFiles::UniqueFd> m_image;
    // The N that ImageDiscFiles::CreateImage reports, naming discN.bin and discN.cue; it is 0
    // before any image.
    int m_nImageNumber = 0;
    // The block count of each track in order, the form that ImageDiscFiles::WriteCueSheet takes.
    std::vector<std::int32_t> m_vTrackBlocks;
    bool m_bClosed = false;
};
