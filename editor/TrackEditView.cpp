/*
 * Converts between pixels and frames for the waveform view and works out the ruler's tick interval
 * and the zoom commands' spans. The tick search walks a fixed millisecond table and then doubles
 * up to a bound. The zoom functions only return new Start/Finish spans, without clamping them to
 * the bar except where the bar's limits are passed in.
 */
#include "editor/TrackEditView.h"

#include <algorithm>
#include <array>

namespace TrackEditView {

namespace {

// 44100 frames per second make 44.1 frames per millisecond.
constexpr double s_dFramesPerMillisecond = 44100 * 0.001;
constexpr int s_nLabelGap = 20;
constexpr std::array<std::int64_t, 14> s_vTickMilliseconds { 1, 2, 5, 10, 25, 50, 100, 250, 500,
    1000, 2000, 5000, 10000, 15000 };
// Beyond any sound a track file holds (about 13.5 hours); the doubling stops there.
constexpr std::int64_t s_nLongestTick = std::int64_t(1) << 36;

} // namespace

std::int64_t FrameAtPixel(double dStart, double dFinish, int nWidth, int x)
{
    const std::int64_t nStart = Trunc(dStart);
    if (nWidth <= 0)
        return nStart;
    // For Start 100.7, Finish 200.7, width 50 and x 10, the result is 100 + 10 * 2 = 120.
    return Trunc(static_cast<double>(nStart) + x * ((dFinish - dStart) / nWidth));
}

TTicks TickInterval(double dFramesPerPixel, int nReferenceWidth)
{
    // With 40-pixel labels at 10 frames per pixel, 600 frames are needed. 10 ms is 441 frames, too
    // few, so 25 ms (1102.5 frames) is chosen.
    const double dNeeded = (nReferenceWidth + s_nLabelGap) * dFramesPerPixel;
    TTicks ticks;
    for (const std::int64_t nMs : s_vTickMilliseconds) {
        ticks = { nMs, static_cast<double>(nMs) * s_dFramesPerMillisecond };
        if (ticks.dFrames >= dNeeded)
            return ticks;
    }
    // A comparison with NaN is false: the bound ends the doubling for a display without width.
    while (!(ticks.dFrames >= dNeeded) && ticks.nMilliseconds < s_nLongestTick) {
        ticks.nMilliseconds *= 2;
        ticks.dFrames = static_cast<double>(ticks.nMilliseconds) * s_dFramesPerMillisecond;
    }
    return ticks;
}

std::int64_t ZoomStep(std::int64_t nViewFirst, std::int64_t nViewLast, int nWidth)
{
    // A width of 1 or less divides by 1.
    const std::int64_t nDivisor = std::max(nWidth - 1, 1);
    return std::max<std::int64_t>((nViewLast - nViewFirst) / nDivisor, 1);
}

TSpan ZoomIn(TSpan view, double dMinSpan)
{
    const double dSpan = std::max((view.dFinish - view.dStart) * 0.5, dMinSpan);
    return { view.dStart, view.dStart + dSpan };
}

TSpan ZoomOut(TSpan view, double dMin, double dMax)
{
    const double dSpan = std::min((view.dFinish - view.dStart) * 2.0, dMax - dMin);
    // For a bar of 0..100 and a view of 70..90, the span 40 would pass 100, so the view becomes
    // 60..100.
    if (view.dStart + dSpan > dMax)
        return { dMax - dSpan, dMax };
    return { view.dStart, view.dStart + dSpan };
}

TSpan ZoomToSelection(std::int64_t nSelFirst, std::int64_t nSelLast, double dMinSpan)
{
    const double dSpan = std::max(static_cast<double>(nSelLast - nSelFirst), dMinSpan);
    const auto dStart = static_cast<double>(nSelFirst);
    return { dStart, dStart + dSpan };
}

} // namespace TrackEditView
