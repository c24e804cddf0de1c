/*
 * Builds the task chains of Delete, Copy, Cut, Paste and other selection-replacing commands as
 * lists of steps over keyed files, together with the new frame count and the positions afterwards.
 * Each chain first makes the temporary destination file, then copies the head of the source before
 * the selection, then the middle, then appends the tail after it. PlanCut puts the copy chain in
 * front of Delete's steps, and PlanPaste reuses PlanReplaceSelection, swapping its Middle
 * placeholder for a copy of the paste file. Every plan works on the selection as ClampedSelection
 * gives it.
 */
#include "editor/TrackEditChains.h"

#include <algorithm>

namespace TrackEditChains {

namespace {

// FitsTrackFile subtracts these header bytes from the file limit and divides what is left by the
// bytes of one frame.
constexpr std::int64_t s_nHeaderBytes = 44;
constexpr std::int64_t s_nFrameBytes = 4;

TStep MakeTemp(const std::string &strKey)
{
    return { TStep::Kind::MakeTempFile, std::string(), 0, 0, strKey, false };
}

TStep Copy(const std::string &strSrc, std::int64_t nFirst, std::int64_t nLast,
    const std::string &strDst, bool bAppend)
{
    return { TStep::Kind::CopySound, strSrc, nFirst, nLast, strDst, bAppend };
}

// The frames before the selection, when there are any.
bool AddHead(t_vecSteps &vSteps, const TPositions &sel)
{
    // A selection starting at frame 0 has no head. The head copy does not append, so it must be
    // the first copy into the new sound.
    if (sel.nSelFirst <= 0)
        return false;
    vSteps.push_back(Copy(s_pszSourceFile, 0, sel.nSelFirst - 1, s_pszNewSoundFile, false));
    return true;
}

// The frames after the selection, when there are any; the range ends at the last frame.
bool AddTail(t_vecSteps &vSteps, const TPositions &sel, std::int64_t nFrameCount)
{
    // For 10 frames, nSelLast 9 leaves no tail, while nSelLast 6 appends frames 7..9.
    if (sel.nSelLast >= nFrameCount - 1)
        return false;
    vSteps.push_back(
        Copy(s_pszSourceFile, sel.nSelLast + 1, nFrameCount - 1, s_pszNewSoundFile, true));
    return true;
}

std::int64_t TailFrames(const TPositions &sel, std::int64_t nFrameCount)
{
    // The number of frames strictly after the selection. For 10 frames and nSelLast 6 that is 3.
    return sel.nSelLast < nFrameCount - 1 ? nFrameCount - 1 - sel.nSelLast : 0;
}

} // namespace

bool IsValidRange(const TPositions &pos, std::int64_t nFrameCount)
{
    // nSelLast may equal nFrameCount here, one past the last frame.
    return nFrameCount > 0 && pos.nSelFirst >= 0 && pos.nSelLast > pos.nSelFirst
        && pos.nSelLast <= nFrameCount;
}

TPositions ClampedSelection(const TPositions &pos, std::int64_t nFrameCount)
{
    TPositions sel = pos;
    // A negative frame count is treated as 0.
    const std::int64_t nFrames = std::max<std::int64_t>(nFrameCount, 0);
    if (sel.nSelLast < sel.nSelFirst)
        std::swap(sel.nSelFirst, sel.nSelLast);
    // For 10 frames and a selection given as 12..3: the swap gives 3..12, the first stays 3 and
    // the last is clamped to 9.
    sel.nSelFirst = std::clamp<std::int64_t>(sel.nSelFirst, 0, nFrames);
    // A collapsed selection just past the sound (after a paste at the end) stays there.
    sel.nSelLast = sel.nSelFirst == nFrames
        ? nFrames
        : std::clamp<std::int64_t>(sel.nSelLast, sel.nSelFirst, nFrames - 1);
    return sel;
}

TPlan PlanDelete(const TPositions &pos, std::int64_t nFrameCount)
{
    const TPositions sel = ClampedSelection(pos, nFrameCount);
    TPlan plan;
    // The destination must exist before the copies write into it.
    plan.vSteps.push_back(MakeTemp(s_pszNewSoundFile));
    const bool bHead = AddHead(plan.vSteps, sel);
    const bool bTail = AddTail(plan.vSteps, sel, nFrameCount);
    // When the selection covers the whole sound, nothing is copied and the new file is formatted
    // as an empty sound instead.
    if (!bHead && !bTail)
        plan.vSteps.push_back(
            { TStep::Kind::FormatEmptySndFile, std::string(), 0, 0, s_pszNewSoundFile, false });
    // For 10 frames with 3..6 selected: 3 head frames plus 3 tail frames give a 6-frame sound.
    const std::int64_t nNew = (bHead ? sel.nSelFirst : 0) + TailFrames(sel, nFrameCount);
    plan.nNewFrameCount = nNew;

    // The first frame after the range, or the new last frame when nothing followed it; an
    // empty sound keeps everything at 0.
    const std::int64_t nPosition = std::min(sel.nSelFirst, TrackEditPositions::LastFrame(nNew));
    // For 10 frames with 7..9 selected, nNew is 7 and LastFrame is 6, so everything collapses at
    // 6.
    plan.after = pos;
    plan.after.nSelFirst = plan.after.nSelLast = plan.after.nCursor = nPosition;
    TrackEditPositions::ClampView(plan.after, nNew);
    return plan;
}

t_vecSteps PlanCopySelection(
    const TPositions &pos, std::int64_t nFrameCount, const std::string &strDstKey)
{
    const TPositions sel = ClampedSelection(pos, nFrameCount);
    // Both ends are inclusive, so a collapsed selection still copies one frame.
    return { MakeTemp(strDstKey),
        Copy(s_pszSourceFile, sel.nSelFirst, sel.nSelLast, strDstKey, false) };
}

TPlan PlanCut(const TPositions &pos, std::int64_t nFrameCount)
{
    // The cut copy runs before Delete's chain, and both use the same clamped selection. The plan
    // keeps Delete's frame count and positions.
    TPlan plan = PlanDelete(pos, nFrameCount);
    t_vecSteps vSteps = PlanCopySelection(pos, nFrameCount, s_pszCutSoundFile);
    vSteps.insert(vSteps.end(), plan.vSteps.begin(), plan.vSteps.end());
    plan.vSteps = std::move(vSteps);
    return plan;
}

TPlan PlanPaste(
    const TPositions &pos, std::int64_t nFrameCount, bool bHasSound, std::int64_t nClipFrames)
{
    // PlanReplaceSelection always pushes exactly one Middle step, so find_if finds it. Without a
    // sound the paste copy does not append, since it is the first write into the new file.
    TPlan plan = PlanReplaceSelection(pos, nFrameCount, bHasSound, nClipFrames);
    const auto middle = std::find_if(plan.vSteps.begin(), plan.vSteps.end(),
        [](const TStep &step) { return step.kind == TStep::Kind::Middle; });
    *middle = Copy(s_pszPasteFile, 0, -1, s_pszNewSoundFile, bHasSound);
    return plan;
}

TPlan PlanReplaceSelection(
    const TPositions &pos, std::int64_t nFrameCount, bool bHasSound, std::int64_t nMiddleFrames)
{
    TPlan plan;
    plan.vSteps.push_back(MakeTemp(s_pszNewSoundFile));
    plan.after = pos;
    // In an empty document the middle tasks alone make the new sound.
    if (!bHasSound) {
        plan.vSteps.push_back(
            { TStep::Kind::Middle, s_pszSourceFile, 0, 0, s_pszNewSoundFile, false });
        plan.nNewFrameCount = nMiddleFrames;
        return plan;
    }
    const TPositions sel = ClampedSelection(pos, nFrameCount);
    const bool bHead = AddHead(plan.vSteps, sel);
    // The last frame is clamped because a collapsed selection may stand at nFrameCount, one past
    // the sound.
    plan.vSteps.push_back({ TStep::Kind::Middle, s_pszSourceFile, sel.nSelFirst,
        std::min(sel.nSelLast, nFrameCount - 1), s_pszNewSoundFile, true });
    AddTail(plan.vSteps, sel, nFrameCount);
    // For 10 frames with 3..6 selected and 5 middle frames: 3 + 5 + 3 = 11.
    plan.nNewFrameCount =
        (bHead ? sel.nSelFirst : 0) + nMiddleFrames + TailFrames(sel, nFrameCount);
    return plan;
}

TPositions AfterReplacement(
    const TPositions &before, std::int64_t nDestFrameCount, std::int64_t nNewFrameCount)
{
    TPositions after = before;
    // The view's start is pulled back to the old selection start when it lay past it.
    if (after.nViewFirst > before.nSelFirst)
        after.nViewFirst = before.nSelFirst;
    after.nSelFirst = after.nSelLast = after.nCursor = nDestFrameCount;
    if (after.nViewLast < nDestFrameCount)
        after.nViewLast = nDestFrameCount;
    // Clamping against the new frame count brings a view widened past the end back inside the
    // sound.
    TrackEditPositions::ClampView(after, nNewFrameCount);
    return after;
}

bool FitsTrackFile(std::int64_t nFrames)
{
    // This allows at most (2147483647 - 44) / 4 = 536870900 frames.
    return nFrames >= 0 && nFrames <= (s_nMaxTrackFileBytes - s_nHeaderBytes) / s_nFrameBytes;
}

} // namespace TrackEditChains
