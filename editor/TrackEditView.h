#pragma once

#include <cstdint>

// The waveform view's arithmetic: pixels and frames, the ruler's tick interval, the zoom
// commands' new spans and the zoom bar's scroll step. Start and Finish are the zoom bar's
// values in frames, W the display's width in pixels.
namespace TrackEditView {

// Truncation towards zero, as every frame and pixel computation of the editor uses it.
[[nodiscard]] constexpr std::int64_t Trunc(double d)
{
    return static_cast<std::int64_t>(d);
}

// The frame under pixel x; a display without width shows trunc(Start) everywhere.
[[nodiscard]] std::int64_t FrameAtPixel(double dStart, double dFinish, int nWidth, int x);

// The interval of the ruler's ticks for dFramesPerPixel, so that labels of nReferenceWidth
// pixels stay 20 pixels apart. The search ends even for a display without width.
struct TTicks
{
    std::int64_t nMilliseconds = 0;
    double dFrames = 0.0;
};
[[nodiscard]] TTicks TickInterval(double dFramesPerPixel, int nReferenceWidth);

// The zoom bar's scroll step: the frames one pixel shows, at least 1.
[[nodiscard]] std::int64_t ZoomStep(std::int64_t nViewFirst, std::int64_t nViewLast, int nWidth);

struct TSpan
{
    double dStart = 0.0;
    double dFinish = 0.0;

    friend bool operator==(const TSpan &, const TSpan &) = default;
};

// Halves the view towards its left end, down to dMinSpan.
[[nodiscard]] TSpan ZoomIn(TSpan view, double dMinSpan);
// Doubles the view, up to the whole bar; near the end the view keeps its end at dMax.
[[nodiscard]] TSpan ZoomOut(TSpan view, double dMin, double dMax);
// The selection, at least dMinSpan wide.
[[nodiscard]] TSpan ZoomToSelection(std::int64_t nSelFirst, std::int64_t nSelLast, double dMinSpan);

} // namespace TrackEditView
