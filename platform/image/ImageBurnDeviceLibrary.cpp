/*
 * Implements the image recorder's device library. Start makes the folder, EnumerateDevices reports
 * the recorder and, when configured, a reader one target further, and CreateDevice builds an
 * ImageBurnDevice for either address. One ImageRecorderFaults made from the config's failing steps
 * is shared by the library and each device it creates. Every device also gets a copy of the
 * library's log, so all lines land in the same recorder.log.
 */
#include "platform/image/ImageBurnDeviceLibrary.h"

#include "platform/image/ImageBurnDevice.h"
#include "platform/image/ImageRecorderFaults.h"

#include <utility>

namespace {

// The status word that a failed CreateDevice puts in the report; success puts 0.
constexpr std::uint32_t ImageStatusWord = 2;

} // namespace

ImageBurnDeviceLibrary::ImageBurnDeviceLibrary(ImageRecorderConfig config)
    : m_config(std::move(config))
    , m_pFaults(std::make_shared<ImageRecorderFaults>(m_config.vFailingSteps))
    , m_log(m_config.folder)
{ }

ImageBurnDeviceLibrary::~ImageBurnDeviceLibrary() = default;

std::string ImageBurnDeviceLibrary::AddressText(const BurnDeviceAddress &address)
{
    return std::to_string(address.nPort) + "," + std::to_string(address.nBus) + ","
        + std::to_string(address.nTarget) + "," + std::to_string(address.nLun);
}

BurnDeviceAddress ImageBurnDeviceLibrary::ReaderAddress() const
{
    BurnDeviceAddress reader = m_config.address;
    // Only the target changes: a config address 0,0,3,0 gives the reader 0,0,4,0.
    ++reader.nTarget;
    return reader;
}

std::uint8_t ImageBurnDeviceLibrary::Start()
{
    // A planned Start fault returns before the folder is made or anything is logged, so no
    // "library start" line appears.
    if (m_pFaults->Fails(ImageRecorderStep::Start))
        return 1;
    std::error_code error;
    std::filesystem::create_directories(m_config.folder, error);
    if (error)
        return 1;
    m_log.Append("library start");
    return 0;
}

void ImageBurnDeviceLibrary::Shutdown()
{
    m_log.Append("library shutdown");
}

std::uint8_t ImageBurnDeviceLibrary::EnumerateDevices(BurnCommandReport &report,
    const std::function<void(std::uint8_t byReason, const BurnDeviceAddress &address)> &fnDevice)
{
    report.nStatus = 0;
    if (!m_config.bNoRecorder)
        fnDevice(DeviceFound, m_config.address);
    if (m_config.bReader)
        fnDevice(DeviceFound, ReaderAddress());
    return 0;
}

std::uint8_t ImageBurnDeviceLibrary::GetDeviceName(
    const BurnDeviceAddress &address, std::string &strName)
{
    // Only the recorder has a name; the reader's address, a config without a recorder and an empty
    // configured name all return 1.
    if (address != m_config.address || m_config.bNoRecorder || m_config.strDriveName.empty())
        return 1;
    strName = m_config.strDriveName;
    return 0;
}

std::uint8_t ImageBurnDeviceLibrary::CreateDevice(std::unique_ptr<BurnDevice> &pDevice,
    BurnCommandReport &report, BurnProgressCallback fnProgress, const BurnDeviceAddress &address,
    const std::vector<BurnJobTrack> &vJobTracks)
{
    pDevice.reset();
    const bool bRecorder = !m_config.bNoRecorder && address == m_config.address;
    const bool bReader = m_config.bReader && address == ReaderAddress();
    // The fault plan is asked before the address matters, so a planned fault fails even a valid
    // address. The report then gets status 2 and, unless errors are configured empty, a text with
    // the address.
    if (m_pFaults->Fails(ImageRecorderStep::CreateDevice) || (!bRecorder && !bReader)) {
        report.nStatus = ImageStatusWord;
        if (!m_config.bEmptyErrors)
            report.strError = "The image recorder has no device at " + AddressText(address) + ".";
        return 1;
    }
    report.nStatus = 0;
    // With bEmptyDevice the call succeeds but pDevice stays null from the reset above, and only
    // the log records it.
    if (m_config.bEmptyDevice) {
        m_log.Append("no device " + AddressText(address));
        return 0;
    }
    m_log.Append(
        "create device " + AddressText(address) + " tracks " + std::to_string(vJobTracks.size()));
    pDevice = std::make_unique<ImageBurnDevice>(
        m_config, m_pFaults, m_log, bRecorder, std::move(fnProgress), vJobTracks);
    return 0;
}
