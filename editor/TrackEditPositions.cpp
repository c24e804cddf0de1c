/*
 * Clamps positions to a sound's frames. ClampView fits the view, and ClampSelection orders and
 * fits the selection, resetting the cursor only for an empty sound.
 */
#include "editor/TrackEditPositions.h"

#include <algorithm>
#include <utility>

namespace TrackEditPositions {

std::int64_t LastFrame(std::int64_t nFrameCount)
{
    // For 10 frames this gives 9; for 0 or a negative count it gives 0.
    return std::max<std::int64_t>(nFrameCount - 1, 0);
}

void ClampView(TPositions &pos, std::int64_t nFrameCount)
{
    pos.nViewLast = std::clamp<std::int64_t>(pos.nViewLast, 0, LastFrame(nFrameCount));
    // The last end is clamped first, so the first end always ends up at or below it.
    pos.nViewFirst = std::clamp<std::int64_t>(pos.nViewFirst, 0, pos.nViewLast);
}

void ClampSelection(TPositions &pos, std::int64_t nFrameCount)
{
    if (pos.nSelFirst > pos.nSelLast)
        std::swap(pos.nSelFirst, pos.nSelLast);
    const std::int64_t nLast = LastFrame(nFrameCount);
    pos.nSelFirst = std::clamp<std::int64_t>(pos.nSelFirst, 0, nLast);
    pos.nSelLast = std::clamp<std::int64_t>(pos.nSelLast, 0, nLast);
    // The cursor may stand anywhere in a sound that has frames.
    if (nFrameCount <= 0)
        pos.nCursor = 0;
}

void ClampSelectionAndView(TPositions &pos, std::int64_t nFrameCount)
{
    ClampSelection(pos, nFrameCount);
    ClampView(pos, nFrameCount);
}

} // namespace TrackEditPositions
