// The File and Edit commands and the edit chain they share with the effect commands.

#include "editor/TTrackEditFrame.h"
#include "editor/TTrackEditor.h"
#include "editor/TrackEditPaths.h"
#include "editor/ZWaver.h"
#include "engine/base/ModalResults.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/tasks/TTaskCopySound.h"
#include "engine/tasks/TTaskDoerDisplay.h"
#include "engine/tasks/TTaskFormatEmptySndFile.h"
#include "engine/tasks/TTaskMakeTempFile.h"

#include <algorithm>
#include <utility>

namespace {

using TrackEditChains::TStep;
using TrackEditPaths::DecodedPath;
using TrackEditPaths::EncodedPath;

// Turns one planned step into the task that carries it out. MakeTempFile and FormatEmptySndFile
// each get their own task. Every other kind falls through to a copy of frames nFirst..nLast from
// the strSrcKey file into the strDstKey file, appending when bAppend is set. RunChain splices the
// caller's tasks in place of Middle steps before it gets here.
TTaskPtr TaskOf(const TStep &step)
{
    switch (step.kind) {
    case TStep::Kind::MakeTempFile:
        return TTaskPtr(new TTaskMakeTempFile(step.strDstKey));
    case TStep::Kind::FormatEmptySndFile:
        return TTaskPtr(new TTaskFormatEmptySndFile(step.strDstKey));
    case TStep::Kind::CopySound:
    case TStep::Kind::Middle:
        break;
    }
    return TTaskPtr(
        new TTaskCopySound(step.strSrcKey, step.nFirst, step.nLast, step.strDstKey, step.bAppend));
}

// Sets a flag for as long as a chain's dialog is open, whatever way the handler leaves.
class TChainRunning
{
public:
    // The flag is raised on construction, so it is already true when Execute starts its modal
    // loop.
    explicit TChainRunning(bool &bFlag)
        : m_bFlag(bFlag)
    {
        m_bFlag = true;
    }
    // The destructor also runs if Execute throws, so the flag cannot stay set and lock every
    // command out.
    ~TChainRunning() { m_bFlag = false; }
    // Copies are deleted because two guards would each clear the same flag when destroyed.
    TChainRunning(const TChainRunning &) = delete;
    TChainRunning &operator=(const TChainRunning &) = delete;

private:
    // This refers to the frame's own flag, so the guard must not outlive the frame.
    bool &m_bFlag;
};

} // namespace

// Packs the five position fields in the member order of TPositions: selection first and last,
// cursor, then view first and last. SetPositions is its exact inverse.
TrackEditChains::TPositions TTrackEditFrame::Positions() const
{
    return { m_nSelFirst, m_nSelLast, m_nCursor, m_nViewFirst, m_nViewLast };
}

// Stores the values as given, without clamping. Callers that need bounds clamp the TPositions
// before passing it in.
void TTrackEditFrame::SetPositions(const TrackEditChains::TPositions &pos)
{
    m_nSelFirst = pos.nSelFirst;
    m_nSelLast = pos.nSelLast;
    m_nCursor = pos.nCursor;
    m_nViewFirst = pos.nViewFirst;
    m_nViewLast = pos.nViewLast;
}

// The dialog is parented to the top-level window. The caller owns it through the returned pointer
// and must keep the tasks added to it alive until it is destroyed.
std::unique_ptr<TTaskDoerDisplay> TTrackEditFrame::NewProgressDialog(const QString &strCaption)
{
    return std::make_unique<TTaskDoerDisplay>(strCaption, window());
}

// Set by TChainRunning only while RunChain's dialog executes. Command handlers check it first and
// do nothing when it is true.
bool TTrackEditFrame::RefuseBusy() const
{
    // The progress dialog is modal, but a timer or a queued event may still reach a command.
    return m_bChainRunning;
}

// Returns true, after telling the user, when nNewFrames fails FitsTrackFile. Callers then return
// before any dialog, task or undo entry is made.
bool TTrackEditFrame::RefuseTooLong(std::int64_t nNewFrames)
{
    if (TrackEditChains::FitsTrackFile(nNewFrames))
        return false;
    UtilFuncs::ShowNotification(this,
        QStringLiteral("The result would be longer than a track can be (2 GB).<br>"
                       "Nothing was changed."),
        QStringLiteral("Notification"));
    return true;
}

// Stops playback, then expands the steps in order. Each Middle step contributes all of vMiddle and
// every other step contributes one task from TaskOf. vAdded is appended to, not cleared. It owns
// the tasks while the dialog holds only raw pointers, so it must outlive Execute.
bool TTrackEditFrame::RunChain(TTaskDoerDisplay &dialog, const TrackEditChains::t_vecSteps &vSteps,
    const t_vecTaskPtrs &vMiddle, t_vecTaskPtrs &vAdded)
{
    GetWaver().Stop();
    for (const TStep &step : vSteps) {
        if (step.kind == TStep::Kind::Middle) {
            vAdded.insert(vAdded.end(), vMiddle.begin(), vMiddle.end());
            continue;
        }
        vAdded.push_back(TaskOf(step));
    }
    for (const TTaskPtr &pTask : vAdded)
        dialog.AddTask(pTask.get());
    // The guard is built just before Execute, so the busy flag covers exactly the modal run and is
    // cleared when this function returns.
    const TChainRunning running(m_bChainRunning);
    // Only an OK result counts as success. Otherwise callers leave the undo list, clipboard and
    // positions as they were.
    return dialog.Execute() == ModalResult::Ok;
}

// Shared path of the effect commands. It refuses when busy or when the result would be too long.
// It then plans a replacement of the selection by nMiddleFrames frames built by fnMiddle's tasks
// and runs the chain. On OK it pushes the new file onto the undo list, runs fnOnSuccess and
// reloads the digests. It returns false on refusal or cancel.
bool TTrackEditFrame::RunSelectionChain(const QString &strCaption, const TMiddleTasks &fnMiddle,
    std::int64_t nMiddleFrames, const std::function<void()> &fnOnSuccess)
{
    if (RefuseBusy())
        return false;
    const QString strSound = GetCurrentSoundFile();
    const bool bHasSound = !strSound.isEmpty();
    const std::int64_t nFrames = CurrentSoundFrames();
    // The middle tasks work on a selection clamped to the sound, not on the raw positions.
    const TrackEditChains::TPositions sel = TrackEditChains::ClampedSelection(Positions(), nFrames);
    // The last frame is also capped at the sound's last frame, so it is -1 on an empty sound.
    const std::int64_t nLast = std::min(sel.nSelLast, nFrames - 1);
    // A negative length means the result keeps the selection's length. For example, selection
    // 100..199 gives 100 frames; an empty or inverted range gives 0.
    if (nMiddleFrames < 0)
        nMiddleFrames = std::max<std::int64_t>(nLast - sel.nSelFirst + 1, 0);
    const TrackEditChains::TPlan plan =
        TrackEditChains::PlanReplaceSelection(Positions(), nFrames, bHasSound, nMiddleFrames);
    if (RefuseTooLong(plan.nNewFrameCount))
        return false;

    const std::unique_ptr<TTaskDoerDisplay> pDialog = NewProgressDialog(strCaption);
    const ZPropStorePtr pStore = pDialog->GetPropStore();
    // With no current file there is nothing to read, so the source key is left unset and the plan
    // is told so through bHasSound.
    if (bHasSound)
        pStore->SetString(TrackEditChains::s_pszSourceFile, EncodedPath(strSound));
    t_vecTaskPtrs vAdded;
    // fnMiddle is called once, with the clamped bounds, and its tasks take the place of the plan's
    // Middle steps.
    if (!RunChain(*pDialog, plan.vSteps, fnMiddle(sel.nSelFirst, nLast), vAdded))
        return false;
    // The chain leaves the result's encoded path under the new-sound key. The default is an empty
    // string if that key is missing.
    PushUndo(DecodedPath(pStore->GetString(TrackEditChains::s_pszNewSoundFile, std::string())));
    // Runs after PushUndo and before GetDigests, so the callback sees the new undo entry and its
    // positions are used by the digest reload.
    if (fnOnSuccess)
        fnOnSuccess();
    GetDigests();
    return true;
}

// Removes the selection using PlanDelete's steps. It does nothing when IsValidRange rejects the
// selection against the current length.
void TTrackEditFrame::actDeleteClick()
{
    if (RefuseBusy())
        return;
    const std::int64_t nFrames = CurrentSoundFrames();
    if (!TrackEditChains::IsValidRange(Positions(), nFrames))
        return;
    const TrackEditChains::TPlan plan = TrackEditChains::PlanDelete(Positions(), nFrames);
    const std::unique_ptr<TTaskDoerDisplay> pDialog = NewProgressDialog("Delete Selection");
    const ZPropStorePtr pStore = pDialog->GetPropStore();
    pStore->SetString(TrackEditChains::s_pszSourceFile, EncodedPath(GetCurrentSoundFile()));
    t_vecTaskPtrs vAdded;
    if (!RunChain(*pDialog, plan.vSteps, {}, vAdded))
        return;
    PushUndo(DecodedPath(pStore->GetString(TrackEditChains::s_pszNewSoundFile, std::string())));
    // Positions come from the plan and are set before GetDigests, so the reload trims the view
    // against the shorter sound.
    SetPositions(plan.after);
    GetDigests();
}

// Works like Delete, but the cut plan also writes the removed frames to a file whose path, stored
// under the cut key, becomes the clipboard.
void TTrackEditFrame::actCutClick()
{
    if (RefuseBusy())
        return;
    const std::int64_t nFrames = CurrentSoundFrames();
    if (!TrackEditChains::IsValidRange(Positions(), nFrames))
        return;
    const TrackEditChains::TPlan plan = TrackEditChains::PlanCut(Positions(), nFrames);
    const std::unique_ptr<TTaskDoerDisplay> pDialog = NewProgressDialog("Cut Selection");
    const ZPropStorePtr pStore = pDialog->GetPropStore();
    pStore->SetString(TrackEditChains::s_pszSourceFile, EncodedPath(GetCurrentSoundFile()));
    t_vecTaskPtrs vAdded;
    if (!RunChain(*pDialog, plan.vSteps, {}, vAdded))
        return;
    SetClipboardFile(
        DecodedPath(pStore->GetString(TrackEditChains::s_pszCutSoundFile, std::string())));
    PushUndo(DecodedPath(pStore->GetString(TrackEditChains::s_pszNewSoundFile, std::string())));
    SetPositions(plan.after);
    GetDigests();
}

// Copy leaves the sound unchanged, so it adds no undo entry and changes no positions or digests.
// Only the clipboard and the enabled actions change.
void TTrackEditFrame::actCopyClick()
{
    if (RefuseBusy())
        return;
    const std::int64_t nFrames = CurrentSoundFrames();
    if (!TrackEditChains::IsValidRange(Positions(), nFrames))
        return;
    const std::unique_ptr<TTaskDoerDisplay> pDialog = NewProgressDialog("Copy Selection");
    const ZPropStorePtr pStore = pDialog->GetPropStore();
    pStore->SetString(TrackEditChains::s_pszSourceFile, EncodedPath(GetCurrentSoundFile()));
    t_vecTaskPtrs vAdded;
    // PlanCopySelection returns the step list itself, with the destination key given by this
    // caller.
    if (!RunChain(*pDialog,
            TrackEditChains::PlanCopySelection(
                Positions(), nFrames, TrackEditChains::s_pszCopySoundFile),
            {}, vAdded))
        return;
    SetClipboardFile(
        DecodedPath(pStore->GetString(TrackEditChains::s_pszCopySoundFile, std::string())));
    UpdateActions();
}

// Builds a new sound from the current one and the clipboard file as PlanPaste lays out. The
// selection start and the end of the pasted part then give the new positions.
void TTrackEditFrame::actPasteClick()
{
    if (RefuseBusy() || !CanPaste())
        return;
    const QString strClipboard = GetClipboardFile();
    const QString strSound = GetCurrentSoundFile();
    const bool bHasSound = !strSound.isEmpty();
    const std::int64_t nFrames = CurrentSoundFrames();
    // A clipboard that is not a track file is refused by the copy task itself.
    const std::int64_t nClipFrames = std::max<std::int64_t>(SoundFileFrames(strClipboard), 0);
    const TrackEditChains::TPlan plan =
        TrackEditChains::PlanPaste(Positions(), nFrames, bHasSound, nClipFrames);
    if (RefuseTooLong(plan.nNewFrameCount))
        return;
    const std::unique_ptr<TTaskDoerDisplay> pDialog = NewProgressDialog("Paste");
    const ZPropStorePtr pStore = pDialog->GetPropStore();
    // The paste key is always set. The source key is set only when there is a current sound to
    // combine with.
    pStore->SetString(TrackEditChains::s_pszPasteFile, EncodedPath(strClipboard));
    if (bHasSound)
        pStore->SetString(TrackEditChains::s_pszSourceFile, EncodedPath(strSound));
    t_vecTaskPtrs vAdded;
    if (!RunChain(*pDialog, plan.vSteps, {}, vAdded))
        return;
    // The paste copy says where the pasted sound ends in the new one.
    const auto paste = std::find_if(plan.vSteps.begin(), plan.vSteps.end(),
        [](const TStep &step) { return step.strSrcKey == TrackEditChains::s_pszPasteFile; });
    const ZBaseObjectTypedPtr<TTaskCopySound> pPasteCopy(
        vAdded.at(static_cast<std::size_t>(paste - plan.vSteps.begin())).get());
    // A null typed pointer gives 0. Otherwise the copy's destination frame count after the run is
    // the frame where the pasted part ends.
    const std::int64_t nDest = pPasteCopy ? pPasteCopy->GetDestFrameCount() : 0;
    PushUndo(DecodedPath(pStore->GetString(TrackEditChains::s_pszNewSoundFile, std::string())));
    // The start is clamped against the old length nFrames, while AfterReplacement gets the new
    // length.
    TrackEditChains::TPositions before = Positions();
    before.nSelFirst = TrackEditChains::ClampedSelection(before, nFrames).nSelFirst;
    SetPositions(TrackEditChains::AfterReplacement(before, nDest, CurrentSoundFrames()));
    GetDigests();
}

// Undo and Redo only move m_nUndoIndex between 0 and the last undo entry. GetDigests then reloads
// the display and trims the view if the sound it now reads is shorter.
void TTrackEditFrame::actUndoClick()
{
    if (RefuseBusy() || m_nUndoIndex <= 0)
        return;
    --m_nUndoIndex;
    GetDigests();
}

void TTrackEditFrame::actRedoClick()
{
    if (RefuseBusy() || m_nUndoIndex >= m_pUndoList->size() - 1)
        return;
    ++m_nUndoIndex;
    GetDigests();
}

// A false result from SavePrompt keeps the current document. Otherwise an empty path is loaded.
void TTrackEditFrame::actNewClick()
{
    if (RefuseBusy() || !SavePrompt(true))
        return;
    LoadFile(QString());
    GetDigests();
}

// This opens a separate editor with no file and does not check the busy flag.
void TTrackEditFrame::actNewEditorExecute()
{
    TTrackEditor::Open(TTrackEditor::MainForm(), QString());
}

void TTrackEditFrame::actOpenExecute()
{
    if (!RefuseBusy())
        actOpenClick();
}

void TTrackEditFrame::actSaveClick()
{
    if (!RefuseBusy())
        SaveFile(true);
}

void TTrackEditFrame::actSaveAsClick()
{
    if (!RefuseBusy())
        SaveFileAs(true);
}

// Selects from frame 0 to LastFrame of the known length, with the cursor at the end and the view
// set to the same range so the whole sound shows.
void TTrackEditFrame::actSelectAllClick()
{
    const std::int64_t nLast = TrackEditPositions::LastFrame(m_nFrameCount);
    SetPositions({ 0, nLast, nLast, 0, nLast });
    GetDigests();
}

// The cursor moves to the view's end before the positions are clamped to the known frame count.
void TTrackEditFrame::actSelectVisibleExecute()
{
    m_nSelFirst = m_nViewFirst;
    m_nSelLast = m_nViewLast;
    m_nCursor = m_nViewLast;
    // A view not yet read from the sound ("to its end") selects nothing outside it.
    TrackEditPositions::TPositions pos = Positions();
    TrackEditPositions::ClampSelection(pos, m_nFrameCount);
    SetPositions(pos);
    RepaintDisplays();
    UpdateActions();
}
