/*
 * Lists the CD recorders of either burn method and finds a recorder's fastest write speed,
 * converting between the burning library's kB/s and x factors. The IMAPI path opens a disc master
 * for each call and closes it at the end. The MMC path keeps the device library started through
 * BurnLibraryUse for the call and opens devices by their address. Both listing paths fill the same
 * TRecorderList with shown name and key: for MMC the key is a comma-joined address that
 * MmcMaxWriteSpeed hands to ParseDeviceId, and for IMAPI it is the recorder's path.
 */
#include "burn/CdRecorders.h"

#include "burn/TMmcAudioCdBurn.h"
#include "platform/burn/BurnDevice.h"
#include "platform/burn/BurnDeviceLibraryFactory.h"
#include "platform/burn/DiscMaster.h"
#include "platform/burn/DiscMasterFactory.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>

namespace CdRecorders {

namespace {

constexpr std::uint32_t KbpsFastest = BurnDeviceSpeeds::Maximum;
constexpr std::uint32_t KbpsPerX = 176;
constexpr std::uint32_t QueryStartStatus = 31;

struct SpeedRow
{
    std::uint32_t nKbps;
    std::int32_t nX;
};

// Speeds whose kB/s value is not an exact multiple of 176 go through this table. So 1400 gives 8x,
// where plain division would give 7.
constexpr std::array<SpeedRow, 6> SpeedTable { {
    { 176, 1 },
    { 353, 2 },
    { 528, 3 },
    { 706, 4 },
    { 1400, 8 },
    { 2800, 16 },
} };

// Joins the address parts with commas: port 1, bus 0, target 3, lun 0 give "1,0,3,0". This string
// is the key stored with a listed MMC recorder.
std::string DeviceId(const BurnDeviceAddress &address)
{
    char szId[96];
    std::snprintf(szId, sizeof szId, "%ld,%ld,%ld,%ld", static_cast<long>(address.nPort),
        static_cast<long>(address.nBus), static_cast<long>(address.nTarget),
        static_cast<long>(address.nLun));
    return szId;
}

// One device the library found: listed when it is a recorder.
void AddMmcRecorder(BurnDeviceLibrary &library, std::uint8_t byReason,
    const BurnDeviceAddress &address, TRecorderList *pList)
{
    if (byReason != BurnDeviceLibrary::DeviceFound)
        return;
    std::unique_ptr<BurnDevice> pDevice;
    BurnCommandReport report;
    report.nStatus = QueryStartStatus;
    // Listing reports no progress anywhere, so the device gets no status object.
    const std::uint8_t byCreated = library.CreateDevice(pDevice, report,
        [](std::uint8_t byProgressReason, std::int64_t nTotal, std::int64_t nDone) {
            TMmcAudioCdBurn::StarBurnProgress(byProgressReason, nullptr, nTotal, nDone);
        },
        address, {});
    if (byCreated != 0 || !pDevice)
        return;
    BurnDeviceIdentity identity;
    (void)pDevice->GetIdentity(identity);
    std::array<std::uint8_t, 10> flags {};
    (void)pDevice->GetCapabilities(flags);
    // The flags start at zero, so a failed capability query leaves the device unlisted, as does a
    // device not marked as a recorder.
    if (flags[BurnDevice::RecorderFlag] != 1 || !pList)
        return;
    std::string strEntry = identity.strVendor + identity.strProduct;
    std::string strNode;
    // The device name is shown in parentheses only when it can be read and is not empty after its
    // backslashes and dots are removed. For example, "\\.\E:" becomes "(E:) " in front of vendor
    // and product.
    if (library.GetDeviceName(address, strNode) == 0) {
        std::erase(strNode, '\\');
        std::erase(strNode, '.');
        if (!strNode.empty())
            strEntry = "(" + strNode + ") " + strEntry;
    }
    pList->Add(strEntry, DeviceId(address));
}

void EnumerateImapiRecorders(TRecorderList &list, bool &bImapiAvailable)
{
    const std::unique_ptr<DiscMaster> pMaster = CreateDiscMaster();
    if (!pMaster || pMaster->Open() != DiscMasterResult::Ok)
        return;
    // Availability is reported as soon as the disc master opens, even when setting its format
    // fails and no recorders are listed.
    bImapiAvailable = true;
    std::optional<std::vector<std::shared_ptr<DiscRecorder>>> recorders;
    if (pMaster->SetActiveDiscMasterFormat() == DiscMasterResult::Ok)
        recorders = pMaster->EnumDiscRecorders();
    for (const std::shared_ptr<DiscRecorder> &pRecorder :
        recorders.value_or(std::vector<std::shared_ptr<DiscRecorder>>())) {
        std::string strName;
        if (const std::optional<DiscRecorderNames> &names = pRecorder->GetDisplayNames())
            strName = names->strVendor + " " + names->strProduct;
        const std::string &strPath = pRecorder->GetPath();
        // A recorder without a path has no key and is left out, and one without display names is
        // shown by its path. Every enumerated recorder is closed, whether it is listed or not.
        if (!strPath.empty()) {
            if (strName.empty())
                strName = strPath;
            if (!pRecorder->GetDriveName().empty())
                strName = "(" + pRecorder->GetDriveName() + ") " + strName;
            list.SetValue(strName, strPath);
        }
        pRecorder->Close();
    }
    (void)pMaster->Close();
}

std::int32_t ImapiMaxWriteSpeed(const std::string &strDeviceId)
{
    const std::unique_ptr<DiscMaster> pMaster = CreateDiscMaster();
    if (!pMaster || pMaster->Open() != DiscMasterResult::Ok)
        return -1;
    std::int32_t nSpeed = -1;
    if (pMaster->SetActiveDiscMasterFormat() == DiscMasterResult::Ok) {
        for (const std::shared_ptr<DiscRecorder> &pRecorder :
            pMaster->EnumDiscRecorders().value_or(std::vector<std::shared_ptr<DiscRecorder>>())) {
            // Recorders are matched by path, the key the IMAPI listing stored. The match becomes
            // the active recorder before its properties are read, and the result stays -1 when
            // nothing matches or the property is missing.
            if (pRecorder->GetPath() != strDeviceId) {
                pRecorder->Close();
                continue;
            }
            (void)pMaster->SetActiveDiscRecorder(pRecorder);
            if (const std::optional<DiscRecorderProperties> properties =
                    pRecorder->GetRecorderProperties())
                nSpeed = properties->ReadInt(DiscRecorderProperties::MaxWriteSpeed).value_or(-1);
            pRecorder->Close();
            break;
        }
    }
    (void)pMaster->Close();
    return nSpeed;
}

std::int32_t MmcMaxWriteSpeed(const std::string &strDeviceId)
{
    const std::optional<BurnDeviceAddress> address = TMmcAudioCdBurn::ParseDeviceId(strDeviceId);
    if (!address)
        return -1;
    const std::unique_ptr<BurnDeviceLibrary> pLibrary = CreateBurnDeviceLibrary();
    if (!pLibrary)
        return -1;
    const BurnLibraryUse use(*pLibrary);
    if (!use.IsStarted())
        return -1;
    std::unique_ptr<BurnDevice> pDevice;
    BurnCommandReport report;
    if (pLibrary->CreateDevice(pDevice, report, {}, *address, {}) != 0 || !pDevice)
        return -1;
    (void)pDevice->SetSpeeds(report, KbpsFastest, KbpsFastest);
    BurnDeviceSpeeds speeds;
    if (pDevice->GetSpeeds(report, speeds) != 0)
        return -1;
    return SpeedKbToX(speeds.nWriteMaximum);
}

} // namespace

void EnumerateCdRecorders(TRecorderList &list, bool bUseImapi, bool &bImapiAvailable)
{
    list.Clear();
    bImapiAvailable = false;
    // When IMAPI is chosen, the device library is never started.
    if (bUseImapi) {
        EnumerateImapiRecorders(list, bImapiAvailable);
        return;
    }
    const std::unique_ptr<BurnDeviceLibrary> pLibrary = CreateBurnDeviceLibrary();
    if (!pLibrary)
        return;
    const BurnLibraryUse use(*pLibrary);
    if (!use.IsStarted())
        return;
    BurnCommandReport report;
    (void)pLibrary->EnumerateDevices(
        report, [&](std::uint8_t byReason, const BurnDeviceAddress &address) {
            AddMmcRecorder(*pLibrary, byReason, address, &list);
        });
}

std::int32_t GetMaxWriteSpeed(const std::string &strDeviceId, bool bUseImapi)
{
    return bUseImapi ? ImapiMaxWriteSpeed(strDeviceId) : MmcMaxWriteSpeed(strDeviceId);
}

std::int32_t SpeedKbToX(std::uint32_t nKbps)
{
    if (nKbps == KbpsFastest)
        return 0;
    for (const SpeedRow &row : SpeedTable)
        if (row.nKbps == nKbps)
            return row.nX;
    // Values outside the table are divided down: 2100 kB/s gives 11x.
    return static_cast<std::int32_t>(nKbps / KbpsPerX);
}

std::uint32_t SpeedXToKb(std::int32_t nSpeedX)
{
    // A negative factor asks for no speed the drive has; the fastest is the safe reading.
    if (nSpeedX <= 0)
        return KbpsFastest;
    for (const SpeedRow &row : SpeedTable)
        if (row.nX == nSpeedX)
            return row.nKbps;
    // Factors outside the table are multiplied: 6x gives 1056 kB/s, while 8x comes from the table
    // as 1400.
    return static_cast<std::uint32_t>(nSpeedX) * KbpsPerX;
}

} // namespace CdRecorders
