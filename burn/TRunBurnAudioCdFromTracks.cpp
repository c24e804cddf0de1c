#include "burn/TRunBurnAudioCdFromTracks.h"

#include "burn/TImapiAudioCdBurn.h"
#include "burn/TMmcAudioCdBurn.h"
#include "engine/base/ZLog.h"

#include <memory>
#include <thread>

#include <system_error>

namespace {

constexpr std::uint8_t StateIdle = 0;

} // namespace

TRunBurnAudioCdFromTracks::TRunBurnAudioCdFromTracks(const std::vector<std::string> &vTracks,
    std::int32_t nSpeed, bool bUseImapi, const std::string &strDeviceId,
    const TOperationStatusPtr &pStatus)
    : m_vTracks(vTracks)
    , m_pStatus(pStatus)
    , m_strDeviceId(strDeviceId)
    , m_bUseImapi(bUseImapi)
    , m_nSpeed(nSpeed)
{ }

TRunBurnAudioCdFromTracks::~TRunBurnAudioCdFromTracks() = default;

void TRunBurnAudioCdFromTracks::Start(const std::vector<std::string> &vTracks, std::int32_t nSpeed,
    bool bUseImapi, const std::string &strDeviceId, const TOperationStatusPtr &pStatus)
{
    std::unique_ptr<TRunBurnAudioCdFromTracks> pThread(
        new TRunBurnAudioCdFromTracks(vTracks, nSpeed, bUseImapi, strDeviceId, pStatus));
    try {
        // The thread owns the object, so it is freed on the thread when the job is over.
        std::thread([pRun = std::move(pThread)] { pRun->Execute(); }).detach();
    } catch (const std::system_error &) {
        ZLog(2, "TRunBurnAudioCdFromTracks::Start", "Unable to start the burn thread");
        // The dialog stays locked until a job ends, so one that cannot run must end now.
        pStatus->SetState(StateIdle);
        pStatus->NotifyDone();
    }
}

void TRunBurnAudioCdFromTracks::Execute() const
{
    BurnAudioCdFromTracks(m_vTracks, m_pStatus, m_strDeviceId, m_bUseImapi, m_nSpeed);
}

void TRunBurnAudioCdFromTracks::BurnAudioCdFromTracks(const std::vector<std::string> &vTracks,
    const TOperationStatusPtr &pStatus, const std::string &strDeviceId, bool bUseImapi,
    std::int32_t nSpeedX)
{
    pStatus->SetState(StateIdle);
    try {
        if (bUseImapi)
            TImapiAudioCdBurn(pStatus, strDeviceId, nSpeedX).Run(vTracks);
        else
            TMmcAudioCdBurn(pStatus, strDeviceId, nSpeedX).Run(vTracks);
    } catch (...) {
        // Whatever went wrong has been reported as far as it can be; the job still ends.
        ZLog(2, "BurnAudioCdFromTracks", "Burn method threw exception");
    }
    pStatus->SetState(StateIdle);
    pStatus->NotifyDone();
}
