/*
 * Wraps a libburn drive grabbed by address. The constructor scans and grabs it and keeps the drive
 * info only when the grab succeeds. Release, or else the destructor, gives the drive back and
 * frees that info once. Drive() is null after a failed grab or a release, so WaitForDiscStatus and
 * Profile then answer unready or 0 without calling libburn.
 */
#include "platform/linux/LibburnDrive.h"

#include <chrono>
#include <thread>

#include <libburn/libburn.h>

// libburn declares its C interface inside this namespace when compiled as C++.
using namespace burn;

namespace {

constexpr auto PollInterval = std::chrono::milliseconds(100);
// How long a drive may take to tell what disc it holds after it was grabbed.
constexpr int MediaPolls = 100;

} // namespace

LibburnDrive::LibburnDrive(const std::string &strAddress, bool bEject, Tray tray)
    : m_bEject(bEject)
{
    // burn_drive_scan_and_grab takes a writable char pointer, so the const address is copied into
    // a buffer it may use.
    std::string strCopy = strAddress;
    m_nResult = burn_drive_scan_and_grab(&m_pInfo, strCopy.data(), tray == Tray::Load ? 1 : 0);
    // Any info libburn left behind on a failed grab is freed here, so m_pInfo is non-null only for
    // a grabbed drive.
    if (m_nResult <= 0 && m_pInfo) {
        burn_drive_info_free(m_pInfo);
        m_pInfo = nullptr;
    }
}

LibburnDrive::~LibburnDrive()
{
    Release(m_bEject);
}

burn_drive *LibburnDrive::Drive() const
{
    return m_pInfo ? m_pInfo->drive : nullptr;
}

void LibburnDrive::Release(bool bEject)
{
    if (!m_pInfo)
        return;
    burn_drive_release(m_pInfo->drive, bEject ? 1 : 0);
    burn_drive_info_free(m_pInfo);
    m_pInfo = nullptr;
}

int LibburnDrive::WaitForDiscStatus() const
{
    if (!Drive())
        return BURN_DISC_UNREADY;
    burn_disc_status status = burn_disc_get_status(Drive());
    // Polls at most 100 times at 100 ms, about ten seconds, and stops at the first status other
    // than unready. A status that is still unready at the end is returned as it is.
    for (int n = 0; status == BURN_DISC_UNREADY && n < MediaPolls; ++n) {
        std::this_thread::sleep_for(PollInterval);
        status = burn_disc_get_status(Drive());
    }
    return status;
}

int LibburnDrive::Profile() const
{
    int nProfile = 0;
    char szProfile[80] = {};
    if (!Drive() || burn_disc_get_profile(Drive(), &nProfile, szProfile) <= 0)
        return 0;
    return nProfile;
}
