#pragma once

#include "platform/burn/BurnDeviceLibrary.h"
#include "platform/image/ImageOperationLog.h"
#include "platform/image/ImageRecorderConfig.h"

#include <memory>

class ImageRecorderFaults;

// The device commands on the image recorder: one recorder at the config's SCSI address (and a
// CD reader one target further when the plan asks), writing each disc Track-At-Once into
// "discN.bin" of its folder, closed with its cue sheet "discN.cue" when the session is closed.
// Every command goes to the operation log; the fault plan makes commands fail.
class ImageBurnDeviceLibrary final : public BurnDeviceLibrary
{
public:
    explicit ImageBurnDeviceLibrary(ImageRecorderConfig config);
    ~ImageBurnDeviceLibrary() override;

    [[nodiscard]] std::uint8_t Start() override;
    void Shutdown() override;
    std::uint8_t EnumerateDevices(BurnCommandReport &report,
        const std::function<void(std::uint8_t byReason, const BurnDeviceAddress &address)>
            &fnDevice) override;
    [[nodiscard]] std::uint8_t GetDeviceName(
        const BurnDeviceAddress &address, std::string &strName) override;
    [[nodiscard]] std::uint8_t CreateDevice(std::unique_ptr<BurnDevice> &pDevice,
        BurnCommandReport &report, BurnProgressCallback fnProgress,
        const BurnDeviceAddress &address, const std::vector<BurnJobTrack> &vJobTracks) override;

    // The "P,B,T,L" text of an address, as the log writes it.
    [[nodiscard]] static std::string AddressText(const BurnDeviceAddress &address);

private:
    [[nodiscard]] BurnDeviceAddress ReaderAddress() const;

    ImageRecorderConfig m_config;
    std::shared_ptr<ImageRecorderFaults> m_pFaults;
    ImageOperationLog m_log;
};
