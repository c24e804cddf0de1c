#pragma once

#include "platform/burn/DiscMasterResults.h"

#include <cstdint>

// The callbacks a disc master makes to its client while it stages and records a disc, in the
// order and with the arguments of the disc-mastering interface. Our disc masters call them on
// the thread that called the disc master (the burn thread), never concurrently.
class DiscMasterProgressEvents
{
public:
    virtual ~DiscMasterProgressEvents() = default;

    // Asked between steps of staging and recording; true cancels the operation.
    [[nodiscard]] virtual bool QueryCancel() = 0;
    // The set of recorders changed.
    virtual void NotifyPnPActivity() = 0;
    // Staging progress of the audio track being added.
    virtual void NotifyAddProgress(std::int32_t nCompletedSteps, std::int32_t nTotalSteps) = 0;
    // Recording progress over all blocks of the disc.
    virtual void NotifyBlockProgress(std::int32_t nCompleted, std::int32_t nTotal) = 0;
    // 0 of n when track 1 starts, k of n when track k is complete.
    virtual void NotifyTrackProgress(std::int32_t nCurrentTrack, std::int32_t nTotalTracks) = 0;
    virtual void NotifyPreparingBurn(std::int32_t nEstimatedSeconds) = 0;
    virtual void NotifyClosingDisc(std::int32_t nEstimatedSeconds) = 0;
    // Once for every RecordDisc, with its outcome.
    virtual void NotifyBurnComplete(DiscResult nStatus) = 0;
    virtual void NotifyEraseComplete(DiscResult nStatus) = 0;
};
