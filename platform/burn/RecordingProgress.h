#pragma once

#include "platform/burn/DiscMasterProgressEvents.h"

#include <cstdint>
#include <memory>
#include <vector>

// Turns a backend's view of a recording (which track, which block of it) into the progress
// callbacks in the order the disc-mastering interface makes them: track 0 of n and block 0 of
// the total when writing starts, track k of n when track k is complete, the disc-wide block
// count as it grows, and one closing notice after the last track. Repeats are not reported.
class RecordingProgress
{
public:
    // A null sink makes every call do nothing.
    RecordingProgress(
        std::shared_ptr<DiscMasterProgressEvents> pEvents, std::vector<std::int32_t> vTrackBlocks);

    // The recorder is at block nBlock (0-based, within the track) of track nTrack (0-based).
    void Writing(std::int32_t nTrack, std::int32_t nBlock);
    // All tracks are written and the disc is being closed.
    void Closing(std::int32_t nEstimatedSeconds);

    [[nodiscard]] std::int32_t TotalBlocks() const { return m_nTotalBlocks; }

private:
    void ReportTracksDone(std::int32_t nTracksDone);
    void ReportBlocks(std::int32_t nCompleted);

    std::shared_ptr<DiscMasterProgressEvents> m_pEvents;
    std::vector<std::int32_t> m_vTrackBlocks;
    std::int32_t m_nTotalBlocks = 0;
    std::int32_t m_nTracksReported = -1;
    std::int32_t m_nBlocksReported = -1;
    bool m_bClosing = false;
};
