/*
 * Implements DiscMaster over libburn. DoOpen and DoClose bracket a LibburnSession,
 * DoEnumDiscRecorders turns libburn's scan into DiscRecorder entries, and DoRecordDisc performs
 * one recording. A recording grabs the active recorder's drive, checks its role and media, and
 * builds a one-session audio disc from the staged tracks. It then sets the write options, checks
 * space and sets the speed. Finally it starts the write and polls the status every 100 ms on the
 * calling thread, feeding RecordingProgress and checking for cancellation.
 */
#include "platform/linux/LibburnDiscMaster.h"

#include "platform/burn/RecordingProgress.h"
#include "platform/linux/LibburnAudioDisc.h"
#include "platform/linux/LibburnDrive.h"
#include "platform/linux/LibburnMapping.h"
#include "platform/linux/LibburnSession.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include <libburn/libburn.h>

// libburn declares its C interface inside this namespace when compiled as C++.
using namespace burn;

namespace {

// Bytes in one CD audio block, as given through RecorderAudioBlockSize.
constexpr std::int32_t RedbookBlockSize = 2352;
// Audio blocks per second at single speed, used to estimate the burn time.
constexpr std::int32_t BlocksPerSecond = 75;
constexpr auto PollInterval = std::chrono::milliseconds(100);

DiscResult CheckMedia(const LibburnDrive &drive)
{
    // Waits for the drive to settle on a disc status, then judges the media together with the
    // drive's profile.
    return LibburnMapping::MediaResult(drive.WaitForDiscStatus(), drive.Profile());
}

bool BuildDisc(
    LibburnAudioDisc &disc, const std::vector<std::unique_ptr<StagedAudioTrack>> &vStaged)
{
    if (!disc.IsReady())
        return false;
    // Each staged track gives a fresh reader descriptor and its size, and AddTrack takes over the
    // descriptor.
    for (const auto &pStaged : vStaged)
        if (!disc.AddTrack(pStaged->OpenReader(), pStaged->Size()))
            return false;
    return true;
}

// Session at once first; libburn's own choice when the drive or disc cannot do it.
bool ChooseWriteType(burn_write_opts *pOpts, burn_disc *pDisc)
{
    char szReasons[BURN_REASONS_LEN] = {};
    // With flag 1, auto_write_type only checks the session-at-once type already set. If that is
    // refused, the second call with 0 lets libburn choose any type.
    if (burn_write_opts_set_write_type(pOpts, BURN_WRITE_SAO, BURN_BLOCK_SAO) > 0
        && burn_write_opts_auto_write_type(pOpts, pDisc, szReasons, 1) != BURN_WRITE_NONE)
        return true;
    return burn_write_opts_auto_write_type(pOpts, pDisc, szReasons, 0) != BURN_WRITE_NONE;
}

} // namespace

LibburnDiscMaster::LibburnDiscMaster() = default;

LibburnDiscMaster::~LibburnDiscMaster() = default;

DiscResult LibburnDiscMaster::DoOpen()
{
    auto pSession = std::make_unique<LibburnSession>();
    if (!pSession->IsReady())
        return DiscMasterResult::Failed;
    m_pSession = std::move(pSession);
    return DiscMasterResult::Ok;
}

void LibburnDiscMaster::DoClose()
{
    m_pSession.reset();
}

std::int32_t LibburnDiscMaster::RecorderAudioBlockSize() const
{
    return RedbookBlockSize;
}

std::optional<std::vector<std::shared_ptr<DiscRecorder>>> LibburnDiscMaster::DoEnumDiscRecorders()
{
    burn_drive_info *pInfos = nullptr;
    unsigned int nDrives = 0;
    int nScan = 0;
    while ((nScan = burn_drive_scan(&pInfos, &nDrives)) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (nScan < 0)
        return std::nullopt;

    std::vector<std::shared_ptr<DiscRecorder>> vRecorders;
    for (unsigned int n = 0; n < nDrives; ++n) {
        burn_drive_info &info = pInfos[n];
        char szAddress[BURN_DRIVE_ADR_LEN] = {};
        const bool bAddress = burn_drive_d_get_adr(info.drive, szAddress) > 0;
        // Only real drives that can write CD-R or CD-RW become recorders; the address is given in
        // both of its places.
        if (bAddress
            && LibburnMapping::IsRealDrive(szAddress, burn_drive_get_drive_role(info.drive))
            && (info.write_cdr || info.write_cdrw)) {
            DiscRecorderNames names { LibburnMapping::DriveText(info.vendor),
                LibburnMapping::DriveText(info.product), LibburnMapping::DriveText(info.revision) };
            vRecorders.push_back(std::make_shared<DiscRecorder>(szAddress, std::move(names),
                szAddress, LibburnMapping::SpeedX(burn_drive_get_write_speed(info.drive))));
        }
        // Drop the scan's hold on every drive at once; a recording grabs its own.
        burn_drive_info_forget(&info, 0);
    }
    burn_drive_info_free(pInfos);
    return vRecorders;
}

DiscResult LibburnDiscMaster::DoRecordDisc(bool bSimulate, bool bEjectAfterBurn)
{
    const DiscRecorder &recorder = ActiveRecorder();
    // The path is checked before the grab with a real drive's role, and again after with the role
    // libburn reports for the grabbed drive.
    if (!LibburnMapping::IsRealDrive(recorder.GetPath(), 1))
        return DiscMasterResult::RecorderRemoved;
    // The grab loads the tray; bEjectAfterBurn goes to the drive object.
    const LibburnDrive grabbed(recorder.GetPath(), bEjectAfterBurn, LibburnDrive::Tray::Load);
    if (const DiscResult nGrab = LibburnMapping::GrabResult(grabbed.Result());
        nGrab != DiscMasterResult::Ok)
        return nGrab;
    burn_drive *pDrive = grabbed.Drive();
    if (!LibburnMapping::IsRealDrive(recorder.GetPath(), burn_drive_get_drive_role(pDrive)))
        return DiscMasterResult::RecorderRemoved;
    if (const DiscResult nMedia = CheckMedia(grabbed); nMedia != DiscMasterResult::Ok)
        return nMedia;

    LibburnAudioDisc disc;
    LibburnWriteOptsPtr pOpts(burn_write_opts_new(pDrive));
    if (!pOpts || !BuildDisc(disc, Tracks()))
        return DiscMasterResult::WriteSetupFailed;
    // Calibration and underrun protection are always asked for, and multi 0 closes the disc after
    // this session.
    burn_write_opts_set_perform_opc(pOpts.get(), 1);
    burn_write_opts_set_underrun_proof(pOpts.get(), 1);
    burn_write_opts_set_multi(pOpts.get(), 0);
    // libburn must accept the simulate setting and some write type, or setup fails.
    if (burn_write_opts_set_simulate(pOpts.get(), bSimulate ? 1 : 0) <= 0
        || !ChooseWriteType(pOpts.get(), disc.Disc()))
        return DiscMasterResult::WriteSetupFailed;
    // Space is measured with the options as set, including the write type chosen just above.
    if (!LibburnMapping::FitsOnMedia(
            burn_disc_available_space(pDrive, pOpts.get()), burn_disc_get_sectors(disc.Disc())))
        return DiscMasterResult::DiscFull;
    // Only a write speed is given, converted from the recorder's speed.
    burn_drive_set_speed(pDrive, 0, LibburnMapping::WriteSpeedKbps(recorder.WriteSpeed()));

    std::vector<std::int32_t> vTrackBlocks;
    for (const auto &pTrack : Tracks())
        vTrackBlocks.push_back(pTrack->Blocks());
    RecordingProgress progress(Events(), vTrackBlocks);
    if (Events()) {
        const std::int32_t nSpeed = std::max(1, recorder.WriteSpeed());
        // Estimated seconds are total blocks over 75 times the speed; for example, 270,000 blocks
        // at 8x gives 450. A speed below 1 counts as 1 so the division never divides by zero.
        Events()->NotifyPreparingBurn(progress.TotalBlocks() / (BlocksPerSecond * nSpeed));
    }

    burn_disc_write(pOpts.get(), disc.Disc());
    bool bCancelled = false;
    burn_progress state {};
    for (;;) {
        const burn_drive_status status = burn_drive_get_status(pDrive, &state);
        const LibburnMapping::Phase phase = LibburnMapping::PhaseOf(status);
        if (phase == LibburnMapping::Phase::Idle)
            break;
        // A track start reports sector 0 of that track.
        if (phase == LibburnMapping::Phase::TrackStart)
            progress.Writing(state.track, 0);
        else if (phase == LibburnMapping::Phase::Writing)
            progress.Writing(state.track, state.sector);
        else if (phase == LibburnMapping::Phase::Closing)
            progress.Closing(0);
        // Cancel is sent only once, and polling goes on until the drive is idle.
        if (!bCancelled && QueryCancel()) {
            bCancelled = true;
            burn_drive_cancel(pDrive);
        }
        std::this_thread::sleep_for(PollInterval);
    }
    const DiscResult nResult =
        LibburnMapping::WriteResult(burn_drive_wrote_well(pDrive) != 0, bCancelled);
    // Closing is reported once more on success, which covers a run whose closing phase the poll
    // never saw.
    if (nResult == DiscMasterResult::Ok)
        progress.Closing(0);
    return nResult;
}
