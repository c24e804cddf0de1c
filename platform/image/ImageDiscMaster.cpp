/*
 * Implements the image disc master. Opening, the format, recorder listing and each track step
 * first ask the shared fault plan whether to fail, then defer to DiscMaster. Recording either
 * returns the configured completion result or runs WriteDisc. WriteDisc waits while a hold file
 * exists, then copies each staged track a second of audio at a time into a new discN.bin,
 * reporting progress and sleeping the step delay between chunks. A finished image is synced and
 * gets its cue sheet, while a failure or cancel deletes it.
 */
#include "platform/image/ImageDiscMaster.h"

#include "platform/burn/RecordingProgress.h"
#include "platform/image/ImageDiscFiles.h"
#include "platform/image/ImageDiscRecorder.h"
#include "platform/image/ImageRecorderFaults.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <system_error>
#include <unistd.h>

using ImageDiscFiles::UniqueFd;
using ImageDiscFiles::WriteAll;

namespace {

// One progress step: a second of audio.
constexpr std::int32_t BlocksPerStep = 75;
// How often the hold file and cancellation are checked while recording is held.
constexpr auto HoldPollInterval = std::chrono::milliseconds(10);

// ENOSPC maps to DiscFull and any other errno to RecordingIncomplete. The default argument reads
// errno at the call, so the call must directly follow the failing system call.
DiscResult WriteFailure(int nError = errno)
{
    return nError == ENOSPC ? DiscMasterResult::DiscFull : DiscMasterResult::RecordingIncomplete;
}

// Formats a result as eight upper-case hex digits for the log; 1 gives 0x00000001.
std::string HexCode(DiscResult nResult)
{
    char szText[16];
    std::snprintf(szText, sizeof szText, "0x%08X", nResult);
    return szText;
}

} // namespace

ImageDiscMaster::ImageDiscMaster(ImageRecorderConfig config)
    : m_config(std::move(config))
    , m_pFaults(std::make_shared<ImageRecorderFaults>(m_config.vFailingSteps))
    , m_log(m_config.folder)
{ }

ImageDiscMaster::~ImageDiscMaster() = default;

DiscResult ImageDiscMaster::DoOpen()
{
    // A planned fault returns before the folder is made and before "open" is logged.
    if (m_pFaults->Fails(ImageRecorderStep::Open))
        return DiscMasterResult::Failed;
    std::error_code error;
    std::filesystem::create_directories(m_config.folder, error);
    if (error)
        return DiscMasterResult::Failed;
    m_log.Append("open");
    return DiscMasterResult::Ok;
}

void ImageDiscMaster::DoClose()
{
    m_log.Append("close");
}

DiscResult ImageDiscMaster::SetActiveDiscMasterFormat()
{
    if (m_pFaults->Fails(ImageRecorderStep::Format))
        return DiscMasterResult::Failed;
    return DiscMaster::SetActiveDiscMasterFormat();
}

std::optional<std::vector<std::shared_ptr<DiscRecorder>>> ImageDiscMaster::DoEnumDiscRecorders()
{
    if (m_pFaults->Fails(ImageRecorderStep::Recorders))
        return std::nullopt;
    std::vector<std::shared_ptr<DiscRecorder>> vRecorders;
    if (!m_config.bNoRecorder)
        vRecorders.push_back(std::make_shared<ImageDiscRecorder>(m_config, m_pFaults, m_log));
    return vRecorders;
}

std::int32_t ImageDiscMaster::RecorderAudioBlockSize() const
{
    return m_config.nBlockSize;
}

DiscResult ImageDiscMaster::CreateAudioTrack(std::int32_t nBlocks)
{
    if (m_pFaults->Fails(ImageRecorderStep::CreateTrack))
        return ContentFailed(DiscMasterResult::Failed);
    return DiscMaster::CreateAudioTrack(nBlocks);
}

DiscResult ImageDiscMaster::AddAudioTrackBlocks(std::span<const std::uint8_t> data)
{
    if (m_pFaults->Fails(ImageRecorderStep::AddBlocks))
        return ContentFailed(DiscMasterResult::Failed);
    return DiscMaster::AddAudioTrackBlocks(data);
}

DiscResult ImageDiscMaster::CloseAudioTrack()
{
    if (m_pFaults->Fails(ImageRecorderStep::CloseTrack))
        return ContentFailed(DiscMasterResult::Failed);
    const DiscResult nResult = DiscMaster::CloseAudioTrack();
    // Only a successfully closed track is logged, numbered by the count of staged tracks, so the
    // first is "track 1", followed by its block count.
    if (nResult == DiscMasterResult::Ok) {
        m_log.Append("track " + std::to_string(Tracks().size()) + " blocks "
            + std::to_string(Tracks().back()->Blocks()));
    }
    return nResult;
}

DiscResult ImageDiscMaster::DoRecordDisc(bool bSimulate, bool bEjectAfterBurn)
{
    m_log.Append(std::string("record simulate ") + (bSimulate ? "1" : "0") + " eject "
        + (bEjectAfterBurn ? "1" : "0"));
    // A configured completion result replaces the whole write, so no image is made and that result
    // is what gets logged and returned.
    const DiscResult nResult = m_config.completion ? *m_config.completion : WriteDisc(bSimulate);
    m_log.Append("result " + HexCode(nResult));
    // Ejecting only adds a log line.
    if (bEjectAfterBurn)
        m_log.Append("eject");
    return nResult;
}

DiscResult ImageDiscMaster::WaitWhileHeld() const
{
    std::error_code error;
    // An empty holdFile never holds. An error from exists counts as absent, which also ends the
    // wait. Cancellation is checked on every poll, every 10 ms.
    while (!m_config.holdFile.empty() && std::filesystem::exists(m_config.holdFile, error)) {
        if (QueryCancel())
            return DiscMasterResult::UserCancelled;
        std::this_thread::sleep_for(HoldPollInterval);
    }
    return DiscMasterResult::Ok;
}

DiscResult ImageDiscMaster::WriteDisc(bool bSimulate)
{
    std::vector<std::int32_t> vTrackBlocks;
    for (const auto &pTrack : Tracks())
        vTrackBlocks.push_back(pTrack->Blocks());
    RecordingProgress progress(Events(), vTrackBlocks);
    // A speed below 1 counts as 1, so the estimate cannot divide by zero. For example, 7,500
    // blocks at 2x give 7500 / (75 * 2) = 50.
    const std::int32_t nSpeed = std::max(1, ActiveRecorder().WriteSpeed());
    if (Events())
        Events()->NotifyPreparingBurn(progress.TotalBlocks() / (BlocksPerStep * nSpeed));

    int nNumber = 0;
    const std::filesystem::path folder = m_config.folder;
    std::optional<UniqueFd> image;
    // A simulation makes no file: image stays empty and nNumber stays 0, yet the loop below still
    // paces and reports progress.
    if (!bSimulate) {
        image.emplace(ImageDiscFiles::CreateImage(folder, nNumber));
        if (image->get() < 0)
            return DiscMasterResult::WriteSetupFailed;
    }
    const std::filesystem::path imagePath = folder / ImageDiscFiles::ImageName(nNumber);
    // Used by every early return, so a failed or cancelled write leaves no discN.bin without its
    // cue sheet. Without an image it only passes the result through.
    auto fnDiscard = [&](DiscResult nResult) {
        if (image)
            ::unlink(imagePath.c_str());
        return nResult;
    };

    progress.Writing(0, 0);
    if (const DiscResult nHeld = WaitWhileHeld(); nHeld != DiscMasterResult::Ok)
        return fnDiscard(nHeld);
    std::vector<std::uint8_t> vBuffer;
    for (std::size_t nTrack = 0; nTrack < Tracks().size(); ++nTrack) {
        const StagedAudioTrack &track = *Tracks()[nTrack];
        for (std::int32_t nBlock = 0; nBlock < track.Blocks(); nBlock += BlocksPerStep) {
            if (QueryCancel())
                return fnDiscard(DiscMasterResult::UserCancelled);
            // The last chunk of a track is shorter: a 160-block track goes out as 75, 75 and 10
            // blocks.
            const std::int32_t nCount = std::min(BlocksPerStep, track.Blocks() - nBlock);
            vBuffer.resize(static_cast<std::size_t>(nCount) * track.BlockSize());
            if (image) {
                // The byte offset is widened to 64 bits before multiplying, so a long track cannot
                // overflow 32 bits.
                const DiscResult nRead =
                    track.ReadAt(std::int64_t { nBlock } * track.BlockSize(), vBuffer);
                if (nRead != DiscMasterResult::Ok)
                    return fnDiscard(nRead);
                if (!WriteAll(image->get(), vBuffer.data(), vBuffer.size()))
                    return fnDiscard(WriteFailure());
            }
            progress.Writing(static_cast<std::int32_t>(nTrack), nBlock + nCount);
            if (m_config.stepDelay.count() > 0)
                std::this_thread::sleep_for(m_config.stepDelay);
        }
    }
    if (image) {
        // The image is synced before its cue sheet is written, so a cue sheet appears only beside
        // an image whose data fsync has flushed. A failing cue sheet deletes the image as well.
        if (::fsync(image->get()) != 0)
            return fnDiscard(WriteFailure());
        if (const int nError = ImageDiscFiles::WriteCueSheet(folder, nNumber, vTrackBlocks);
            nError != 0)
            return fnDiscard(WriteFailure(nError));
        m_log.Append("image " + imagePath.filename().string());
    }
    progress.Closing(0);
    return DiscMasterResult::Ok;
}
