#pragma once

#include <cstdint>

// Where the editor's cursor, selection and view stand, in frames (selection and view inclusive),
// and the one rule that puts them back inside a sound: an empty sound rests at 0.
namespace TrackEditPositions {

struct TPositions
{
    std::int64_t nSelFirst = 0;
    std::int64_t nSelLast = 0;
    std::int64_t nCursor = 0;
    std::int64_t nViewFirst = 0;
    std::int64_t nViewLast = 0;

    friend bool operator==(const TPositions &, const TPositions &) = default;
};

// The last frame a position may rest on: the sound's last frame, 0 for an empty sound.
[[nodiscard]] std::int64_t LastFrame(std::int64_t nFrameCount);

// The view's last frame within 0..LastFrame, its first within 0..its last.
void ClampView(TPositions &pos, std::int64_t nFrameCount);

// Orders the selection and puts it within 0..LastFrame. The cursor is left alone, as it may
// stand just past the sound (after a paste at its end) or where the mouse let go, except in an
// empty sound, which has no place for it but 0.
void ClampSelection(TPositions &pos, std::int64_t nFrameCount);

// ClampSelection and ClampView.
void ClampSelectionAndView(TPositions &pos, std::int64_t nFrameCount);

} // namespace TrackEditPositions
