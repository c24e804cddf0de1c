/*
 * Implements the BurnDevice commands for one libburn drive. Identity, capability, speed and disc
 * queries are answered straight from the drive, and all writing is deferred to a single run. The
 * first WriteTrackAtOnceFromWavFile call builds a disc of every job track and checks media, write
 * type and space. It then starts burn_disc_write and polls the drive until it is idle, passing
 * byte progress to the callback. The run leaves m_nFailedTrack, m_strRunError and m_nRunStatus
 * behind, which later track calls and CloseSession read to answer for their share. Calibration and
 * underrun protection are only stored until that run, while speeds are also applied to the drive
 * at once.
 */
#include "platform/linux/LibburnBurnDevice.h"

#include "platform/burn/WavAudioFile.h"
#include "platform/linux/LibburnAudioDisc.h"
#include "platform/linux/LibburnDrive.h"
#include "platform/linux/LibburnMapping.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <libburn/libburn.h>
#include <unistd.h>

// libburn declares its C interface inside this namespace when compiled as C++.
using namespace burn;

namespace {

// The status reported for failures other than a track mismatch, which reports EINVAL instead.
constexpr std::uint32_t GeneralFailure = 0x80004005;
// Bytes in one audio block. It pads each track's total and turns libburn's sector count into bytes
// for progress.
constexpr std::int64_t BlockSize = 2352;
// How often the write run asks the drive for its status.
constexpr auto PollInterval = std::chrono::milliseconds(100);

// Fills report for a failed command and returns 1, the result of a failed command.
std::uint8_t Failure(BurnCommandReport &report, std::string strText, std::uint32_t nStatus)
{
    report.strError = std::move(strText);
    report.nStatus = nStatus;
    return 1;
}

// Clears only the status; any earlier error text in report stays as it was.
std::uint8_t Success(BurnCommandReport &report)
{
    report.nStatus = 0;
    return 0;
}

// The WAV files' audio as a session of audio tracks, with each track's bytes padded to whole
// blocks.
struct RunDisc
{
    LibburnAudioDisc disc;
    // Each track's size in bytes, in whole blocks and in job order; progress reports use it as the
    // track's total.
    std::vector<std::int64_t> vTrackBytes;
};

// False when a track cannot be set up; every track file is read before anything is written.
bool BuildDisc(RunDisc &run, const std::vector<BurnJobTrack> &vTracks)
{
    if (!run.disc.IsReady())
        return false;
    for (const BurnJobTrack &track : vTracks) {
        WavAudioFile audio;
        // Open must succeed before DataOffset, DataBytes and Blocks are used below.
        if (audio.Open(track) != 0)
            return false;
        const int fd = ::open(track.strPath.c_str(), O_RDONLY | O_CLOEXEC);
        // A failed open leaves fd at -1, which AddTrack rejects. The seek puts the descriptor at
        // the audio data so that the track reads samples, not the header.
        if (fd >= 0 && ::lseek(fd, audio.DataOffset(), SEEK_SET) < 0) {
            ::close(fd);
            return false;
        }
        // AddTrack owns fd from here on and closes it on failure.
        if (!run.disc.AddTrack(fd, audio.DataBytes()))
            return false;
        run.vTrackBytes.push_back(audio.Blocks(BlockSize) * BlockSize);
    }
    return true;
}

} // namespace

LibburnBurnDevice::LibburnBurnDevice(std::unique_ptr<LibburnDrive> pDrive,
    BurnProgressCallback fnProgress, std::vector<BurnJobTrack> vJobTracks)
    : m_pDrive(std::move(pDrive))
    , m_fnProgress(std::move(fnProgress))
    , m_vJobTracks(std::move(vJobTracks))
{ }

LibburnBurnDevice::~LibburnBurnDevice() = default;

std::uint8_t LibburnBurnDevice::GetIdentity(BurnDeviceIdentity &identity)
{
    const burn_drive_info *pInfo = m_pDrive->Info();
    if (!pInfo)
        return 1;
    identity.strVendor = LibburnMapping::DriveText(pInfo->vendor);
    // The vendor is padded with spaces to at least 8 characters, and longer names stay whole; for
    // example "LG" gains six trailing spaces.
    identity.strVendor.resize(std::max<std::size_t>(identity.strVendor.size(), 8), ' ');
    identity.strProduct = LibburnMapping::DriveText(pInfo->product);
    identity.strRevision = LibburnMapping::DriveText(pInfo->revision);
    identity.nNumber = 0;
    return 0;
}

std::uint8_t LibburnBurnDevice::GetCapabilities(std::array<std::uint8_t, 10> &flags)
{
    const burn_drive_info *pInfo = m_pDrive->Info();
    // Flags are cleared before the info check, so a missing drive leaves all of them 0.
    flags.fill(0);
    if (!pInfo)
        return 1;
    // Only the recorder flag is ever set: 1 when the drive can write CD-R or CD-RW.
    flags[RecorderFlag] = pInfo->write_cdr || pInfo->write_cdrw ? 1 : 0;
    return 0;
}

std::uint8_t LibburnBurnDevice::TestUnitReady(BurnCommandReport &report)
{
    if (m_pDrive->WaitForDiscStatus() == BURN_DISC_UNREADY)
        return Failure(report, "The drive does not tell what disc it holds.", GeneralFailure);
    return Success(report);
}

std::uint8_t LibburnBurnDevice::GetBufferUnderrunProtection(
    BurnCommandReport &report, std::uint8_t &bySupported, std::uint8_t &byAvailable)
{
    LibburnWriteOptsPtr pOpts(burn_write_opts_new(m_pDrive->Drive()));
    if (!pOpts)
        return Failure(report, "libburn cannot make write options.", GeneralFailure);
    // Support is probed by asking throw-away options to switch protection on. The run's own
    // setting comes from EnableBufferUnderrunProtection instead.
    const bool bSupported = burn_write_opts_set_underrun_proof(pOpts.get(), 1) > 0;
    bySupported = bSupported ? 1 : 0;
    // Available always mirrors supported.
    byAvailable = bySupported;
    return Success(report);
}

std::uint8_t LibburnBurnDevice::EnableBufferUnderrunProtection(
    BurnCommandReport &report, std::uint8_t byEnable)
{
    // Only stored here; WriteRun applies it to its own options.
    m_bUnderrunProof = byEnable != 0;
    return Success(report);
}

std::uint8_t LibburnBurnDevice::GetSpeeds(BurnCommandReport &report, BurnDeviceSpeeds &speeds)
{
    burn_drive *pDrive = m_pDrive->Drive();
    // m_speeds gets the drive's read and write speeds, the write speed last set, and whether a run
    // has finished well, and decides what to tell. No answer means the drive tells no write speed.
    const std::optional<BurnDeviceSpeeds> told = m_speeds.Answer(burn_drive_get_read_speed(pDrive),
        burn_drive_get_write_speed(pDrive), m_nWriteKbps, m_bRunDone && m_nFailedTrack < 0);
    if (!told)
        return Failure(report, "The drive tells no write speed.", GeneralFailure);
    speeds = *told;
    return Success(report);
}

std::uint8_t LibburnBurnDevice::SetSpeeds(
    BurnCommandReport &report, std::uint32_t nReadKbps, std::uint32_t nWriteKbps)
{
    // The same conversion is applied to the read speed below.
    m_nWriteKbps = LibburnMapping::DeviceWriteSpeedKbps(nWriteKbps);
    burn_drive_set_speed(
        m_pDrive->Drive(), LibburnMapping::DeviceWriteSpeedKbps(nReadKbps), m_nWriteKbps);
    return Success(report);
}

std::uint8_t LibburnBurnDevice::SendOptimumPowerCalibration(BurnCommandReport &report)
{
    // libburn calibrates at the start of the write run when asked to.
    m_bCalibrate = true;
    return Success(report);
}

std::uint8_t LibburnBurnDevice::WriteTrackAtOnceFromWavFile(
    BurnCommandReport &report, const std::string &strPath)
{
    // The counter advances even when the check fails, so a mismatched call still uses up its slot.
    const std::size_t nTrack = m_nNextTrack++;
    // Tracks must be asked for in job order, with the same paths the device was created with.
    if (nTrack >= m_vJobTracks.size() || m_vJobTracks[nTrack].strPath != strPath)
        return Failure(report, "The track is not the one the drive was prepared for.", EINVAL);
    // Only the first matching call writes, and it writes every track.
    if (!m_bRunDone)
        WriteRun();
    // A track fails when the run failed at it or before it. For example, a failure at track 1
    // fails the calls for tracks 1 and 2 but not for track 0.
    if (m_nFailedTrack >= 0 && static_cast<std::size_t>(m_nFailedTrack) <= nTrack)
        return Failure(report, m_strRunError, m_nRunStatus);
    return Success(report);
}

void LibburnBurnDevice::RefuseRun(std::string strError)
{
    // Index 0 makes every track call and CloseSession fail; the status stays the general failure
    // WriteRun set first.
    m_nFailedTrack = 0;
    m_strRunError = std::move(strError);
}

void LibburnBurnDevice::WriteRun()
{
    // Marked done first, so a refused run is never tried again.
    m_bRunDone = true;
    // Every failure of the run, whether refused or badly written, reports this status.
    m_nRunStatus = GeneralFailure;
    burn_drive *pDrive = m_pDrive->Drive();
    RunDisc run;
    LibburnWriteOptsPtr pOpts(burn_write_opts_new(pDrive));
    if (!pOpts || !BuildDisc(run, m_vJobTracks))
        return RefuseRun("A track file cannot be read.");
    const int nStatus = m_pDrive->WaitForDiscStatus();
    // Any media result other than Ok refuses the run.
    if (LibburnMapping::MediaResult(nStatus, m_pDrive->Profile()) != DiscMasterResult::Ok)
        return RefuseRun("The drive holds no blank CD-R or CD-RW.");
    burn_write_opts_set_perform_opc(pOpts.get(), m_bCalibrate ? 1 : 0);
    (void)burn_write_opts_set_underrun_proof(pOpts.get(), m_bUnderrunProof ? 1 : 0);
    // 0 asks libburn not to leave the disc open for another session.
    burn_write_opts_set_multi(pOpts.get(), 0);
    // In Track-At-Once libburn chooses each track's block type from its mode (audio here).
    char szReasons[BURN_REASONS_LEN] = {};
    // szReasons holds libburn's explanation when the precheck fails and is appended to the error
    // text.
    if (burn_write_opts_set_write_type(pOpts.get(), BURN_WRITE_TAO, BURN_BLOCK_MODE1) <= 0
        || burn_precheck_write(pOpts.get(), run.disc.Disc(), szReasons, 0) <= 0)
        return RefuseRun(std::string("The drive refuses Track-At-Once audio: ") + szReasons);
    // The tracks' gaps count too, so the disc's own measure decides.
    if (!LibburnMapping::FitsOnMedia(
            burn_disc_available_space(pDrive, pOpts.get()), burn_disc_get_sectors(run.disc.Disc())))
        return RefuseRun("The tracks do not fit on the disc.");
    burn_disc_write(pOpts.get(), run.disc.Disc());
    burn_progress state {};
    // The track the run last reached; it becomes m_nFailedTrack if the drive reports a bad write.
    std::int64_t nLastTrack = 0;
    // Polls until the drive reports idle, which is how the end of the write shows.
    for (burn_drive_status status = burn_drive_get_status(pDrive, &state);
         status != BURN_DRIVE_IDLE; status = burn_drive_get_status(pDrive, &state)) {
        const LibburnMapping::Phase phase = LibburnMapping::PhaseOf(status);
        if (phase == LibburnMapping::Phase::Writing || phase == LibburnMapping::Phase::TrackStart) {
            nLastTrack = state.track;
            // A negative track number is clamped to 0, and an index past the known tracks sends no
            // progress.
            const auto nIndex = static_cast<std::size_t>(std::max(state.track, 0));
            // Bytes done are the sector count times 2352; for example, sector 750 gives 1,764,000
            // bytes of that track's padded total.
            if (m_fnProgress && nIndex < run.vTrackBytes.size())
                m_fnProgress(BurnDeviceLibrary::WriteProgress, run.vTrackBytes[nIndex],
                    std::int64_t { std::max(state.sector, 0) } * BlockSize);
        } else if (phase == LibburnMapping::Phase::Closing) {
            // Once closing starts, every track counts as written, so a bad result now points only
            // at the closing, with the track count as the index.
            nLastTrack = static_cast<std::int64_t>(run.disc.TrackCount());
        }
        std::this_thread::sleep_for(PollInterval);
    }
    // When the drive says it wrote well, m_nFailedTrack stays -1.
    if (burn_drive_wrote_well(pDrive) == 0) {
        m_nFailedTrack = nLastTrack;
        m_strRunError = "The drive did not write the disc well.";
    }
}

std::uint8_t LibburnBurnDevice::CloseSession(BurnCommandReport &report)
{
    // The write run closed the session when it went well.
    if (!m_bRunDone)
        return Failure(report, "No track has been written.", GeneralFailure);
    // A run refused or written badly fails the close with the run's own text and status.
    if (m_nFailedTrack >= 0)
        return Failure(report, m_strRunError, m_nRunStatus);
    return Success(report);
}

std::uint8_t LibburnBurnDevice::Eject(BurnCommandReport &report)
{
    // Success is reported whatever Release does.
    m_pDrive->Release(true);
    return Success(report);
}

std::uint8_t LibburnBurnDevice::ReadTrackInformation(
    BurnCommandReport &report, std::int32_t nTrack, BurnTrackInformation &information)
{
    // The space is known once the drive has told what disc it holds.
    (void)m_pDrive->WaitForDiscStatus();
    // Null options ask for the free space without any write settings. Bytes are divided by 2048
    // into blocks; for example, 4,096,000 bytes gives 2,000.
    const off_t nFree = burn_disc_available_space(m_pDrive->Drive(), nullptr);
    information = { nTrack, 0, static_cast<std::int64_t>(nFree) / 2048 };
    return Success(report);
}

std::uint8_t LibburnBurnDevice::ReadDiscInformation(
    BurnCommandReport &report, BurnDiscInformation &information)
{
    const int nStatus = m_pDrive->WaitForDiscStatus();
    if (nStatus == BURN_DISC_UNREADY || nStatus == BURN_DISC_EMPTY)
        return Failure(report, "The drive holds no disc.", GeneralFailure);
    // A blank disc and an appendable disc map to the two flags; any other status gives both as
    // false.
    information = { nStatus == BURN_DISC_BLANK, nStatus == BURN_DISC_APPENDABLE, 0, 0 };
    return Success(report);
}

std::uint8_t LibburnBurnDevice::ProbeWriteModes(
    BurnCommandReport &report, std::array<std::uint8_t, 4> &byModes)
{
    const burn_drive_info *pInfo = m_pDrive->Info();
    if (!pInfo)
        return Failure(report, "The drive is gone.", GeneralFailure);
    byModes.fill(0);
    // Entry 0 is Track-At-Once with raw blocks and entry 1 is session at once; entries 2 and 3
    // stay 0.
    byModes[0] = (pInfo->tao_block_types & BURN_BLOCK_RAW0) != 0 ? 1 : 0;
    byModes[1] = (pInfo->sao_block_types & BURN_BLOCK_SAO) != 0 ? 1 : 0;
    return Success(report);
}

std::uint8_t LibburnBurnDevice::PrepareForWriting()
{
    // Nothing to prepare, because the write run does its own checks.
    return 0;
}
