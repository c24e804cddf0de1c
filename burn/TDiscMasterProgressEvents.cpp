/*
 * Turns the disc master's recording callbacks into updates on the shared status object. Step
 * progress and block progress both become a percentage, and track progress is passed straight
 * through. Closing the disc sets the finalizing state, and completion stores the result, sets the
 * finished state and queues texts. Error codes are turned into texts through a table indexed from
 * a fixed first code, so only codes in that one contiguous range get a description. The sink keeps
 * no counters of its own: every value goes straight to the status object, which decides whether a
 * window is notified.
 */
#include "burn/TDiscMasterProgressEvents.h"

#include <array>
#include <string>
#include <utility>

namespace {

// The lowest error code that has a text; the table covers it and the 35 codes after it.
constexpr DiscResult FirstErrorCode = 0x8004020B;

// Indexed by code - FirstErrorCode.
constexpr std::array<const char *, 36> ErrorTexts {
    "IMAPI has not been opened.",
    "The active disc recorder has not been initialized.",
    "The recording was canceled by the user.",
    "The recording could not be completed.",
    "There is no media in the active disc recorder.",
    "The media is not a type that can be used.",
    "The recorder does not support any properties.",
    "Another application has reserved the active disc recorder.",
    "The currently active disc recorder was removed from the system.",
    "The recorder type does not support the requested operation.",
    "An error occurred while setting up the active disc recorder for a write.",
    "An error occurred while finalizing the disc.",
    "Unable to reserve the disc recorder for exclusive use.",
    "An access error occurred while writing the image staging file.",
    "Unable to retrieve information for the media inserted in the active disc recorder.",
    "An audio track could not be opened for writing.",
    "The audio track is currently open. Close the currently open track before recording the "
    "disc.",
    "The disc cannot hold any more data.",
    "The application tried to add a badly named element to a disc.",
    "The image file is empty or corrupted.",
    "A disc mastering format has not been chosen.",
    "An active recorder has not been chosen.",
    "Wrong format.",
    "Disc Master already open.",
    "Previous multisession disc was removed.",
    "The file to add is already in the image file and cannot be overwritten.",
    "Another application is already using the image staging file.",
    "Another application is already using this recording device.",
    "Content streaming was lost. A buffer under-run may have occurred.",
    "The image staging location is on a compressed volume and cannot be read.",
    "The image staging location is on an encrypted volume and cannot be read.",
    "There is not enough free space to create the image staging file on the specified volume.",
    "The specified image staging location is on removable media.",
    "Unable to write to the inserted media.",
    "The track to add is not large enough.",
    "The inserted media contains a boot image.",
};

// State values written to the status object; the dialog reads them back through GetState.
constexpr std::uint8_t StateFinalizing = 5;
constexpr std::uint8_t StateFinished = 7;

} // namespace

TDiscMasterProgressEvents::TDiscMasterProgressEvents(TOperationStatusPtr pStatus)
    : m_pStatus(std::move(pStatus))
{ }

TDiscMasterProgressEvents::~TDiscMasterProgressEvents() = default;

const char *TDiscMasterProgressEvents::ErrorText(DiscResult nStatus)
{
    // Codes below the first one or past the table's end give null, so callers must check the
    // pointer; for example, the first code plus 36 is one past the last of the 36 entries.
    if (nStatus < FirstErrorCode || nStatus - FirstErrorCode >= ErrorTexts.size())
        return nullptr;
    // The first code plus 2, for instance, gives the third text, the one for a recording canceled
    // by the user.
    return ErrorTexts[nStatus - FirstErrorCode];
}

void TDiscMasterProgressEvents::SetPercent(std::int32_t nCompleted, std::int32_t nTotal)
{
    // Guards the division below; with 3 of 7 blocks the percentage is 300 / 7, truncated to 42, so
    // 100 is reached only when completed equals total.
    if (nTotal == 0)
        return;
    // Wide enough that completed x 100 cannot overflow; the quotient truncates toward zero.
    m_pStatus->SetPercent(static_cast<std::int32_t>(std::int64_t { nCompleted } * 100 / nTotal));
}

bool TDiscMasterProgressEvents::QueryCancel()
{
    return false;
}

void TDiscMasterProgressEvents::NotifyPnPActivity()
{
    // Each activity notice queues a new text, so repeated notices show up repeatedly in the
    // dialog.
    m_pStatus->AddMessage("Plug 'n Play Activity");
}

void TDiscMasterProgressEvents::NotifyAddProgress(
    std::int32_t nCompletedSteps, std::int32_t nTotalSteps)
{
    // Adding progress and block progress drive the same percentage, so whichever reported last is
    // what the dialog shows.
    SetPercent(nCompletedSteps, nTotalSteps);
}

void TDiscMasterProgressEvents::NotifyBlockProgress(std::int32_t nCompleted, std::int32_t nTotal)
{
    SetPercent(nCompleted, nTotal);
}

void TDiscMasterProgressEvents::NotifyTrackProgress(
    std::int32_t nCurrentTrack, std::int32_t nTotalTracks)
{
    // Passed unchanged; the status object posts only when the pair differs from the one it holds.
    m_pStatus->SetTrack(nCurrentTrack, nTotalTracks);
}

// The estimated time is ignored, and no state changes while preparing.
void TDiscMasterProgressEvents::NotifyPreparingBurn(std::int32_t) { }

void TDiscMasterProgressEvents::NotifyClosingDisc(std::int32_t)
{
    // Finalizing is the only state this sink sets before completion.
    m_pStatus->SetState(StateFinalizing);
}

void TDiscMasterProgressEvents::NotifyBurnComplete(DiscResult nStatus)
{
    // The raw code is stored as the result whether it is a success or not, and the finished state
    // follows for every outcome.
    m_pStatus->SetResult(static_cast<std::int32_t>(nStatus));
    m_pStatus->SetState(StateFinished);
    // Success queues one text. A failure queues the code's text when the table has one, then the
    // failure line, so an unknown code still ends with the failure line.
    if (nStatus == DiscMasterResult::Ok) {
        m_pStatus->AddMessage("Exiting with success.");
        return;
    }
    if (const char *pText = ErrorText(nStatus))
        m_pStatus->AddMessage(pText);
    m_pStatus->AddMessage("Exiting with failure.");
}

void TDiscMasterProgressEvents::NotifyEraseComplete(DiscResult nStatus)
{
    // Erase completion only logs its code as a number; it sets neither state nor result.
    m_pStatus->AddMessage(
        "NotifyEraseComplete " + std::to_string(static_cast<std::int32_t>(nStatus)));
}
