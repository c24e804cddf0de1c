/*
 * Maps the BurnDeviceLibrary calls onto libburn. Start holds a LibburnSession for as long as the
 * library runs. EnumerateDevices scans the drives and reports the SCSI address of each real one.
 * GetDeviceName and CreateDevice turn such an address back into a device node, and CreateDevice
 * grabs the drive at that node and hands it, with the job's tracks, to a new LibburnBurnDevice.
 */
#include "platform/linux/LibburnBurnDeviceLibrary.h"

#include "platform/linux/LibburnBurnDevice.h"
#include "platform/linux/LibburnDrive.h"
#include "platform/linux/LibburnMapping.h"
#include "platform/linux/LibburnSession.h"

#include <chrono>
#include <thread>

#include <libburn/libburn.h>

// libburn declares its C interface inside this namespace when compiled as C++.
using namespace burn;

namespace {

constexpr std::uint32_t GeneralFailure = 0x80004005;

// The device node of an SCSI address; empty when libburn knows none. libburn's address calls
// take int, so a number beyond that range names no device.
std::string NodeOf(const BurnDeviceAddress &address)
{
    // The largest int, the bound each address part is checked against before the narrowing casts
    // below.
    constexpr std::int64_t IntMaximum = 0x7FFFFFFF;
    for (const std::int64_t nPart : { address.nPort, address.nBus, address.nTarget, address.nLun })
        if (nPart < 0 || nPart > IntMaximum)
            return {};
    char szNode[BURN_DRIVE_ADR_LEN] = {};
    // A first argument of -1 gives no bus number. Port, bus, target and lun go in as libburn's
    // host, channel, target and lun, the same order EnumerateDevices reads them out.
    if (burn_drive_convert_scsi_adr(-1, static_cast<int>(address.nPort),
            static_cast<int>(address.nBus), static_cast<int>(address.nTarget),
            static_cast<int>(address.nLun), szNode)
        <= 0)
        return {};
    return szNode;
}

} // namespace

LibburnBurnDeviceLibrary::LibburnBurnDeviceLibrary() = default;

LibburnBurnDeviceLibrary::~LibburnBurnDeviceLibrary() = default;

std::uint8_t LibburnBurnDeviceLibrary::Start()
{
    auto pSession = std::make_unique<LibburnSession>();
    // On failure, m_pSession keeps whatever it held before.
    if (!pSession->IsReady())
        return 1;
    m_pSession = std::move(pSession);
    return 0;
}

void LibburnBurnDeviceLibrary::Shutdown()
{
    m_pSession.reset();
}

std::uint8_t LibburnBurnDeviceLibrary::EnumerateDevices(BurnCommandReport &report,
    const std::function<void(std::uint8_t byReason, const BurnDeviceAddress &address)> &fnDevice)
{
    burn_drive_info *pInfos = nullptr;
    unsigned int nDrives = 0;
    int nScan = 0;
    // burn_drive_scan returns 0 while it is still scanning, so this waits in 1 ms steps; a
    // negative result means failure.
    while ((nScan = burn_drive_scan(&pInfos, &nDrives)) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (nScan < 0) {
        report.strError = "libburn cannot list the drives.";
        report.nStatus = GeneralFailure;
        return 1;
    }
    std::vector<BurnDeviceAddress> vAddresses;
    for (unsigned int n = 0; n < nDrives; ++n) {
        burn_drive_info &info = pInfos[n];
        char szNode[BURN_DRIVE_ADR_LEN] = {};
        int nBus = 0, nHost = 0, nChannel = 0, nTarget = 0, nLun = 0;
        // Drives with no address, drives that are not real drives, and drives whose SCSI numbers
        // libburn cannot find are all skipped without a report.
        if (burn_drive_d_get_adr(info.drive, szNode) > 0
            && LibburnMapping::IsRealDrive(szNode, burn_drive_get_drive_role(info.drive))
            && burn_drive_obtain_scsi_adr(szNode, &nBus, &nHost, &nChannel, &nTarget, &nLun) > 0)
            vAddresses.push_back({ nHost, nChannel, nTarget, nLun });
        // The devices are opened one by one after the scan has let go of every drive.
        burn_drive_info_forget(&info, 0);
    }
    burn_drive_info_free(pInfos);
    report.nStatus = 0;
    // The callback runs only after every drive has been forgotten and the list freed, and it gets
    // DeviceFound for each address.
    for (const BurnDeviceAddress &address : vAddresses)
        fnDevice(DeviceFound, address);
    return 0;
}

std::uint8_t LibburnBurnDeviceLibrary::GetDeviceName(
    const BurnDeviceAddress &address, std::string &strName)
{
    std::string strNode = NodeOf(address);
    if (strNode.empty())
        return 1;
    strName = std::move(strNode);
    return 0;
}

std::uint8_t LibburnBurnDeviceLibrary::CreateDevice(std::unique_ptr<BurnDevice> &pDevice,
    BurnCommandReport &report, BurnProgressCallback fnProgress, const BurnDeviceAddress &address,
    const std::vector<BurnJobTrack> &vJobTracks)
{
    pDevice.reset();
    const std::string strNode = NodeOf(address);
    // The node must pass IsRealDrive before any grab is tried.
    if (strNode.empty() || !LibburnMapping::IsRealDrive(strNode, 1)) {
        report.strError = "No drive answers at this SCSI address.";
        report.nStatus = GeneralFailure;
        return 1;
    }
    auto pDrive = std::make_unique<LibburnDrive>(
        strNode, false, vJobTracks.empty() ? LibburnDrive::Tray::Keep : LibburnDrive::Tray::Load);
    // A result of 0 gets the not-found message. A negative result, or a positive result without a
    // drive handle, gets the in-use message.
    if (pDrive->Result() <= 0 || !pDrive->Drive()) {
        report.strError = pDrive->Result() == 0 ? "The drive " + strNode + " was not found."
                                                : "The drive " + strNode + " is in use.";
        report.nStatus = GeneralFailure;
        return 1;
    }
    // vJobTracks is copied, and the caller keeps its own list.
    pDevice =
        std::make_unique<LibburnBurnDevice>(std::move(pDrive), std::move(fnProgress), vJobTracks);
    report.nStatus = 0;
    return 0;
}
