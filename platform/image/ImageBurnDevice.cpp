/*
 * Plays a recorder on top of an image folder. Each command first asks the fault plan whether its
 * step fails, then answers from the configuration and the tracks written so far. Writing a track
 * at once appends the job's audio to one image file in blocks of 2352 bytes. CloseSession flushes
 * the image and writes the cue sheet; from then on the disc reports no free room and refuses
 * tracks. Failures fill the command report with a status and a text and return 1; successes clear
 * the status and return 0.
 */
#include "platform/image/ImageBurnDevice.h"

#include "platform/burn/WavAudioFile.h"
#include "platform/image/ImageRecorderFaults.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>

#include <unistd.h>

namespace {

// The status for the device's own refusals; file and track-mismatch failures report an errno
// instead.
constexpr std::uint32_t ImageStatusWord = 2;
constexpr std::int32_t BlockSize = 2352;
// One progress step: a second of audio.
constexpr std::int64_t BlocksPerStep = 75;
// 1x is 176.4 kB/s, kept in tenths so the conversion stays in integers.
constexpr std::int64_t TenthsKbpsPerX = 1764;
constexpr auto HoldPollInterval = std::chrono::milliseconds(10);

constexpr std::array<std::pair<ImageRecorderStep, std::string_view>, 14> StepTexts { {
    { ImageRecorderStep::UnitReady, "The image recorder is not ready." },
    { ImageRecorderStep::Underrun, "The image recorder cannot tell its underrun protection." },
    { ImageRecorderStep::EnableUnderrun,
        "The image recorder cannot switch on its underrun protection." },
    { ImageRecorderStep::Speeds, "The image recorder cannot tell its speeds." },
    { ImageRecorderStep::SetSpeeds, "The image recorder refuses the speeds." },
    { ImageRecorderStep::Calibration, "The image recorder's power calibration failed." },
    { ImageRecorderStep::WriteTrack, "The image recorder refuses the track." },
    { ImageRecorderStep::TrackInfo, "The image recorder cannot tell the track information." },
    { ImageRecorderStep::DiscInfo, "The image recorder cannot tell the disc information." },
    { ImageRecorderStep::Probe, "The image recorder cannot tell its write modes." },
    { ImageRecorderStep::CloseSession, "The image recorder cannot close the session." },
    { ImageRecorderStep::Eject, "The image recorder cannot eject the disc." },
    { ImageRecorderStep::Start, "The image recorder cannot start." },
    { ImageRecorderStep::CreateDevice, "The image recorder cannot open the device." },
} };

// Searches the table in order; a step without a text gets the general failure text.
std::string_view StepText(ImageRecorderStep step)
{
    for (const auto &[textStep, text] : StepTexts)
        if (textStep == step)
            return text;
    return "The image recorder failed.";
}

// The drive's fields: the vendor padded with blanks to eight characters.
std::pair<std::string, std::string> VendorAndProduct(const std::string &strName)
{
    // "Image Reader" splits at its first blank into "Image" padded to "Image   " and "Reader". A
    // name without a blank becomes the vendor with an empty product, and vendors of eight or more
    // characters are kept whole.
    const std::size_t nBlank = strName.find(' ');
    std::string strVendor = strName.substr(0, nBlank);
    std::string strProduct =
        nBlank == std::string::npos ? std::string() : strName.substr(nBlank + 1);
    if (strVendor.size() < 8)
        strVendor.resize(8, ' ');
    return { strVendor, strProduct };
}

} // namespace

// The write rate starts at the configured maximum speed, converted to kB/s.
ImageBurnDevice::ImageBurnDevice(const ImageRecorderConfig &config,
    std::shared_ptr<ImageRecorderFaults> pFaults, ImageOperationLog log, bool bRecorder,
    BurnProgressCallback fnProgress, std::vector<BurnJobTrack> vJobTracks)
    : m_config(config)
    , m_pFaults(std::move(pFaults))
    , m_log(std::move(log))
    , m_bRecorder(bRecorder)
    , m_fnProgress(std::move(fnProgress))
    , m_vJobTracks(std::move(vJobTracks))
    , m_nWriteKbps(KbpsOfX(config.nMaxWriteSpeed))
{ }

ImageBurnDevice::~ImageBurnDevice()
{
    m_log.Append("destroy device");
}

std::uint32_t ImageBurnDevice::KbpsOfX(std::int32_t nSpeedX)
{
    // Rounds up and treats negative speeds as 0: 4x gives (7056 + 9) / 10 = 706 kB/s.
    return static_cast<std::uint32_t>((std::max(nSpeedX, 0) * TenthsKbpsPerX + 9) / 10);
}

// Returns true when the fault plan fails this step, after filling the report with the step's text
// and ImageStatusWord.
bool ImageBurnDevice::Fails(ImageRecorderStep step, BurnCommandReport &report)
{
    if (!m_pFaults->Fails(step))
        return false;
    (void)Failure(report, StepText(step), ImageStatusWord);
    return true;
}

std::uint8_t ImageBurnDevice::Failure(
    BurnCommandReport &report, std::string_view text, std::uint32_t nStatus)
{
    report.nStatus = nStatus;
    // With bEmptyErrors the report carries a status but no text.
    report.strError = m_config.bEmptyErrors ? std::string() : std::string(text);
    return 1;
}

std::uint8_t ImageBurnDevice::Success(BurnCommandReport &report)
{
    report.nStatus = 0;
    return 0;
}

std::uint8_t ImageBurnDevice::GetIdentity(BurnDeviceIdentity &identity)
{
    // The non-recorder device always names itself "Image Reader".
    const std::string strName = m_bRecorder ? m_config.strName : "Image Reader";
    std::tie(identity.strVendor, identity.strProduct) = VendorAndProduct(strName);
    identity.strRevision = "1.0";
    identity.nNumber = 0;
    return 0;
}

std::uint8_t ImageBurnDevice::GetCapabilities(std::array<std::uint8_t, 10> &flags)
{
    flags.fill(0);
    // Only the recorder flag can be set; every other capability reads 0.
    flags[RecorderFlag] = m_bRecorder ? 1 : 0;
    return 0;
}

std::uint8_t ImageBurnDevice::TestUnitReady(BurnCommandReport &report)
{
    return Fails(ImageRecorderStep::UnitReady, report) ? 1 : Success(report);
}

std::uint8_t ImageBurnDevice::GetBufferUnderrunProtection(
    BurnCommandReport &report, std::uint8_t &bySupported, std::uint8_t &byAvailable)
{
    if (Fails(ImageRecorderStep::Underrun, report))
        return 1;
    bySupported = 1;
    byAvailable = 1;
    return Success(report);
}

std::uint8_t ImageBurnDevice::EnableBufferUnderrunProtection(
    BurnCommandReport &report, std::uint8_t byEnable)
{
    if (Fails(ImageRecorderStep::EnableUnderrun, report))
        return 1;
    m_log.Append("underrun protection " + std::to_string(byEnable));
    return Success(report);
}

std::uint8_t ImageBurnDevice::GetSpeeds(BurnCommandReport &report, BurnDeviceSpeeds &speeds)
{
    if (Fails(ImageRecorderStep::Speeds, report))
        return 1;
    const std::uint32_t nMaximum = KbpsOfX(m_config.nMaxWriteSpeed);
    // With bFullDiscSpeedZero, a disc with no free blocks (which includes a closed session)
    // reports 0 for the last two values instead of the set write rate and the maximum.
    if (m_config.bFullDiscSpeedZero && FreeBlocks() == 0)
        speeds = { nMaximum, nMaximum, 0, 0 };
    else
        speeds = { nMaximum, nMaximum, m_nWriteKbps, nMaximum };
    return Success(report);
}

std::uint8_t ImageBurnDevice::SetSpeeds(
    BurnCommandReport &report, std::uint32_t nReadKbps, std::uint32_t nWriteKbps)
{
    if (Fails(ImageRecorderStep::SetSpeeds, report))
        return 1;
    // The request is kept only up to the maximum: at 8x the limit is 1412 kB/s, so a request of
    // 2000 stores 1412; the log shows both values.
    m_nWriteKbps = std::min(nWriteKbps, KbpsOfX(m_config.nMaxWriteSpeed));
    m_log.Append("speeds read " + std::to_string(nReadKbps) + " write " + std::to_string(nWriteKbps)
        + " set " + std::to_string(m_nWriteKbps));
    return Success(report);
}

std::uint8_t ImageBurnDevice::SendOptimumPowerCalibration(BurnCommandReport &report)
{
    if (Fails(ImageRecorderStep::Calibration, report))
        return 1;
    m_log.Append("calibration");
    return Success(report);
}

void ImageBurnDevice::WaitWhileHeld() const
{
    std::error_code error;
    // Polls every 10 ms while a hold file is configured and exists; an error while checking counts
    // as absent, so the write goes on.
    while (!m_config.holdFile.empty() && std::filesystem::exists(m_config.holdFile, error))
        std::this_thread::sleep_for(HoldPollInterval);
}

std::uint8_t ImageBurnDevice::WriteTrackAtOnceFromWavFile(
    BurnCommandReport &report, const std::string &strPath)
{
    if (Fails(ImageRecorderStep::WriteTrack, report))
        return 1;
    if (!m_bRecorder || m_bClosed)
        return Failure(report, "The image recorder cannot write on this disc.", ImageStatusWord);
    // Tracks must arrive in job order: the expected job track is the one whose index equals the
    // number already written, and its path must match.
    const std::size_t nJobTrack = m_vTrackBlocks.size();
    if (nJobTrack >= m_vJobTracks.size() || m_vJobTracks[nJobTrack].strPath != strPath)
        return Failure(
            report, "The track is not the one the image recorder was prepared for.", EINVAL);
    WavAudioFile track;
    if (const int nError = track.Open(m_vJobTracks[nJobTrack]); nError != 0)
        return Failure(report, "The image recorder cannot read the track file.",
            static_cast<std::uint32_t>(nError));
    // Refused before anything is written, so a track that does not fit leaves the image as it was.
    if (track.Blocks(BlockSize) > FreeBlocks())
        return Failure(
            report, "The image recorder's disc has no room for the track.", ImageStatusWord);
    // The image file is created with the first track, and every later track of the session is
    // appended to it.
    if (!m_image) {
        ImageDiscFiles::UniqueFd image =
            ImageDiscFiles::CreateImage(m_config.folder, m_nImageNumber);
        if (image.get() < 0)
            return Failure(report, "The image recorder cannot create its image.",
                static_cast<std::uint32_t>(errno));
        m_image.emplace(std::move(image));
    }
    // A hold file pauses here, before any block of this track is written.
    WaitWhileHeld();
    const std::int64_t nBlocks = track.Blocks(BlockSize);
    const std::int64_t nTotal = nBlocks * BlockSize;
    std::vector<std::uint8_t> vBuffer;
    // Works in steps of 75 blocks: a track of 100 blocks is written as 75 then 25, with progress
    // of 176400 and then 235200 of 235200 bytes.
    for (std::int64_t nBlock = 0; nBlock < nBlocks; nBlock += BlocksPerStep) {
        const std::int64_t nCount = std::min(BlocksPerStep, nBlocks - nBlock);
        vBuffer.resize(static_cast<std::size_t>(nCount * BlockSize));
        // ReadPadded zeroes whatever lies past the audio's end, so the last block is filled out
        // with silence.
        if (const int nError = track.ReadPadded(nBlock * BlockSize, vBuffer); nError != 0)
            return Failure(report, "The image recorder cannot read the track file.",
                static_cast<std::uint32_t>(nError));
        if (!ImageDiscFiles::WriteAll(m_image->get(), vBuffer.data(), vBuffer.size()))
            return Failure(report, "The image recorder cannot write its image.",
                static_cast<std::uint32_t>(errno));
        if (m_fnProgress)
            m_fnProgress(BurnDeviceLibrary::WriteProgress, nTotal, (nBlock + nCount) * BlockSize);
        if (m_config.stepDelay.count() > 0)
            std::this_thread::sleep_for(m_config.stepDelay);
    }
    // Counted only once all its blocks are written; the count gives the track's number in the log,
    // the cue sheet and the track information.
    m_vTrackBlocks.push_back(static_cast<std::int32_t>(nBlocks));
    m_log.Append(
        "track " + std::to_string(m_vTrackBlocks.size()) + " blocks " + std::to_string(nBlocks));
    return Success(report);
}

std::uint8_t ImageBurnDevice::CloseSession(BurnCommandReport &report)
{
    if (Fails(ImageRecorderStep::CloseSession, report))
        return 1;
    // A session needs at least one written track and can be closed only once.
    if (!m_image || m_bClosed)
        return Failure(report, "The image recorder has no session to close.", ImageStatusWord);
    // The flush comes before the cue sheet and the closed flag, so a failure here leaves the
    // session open.
    if (::fsync(m_image->get()) != 0)
        return Failure(report, "The image recorder cannot write its image.",
            static_cast<std::uint32_t>(errno));
    if (const int nError =
            ImageDiscFiles::WriteCueSheet(m_config.folder, m_nImageNumber, m_vTrackBlocks);
        nError != 0)
        return Failure(report, "The image recorder cannot write its cue sheet.",
            static_cast<std::uint32_t>(nError));
    // Once closed, FreeBlocks is 0 and every later track write is refused.
    m_bClosed = true;
    m_log.Append("close session");
    m_log.Append("image " + ImageDiscFiles::ImageName(m_nImageNumber));
    return Success(report);
}

std::uint8_t ImageBurnDevice::Eject(BurnCommandReport &report)
{
    if (Fails(ImageRecorderStep::Eject, report))
        return 1;
    m_log.Append("eject");
    return Success(report);
}

std::int64_t ImageBurnDevice::WrittenBlocks() const
{
    std::int64_t nBlocks = 0;
    for (const std::int32_t nTrackBlocks : m_vTrackBlocks)
        nBlocks += nTrackBlocks;
    return nBlocks;
}

std::int64_t ImageBurnDevice::FreeBlocks() const
{
    // Never negative, and 0 once the session is closed.
    return m_bClosed ? 0 : std::max<std::int64_t>(m_config.nDiscBlocks - WrittenBlocks(), 0);
}

std::uint8_t ImageBurnDevice::ReadTrackInformation(
    BurnCommandReport &report, std::int32_t nTrack, BurnTrackInformation &information)
{
    if (Fails(ImageRecorderStep::TrackInfo, report))
        return 1;
    // NextWritableTrack asks for the track after the last written one; any other number is echoed
    // back with the same written and free counts.
    information = {
        nTrack == NextWritableTrack ? static_cast<std::int32_t>(m_vTrackBlocks.size()) + 1 : nTrack,
        WrittenBlocks(), FreeBlocks()
    };
    return Success(report);
}

std::uint8_t ImageBurnDevice::ReadDiscInformation(
    BurnCommandReport &report, BurnDiscInformation &information)
{
    if (Fails(ImageRecorderStep::DiscInfo, report))
        return 1;
    // The first value is true only before the first track and the second only while the session is
    // open; the track count follows.
    information = { m_vTrackBlocks.empty(), !m_bClosed, 1,
        static_cast<std::int32_t>(m_vTrackBlocks.size()) };
    return Success(report);
}

std::uint8_t ImageBurnDevice::ProbeWriteModes(
    BurnCommandReport &report, std::array<std::uint8_t, 4> &byModes)
{
    if (Fails(ImageRecorderStep::Probe, report))
        return 1;
    // The first mode is offered only by a recorder without bNoTrackAtOnce; the second is always
    // offered.
    byModes = { static_cast<std::uint8_t>(m_bRecorder && !m_config.bNoTrackAtOnce ? 1 : 0), 1, 0,
        0 };
    return Success(report);
}

std::uint8_t ImageBurnDevice::PrepareForWriting()
{
    // The image needs no preparation, so this always succeeds.
    return 0;
}
