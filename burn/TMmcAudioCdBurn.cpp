/*
 * Runs a burn through the burning library's device commands. Run parses the device id into an
 * address and measures every track file. It then creates a device whose progress callback feeds
 * the status object, checks that the disc has room, writes the tracks one by one as Track-At-Once,
 * then closes the session and ejects the disc. Each step returns 0 for success or a nonzero code,
 * and the first nonzero code ends the job; Fail queues a text and makes sure the code is nonzero.
 * Except when the device id cannot be parsed, Run ends by queuing a success or failure line.
 */
#include "burn/TMmcAudioCdBurn.h"

#include "burn/BurnJobTracks.h"
#include "burn/CdRecorders.h"
#include "engine/base/FileStream.h"
#include "engine/wave/WaveFileUtils.h"
#include "platform/burn/BurnDevice.h"
#include "platform/burn/BurnDeviceLibraryFactory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace {

// States written to the status object; between them, the library's callback sets the percentage.
constexpr std::uint8_t StateBurning = 4;
constexpr std::uint8_t StateFinalizing = 5;
constexpr std::uint8_t StateEjecting = 6;
constexpr std::uint8_t StateFinished = 7;

// The status word each step's command report starts from.
constexpr std::uint32_t StartStatus = 31;
// Passed to BurnJobTracks::Blocks as the size of one block when counting the blocks the tracks
// need.
constexpr std::int64_t BlockSize = 2352;
// The failure a step reports when the library left the status word at 0.
constexpr std::uint32_t GeneralFailure = 0x80004005;

// Lets unique_ptr close the track file on every return path of a track's write.
struct FileClose
{
    void operator()(std::FILE *pFile) const { std::fclose(pFile); }
};

// A failing step's result: never 0, or the caller would take the failure for success.
std::uint32_t Failed(std::uint32_t nStatus)
{
    // Failed(0) gives GeneralFailure, while Failed(5) gives 5 unchanged.
    return nStatus != 0 ? nStatus : GeneralFailure;
}

std::uint32_t Fail(TOperationStatus &status, const std::string &strText, std::uint32_t nStatus)
{
    // Queues the text and returns the step's code made nonzero, so each failing step is a single
    // return statement.
    status.AddMessage(strText);
    return Failed(nStatus);
}

std::string OpenFailureText(const std::string &strPath, std::uint32_t nError)
{
    char szText[64];
    // A path of a.wav with error 2 gives "Failed to open file 'a.wav'.  status 2"; the closing
    // quote after the path comes from this buffer.
    std::snprintf(szText, sizeof szText, "'.  status %ld", static_cast<long>(nError));
    return "Failed to open file '" + strPath + szText;
}

// Every track file is read before the recorder is touched, so that a file that cannot be read
// leaves the disc as it was, whichever track it is.
bool MeasureTracks(const std::vector<std::string> &vTracks, std::vector<BurnJobTrack> &vJob,
    TOperationStatus &status)
{
    // Measured tracks are appended in the given order, so with the empty vJob that Run passes,
    // vJob lines up index by index with vTracks.
    for (const std::string &strPath : vTracks) {
        try {
            // Only the two exception types below stop the measuring with a message; any other
            // reaches Run's caller.
            vJob.push_back(BurnJobTracks::Measure(strPath));
        } catch (const FileStreamError &error) {
            status.AddMessage(OpenFailureText(strPath, static_cast<std::uint32_t>(error.Error())));
            return false;
        } catch (const WaveFileUtils::BadFileFormat &) {
            status.AddMessage("Invalid file format: '" + strPath + "'");
            return false;
        }
    }
    return true;
}

// 0 when the tracks fit in the disc's free blocks, or when the disc does not tell them (the
// first track's own step then reports that).
std::uint32_t CheckRoom(
    BurnDevice &device, const std::vector<BurnJobTrack> &vJob, TOperationStatus &status)
{
    BurnCommandReport report;
    report.nStatus = StartStatus;
    BurnTrackInformation track;
    // A failed read returns 0 rather than a failure, leaving the report to the first track's own
    // track-information step.
    if (device.ReadTrackInformation(report, BurnDevice::NextWritableTrack, track) != 0)
        return 0;
    const std::int64_t nNeeded = BurnJobTracks::Blocks(vJob, BlockSize);
    // Tracks needing 300000 blocks on a disc with 200000 free fail with a message naming both
    // numbers; equal counts pass.
    if (nNeeded <= track.nFreeBlocks)
        return 0;
    // A negative free count is shown as 0.
    return Fail(status,
        "The tracks need " + std::to_string(nNeeded) + " sectors, but the disc has only "
            + std::to_string(std::max<std::int64_t>(track.nFreeBlocks, 0)) + " free.",
        GeneralFailure);
}

// Like C's strtol on one comma-separated item, saturating instead of overflowing.
std::int64_t ReadLong(const std::string &strItem)
{
    std::size_t n = 0;
    // Only spaces and tabs are skipped; any other blank stops the reading and gives 0.
    while (n < strItem.size() && (strItem[n] == ' ' || strItem[n] == '\t'))
        ++n;
    bool bNegative = false;
    if (n < strItem.size() && (strItem[n] == '+' || strItem[n] == '-'))
        bNegative = strItem[n++] == '-';
    std::int64_t nValue = 0;
    // Once the value reaches this limit, further digits are skipped, so value * 10 + 9 can never
    // overflow; a long run of digits keeps the value it had on reaching the limit.
    constexpr std::int64_t Limit = std::numeric_limits<std::int64_t>::max() / 10 - 9;
    for (; n < strItem.size() && strItem[n] >= '0' && strItem[n] <= '9'; ++n) {
        if (nValue < Limit)
            nValue = nValue * 10 + (strItem[n] - '0');
    }
    // " -12x" gives -12, and "abc" gives 0, since reading stops at the first non-digit.
    return bNegative ? -nValue : nValue;
}

} // namespace

TMmcAudioCdBurn::TMmcAudioCdBurn(
    TOperationStatusPtr pStatus, std::string strDeviceId, std::int32_t nSpeed)
    : m_pStatus(std::move(pStatus))
    , m_strDeviceId(std::move(strDeviceId))
    , m_nSpeed(nSpeed)
{ }

std::optional<BurnDeviceAddress> TMmcAudioCdBurn::ParseDeviceId(const std::string &strId)
{
    std::vector<std::string> vItems;
    std::size_t nStart = 0;
    for (;;) {
        // Splits at every comma and keeps empty items: "1,,2,3" gives four items, the second empty
        // and read as 0, while "1,2,3,4," gives five and is rejected.
        const std::size_t nComma = strId.find(',', nStart);
        // When no comma is left, nComma is npos, and substr takes the rest of the string.
        vItems.push_back(strId.substr(nStart, nComma - nStart));
        if (nComma == std::string::npos)
            break;
        nStart = nComma + 1;
    }
    if (vItems.size() != 4)
        return std::nullopt;
    return BurnDeviceAddress { ReadLong(vItems[0]), ReadLong(vItems[1]), ReadLong(vItems[2]),
        ReadLong(vItems[3]) };
}

void TMmcAudioCdBurn::Run(const std::vector<std::string> &vTracks)
{
    const std::optional<BurnDeviceAddress> address = ParseDeviceId(m_strDeviceId);
    // An id that cannot be parsed stops the job before any state is set and without a failure
    // line.
    if (!address) {
        m_pStatus->AddMessage("The Selected CDR drive is not ready.");
        return;
    }
    m_pStatus->SetState(StateBurning);
    std::vector<BurnJobTrack> vJob;
    // A file that cannot be measured ends the job before the library is created, so no device
    // command is sent.
    if (!MeasureTracks(vTracks, vJob, *m_pStatus)) {
        m_pStatus->AddMessage("Exiting with failure.");
        return;
    }
    const std::unique_ptr<BurnDeviceLibrary> pLibrary = CreateBurnDeviceLibrary();
    std::uint32_t nResult = 0;
    {
        // Declared before the device, so on leaving this block the device is destroyed first and
        // the library use after it; the library itself outlives both.
        std::optional<BurnLibraryUse> use;
        std::unique_ptr<BurnDevice> pDevice;
        BurnCommandReport report;
        // Without a library there is no use, and the else branch below reports the failure.
        if (pLibrary)
            use.emplace(*pLibrary);
        if (use && use->IsStarted()) {
            // The callback captures a raw pointer to the status object, which m_pStatus keeps
            // alive through the whole of Run.
            TOperationStatus *pContext = m_pStatus.get();
            const std::uint8_t byCreated = pLibrary->CreateDevice(
                pDevice, report,
                [pContext](std::uint8_t byReason, std::int64_t nTotal, std::int64_t nDone) {
                    StarBurnProgress(byReason, pContext, nTotal, nDone);
                },
                *address, vJob);
            // A device that was not made is a failure, whatever the library answered.
            if (byCreated != 0 || !pDevice) {
                pDevice.reset();
                nResult = GeneralFailure;
                // The library's own error text is queued before the general line.
                m_pStatus->AddMessage(report.strError);
                m_pStatus->AddMessage("Failed to interface with CDR device.");
            }
        } else {
            nResult = GeneralFailure;
            m_pStatus->AddMessage("Failed to interface with CDR device.");
        }
        if (pDevice) {
            // A failed room check leaves nResult nonzero, so the loop below writes no track.
            nResult = CheckRoom(*pDevice, vJob, *m_pStatus);
            const auto nTracks = static_cast<std::int32_t>(vTracks.size());
            // The loop stops at the first track that fails; later tracks are not written, and the
            // disc is not finalized.
            for (std::int32_t nTrack = 0; nTrack < nTracks && nResult == 0; ++nTrack) {
                // Reset for each track, so every track's bar starts from 0.
                m_pStatus->SetPercent(0);
                m_pStatus->SetTrack(nTrack, nTracks);
                nResult = WriteTrackTrackAtOnce(
                    *pDevice, vTracks[static_cast<std::size_t>(nTrack)], *m_pStatus, m_nSpeed);
            }
            if (nResult == 0) {
                m_pStatus->SetState(StateFinalizing);
                // Reached only when every track was written.
                nResult = FinalizeAndEject(*pDevice, *m_pStatus);
            }
            // Finished is set whether the steps succeeded or not, but only when a device was made.
            m_pStatus->SetState(StateFinished);
            pDevice.reset();
        }
    }
    // Every path that gets past measuring the tracks ends with exactly one of these lines.
    m_pStatus->AddMessage(nResult == 0 ? "Exiting with success." : "Exiting with failure.");
}

std::uint32_t TMmcAudioCdBurn::WriteTrackTrackAtOnce(
    BurnDevice &device, const std::string &strPath, TOperationStatus &status, std::int32_t nSpeedX)
{
    BurnCommandReport report;
    report.nStatus = StartStatus;
    // Opened here so that an unreadable file is reported with its errno before any device command;
    // the library later writes the track from the path itself.
    const std::unique_ptr<std::FILE, FileClose> pFile(std::fopen(strPath.c_str(), "rbe"));
    if (!pFile) {
        // Read right after fopen fails, before any other call can change errno.
        const auto nError = static_cast<std::uint32_t>(errno);
        return Fail(status, OpenFailureText(strPath, nError), nError);
    }
    struct stat info
    { };
    if (::fstat(fileno(pFile.get()), &info) != 0 && errno != 0) {
        const auto nError = static_cast<std::uint32_t>(errno);
        return Fail(status,
            "Failed to get file size, status " + std::to_string(static_cast<long>(nError)) + "!!!",
            nError);
    }
    BurnDeviceIdentity identity;
    (void)device.GetIdentity(identity);
    std::array<std::uint8_t, 4> byModes {};
    if (device.ProbeWriteModes(report, byModes) != 0)
        return Fail(status, "Failed to probe supported write modes.", report.nStatus);
    // Only the first mode entry is tested; 0 there ends the track with the Track-At-Once message.
    if (byModes[0] == 0)
        return Fail(
            status, "Track-At-Once is not supported on the selected CDR device.", report.nStatus);
    if (device.TestUnitReady(report) != 0)
        return Fail(status, "Unit is not ready.", report.nStatus);
    std::uint8_t bySupported = 0;
    std::uint8_t byAvailable = 0;
    if (device.GetBufferUnderrunProtection(report, bySupported, byAvailable) != 0)
        return Fail(status, "Failed to get Buffer Underrun Protection support.", report.nStatus);
    // Protection is enabled only when it is reported available; otherwise writing goes ahead
    // without it.
    if (byAvailable == 1 && device.EnableBufferUnderrunProtection(report, 1) != 0)
        return Fail(status, "Failed to enable Buffer Underrun Protection.", report.nStatus);
    (void)device.SetSpeeds(report, BurnDeviceSpeeds::Maximum, CdRecorders::SpeedXToKb(nSpeedX));
    // The requested speed was converted to the library's kilobyte units above, and a failure to
    // set it is ignored; a failure to read the speeds back ends the track.
    BurnDeviceSpeeds speeds;
    if (device.GetSpeeds(report, speeds) != 0)
        return Fail(status, "Failed to get speed setting.", report.nStatus);
    // The shown speed is the device's current write speed converted back to an x factor, not the
    // requested one.
    status.SetWriteSpeed(CdRecorders::SpeedKbToX(speeds.nWriteCurrent));
    BurnTrackInformation track;
    // A failure to read track or disc information ends the track before anything is written.
    if (device.ReadTrackInformation(report, BurnDevice::NextWritableTrack, track) != 0)
        return Fail(status, "Failed to get track information.", report.nStatus);
    BurnDiscInformation disc;
    if (device.ReadDiscInformation(report, disc) != 0)
        return Fail(status, "Failed to get disc information.", report.nStatus);
    (void)device.PrepareForWriting();
    // A failed power calibration only queues a notice; writing goes ahead.
    if (device.SendOptimumPowerCalibration(report) != 0)
        status.AddMessage("Failed to set Optimum Power Calibration. Continuing...");
    // The library writes the track from the file path; on failure its status word becomes the
    // step's code.
    if (device.WriteTrackAtOnceFromWavFile(report, strPath) != 0)
        return Fail(status, "Track-At-Once failed.", report.nStatus);
    return 0;
}

std::uint32_t TMmcAudioCdBurn::FinalizeAndEject(BurnDevice &device, TOperationStatus &status)
{
    BurnCommandReport report;
    report.nStatus = StartStatus;
    BurnDeviceIdentity identity;
    (void)device.GetIdentity(identity);
    // Finalizing repeats the ready, speed and disc-information steps on its own report.
    if (device.TestUnitReady(report) != 0)
        return Fail(status, "Recording device is not ready.", report.nStatus);
    // A failure to set the speed only queues a notice, but a failure to read the speeds back ends
    // the job.
    if (device.SetSpeeds(report, BurnDeviceSpeeds::Maximum, BurnDeviceSpeeds::Maximum) != 0)
        status.AddMessage("Failed to set recording speed. Continuing...");
    BurnDeviceSpeeds speeds;
    if (device.GetSpeeds(report, speeds) != 0)
        return Fail(status, "Failed to get speed.", report.nStatus);
    BurnDiscInformation disc;
    if (device.ReadDiscInformation(report, disc) != 0)
        return Fail(status, "Failed to get disc information.", report.nStatus);
    (void)device.PrepareForWriting();
    if (device.CloseSession(report) != 0)
        return Fail(status, "Failed to finalize the disc.", report.nStatus);
    // Set only after the session closed, so a finalize failure leaves the finalizing state shown
    // until Run sets finished.
    status.SetState(StateEjecting);
    // An eject failure still counts as the job failing, even though the session is already closed.
    if (device.Eject(report) != 0)
        return Fail(status, "Eject failed.", report.nStatus);
    return 0;
}

void TMmcAudioCdBurn::StarBurnProgress(
    std::uint8_t byReason, TOperationStatus *pContext, std::int64_t nTotal, std::int64_t nDone)
{
    // A total of 0 tells nothing about the progress, so the percentage stays as it was.
    if (byReason != BurnDeviceLibrary::WriteProgress || !pContext || nTotal == 0)
        return;
    // 50 done of 200 sets 25 percent; the division truncates toward zero.
    pContext->SetPercent(static_cast<std::int32_t>(nDone * 100 / nTotal));
}
