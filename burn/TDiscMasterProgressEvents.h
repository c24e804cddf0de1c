#pragma once

#include "burn/TOperationStatus.h"
#include "platform/burn/DiscMasterProgressEvents.h"

#include <cstdint>

// The progress sink of the IMAPI method: turns the disc master's callbacks during a recording
// into percentages, track numbers, states, the result and texts on the burn's status object.
// Registered with DiscMaster::ProgressAdvise, which shares ownership of it; called on the burn
// thread. It keeps no state but its reference to the status object.
class TDiscMasterProgressEvents final : public DiscMasterProgressEvents
{
public:
    explicit TDiscMasterProgressEvents(TOperationStatusPtr pStatus);
    ~TDiscMasterProgressEvents() override;

    // A burn is never cancelled.
    [[nodiscard]] bool QueryCancel() override;
    void NotifyPnPActivity() override;
    void NotifyAddProgress(std::int32_t nCompletedSteps, std::int32_t nTotalSteps) override;
    void NotifyBlockProgress(std::int32_t nCompleted, std::int32_t nTotal) override;
    void NotifyTrackProgress(std::int32_t nCurrentTrack, std::int32_t nTotalTracks) override;
    void NotifyPreparingBurn(std::int32_t nEstimatedSeconds) override;
    void NotifyClosingDisc(std::int32_t nEstimatedSeconds) override;
    void NotifyBurnComplete(DiscResult nStatus) override;
    void NotifyEraseComplete(DiscResult nStatus) override;

    // The plain-language text of a disc-master error code; null for a code outside the table.
    [[nodiscard]] static const char *ErrorText(DiscResult nStatus);

private:
    // A total of 0 gives no percentage, so the shown one stays as it was.
    void SetPercent(std::int32_t nCompleted, std::int32_t nTotal);

    TOperationStatusPtr m_pStatus;
};
