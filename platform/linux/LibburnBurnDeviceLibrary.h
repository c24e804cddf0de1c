#pragma once

#include "platform/burn/BurnDeviceLibrary.h"

#include <memory>

class LibburnSession;

// The device commands on real drives through libburn. Addresses are the SCSI numbers libburn
// gives for a drive's device node (host, channel, target, logical unit); the device name of an
// address is the node libburn converts it back to. Only MMC drives take part, never "stdio:".
class LibburnBurnDeviceLibrary final : public BurnDeviceLibrary
{
public:
    LibburnBurnDeviceLibrary();
    ~LibburnBurnDeviceLibrary() override;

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

private:
    std::unique_ptr<LibburnSession> m_pSession;
};
