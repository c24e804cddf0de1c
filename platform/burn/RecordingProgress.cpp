/*
 * Turns per-track write positions into disc-wide track and block counts. It remembers what it last
 * reported, so each count goes out at most once and only forward. Closing completes both counts,
 * sends the closing notice and stops all later reporting.
 */
#include "platform/burn/RecordingProgress.h"

#include <algorithm>
#include <utility>

RecordingProgress::RecordingProgress(
    std::shared_ptr<DiscMasterProgressEvents> pEvents, std::vector<std::int32_t> vTrackBlocks)
    : m_pEvents(std::move(pEvents))
    , m_vTrackBlocks(std::move(vTrackBlocks))
{
    for (const std::int32_t nBlocks : m_vTrackBlocks)
        m_nTotalBlocks += nBlocks;
}

void RecordingProgress::ReportTracksDone(std::int32_t nTracksDone)
{
    const auto nTracks = static_cast<std::int32_t>(m_vTrackBlocks.size());
    nTracksDone = std::clamp(nTracksDone, 0, nTracks);
    // The reported count starts at -1, so the first call with 0 reports track 0 of n; a jump from
    // 0 to 2 reports tracks 1 and 2 in turn.
    while (m_nTracksReported < nTracksDone) {
        ++m_nTracksReported;
        if (m_pEvents)
            m_pEvents->NotifyTrackProgress(m_nTracksReported, nTracks);
    }
}

void RecordingProgress::ReportBlocks(std::int32_t nCompleted)
{
    nCompleted = std::clamp(nCompleted, 0, m_nTotalBlocks);
    if (nCompleted <= m_nBlocksReported)
        return;
    m_nBlocksReported = nCompleted;
    if (m_pEvents)
        m_pEvents->NotifyBlockProgress(nCompleted, m_nTotalBlocks);
}

void RecordingProgress::Writing(std::int32_t nTrack, std::int32_t nBlock)
{
    if (m_bClosing)
        return;
    const auto nTracks = static_cast<std::int32_t>(m_vTrackBlocks.size());
    nTrack = std::clamp(nTrack, 0, nTracks);
    ReportTracksDone(nTrack);
    std::int32_t nCompleted = 0;
    // Adds up the finished tracks: with tracks of 100, 200 and 300 blocks, Writing(2, 5) gives 100
    // + 200 + 5 = 305.
    for (std::int32_t n = 0; n < nTrack; ++n)
        nCompleted += m_vTrackBlocks[static_cast<std::size_t>(n)];
    if (nTrack < nTracks)
        nCompleted += std::clamp(nBlock, 0, m_vTrackBlocks[static_cast<std::size_t>(nTrack)]);
    ReportBlocks(nCompleted);
}

void RecordingProgress::Closing(std::int32_t nEstimatedSeconds)
{
    if (m_bClosing)
        return;
    ReportTracksDone(static_cast<std::int32_t>(m_vTrackBlocks.size()));
    ReportBlocks(m_nTotalBlocks);
    // Set after the final counts so they still go out, and so every later Writing call is ignored.
    m_bClosing = true;
    if (m_pEvents)
        m_pEvents->NotifyClosingDisc(nEstimatedSeconds);
}
