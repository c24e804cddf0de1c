// The view: digests, painting of the waveform, the ruler and the lane names, the lane switch.

#include "editor/TBufferPaint.h"
#include "editor/TTrackEditFrame.h"
#include "editor/TZoomler.h"
#include "editor/TrackEditPaths.h"
#include "editor/TrackEditView.h"
#include "editor/ZWaver.h"
#include "engine/base/FileStream.h"
#include "engine/base/UtilFuncsRanges.h"
#include "engine/base/UtilFuncsText.h"
#include "engine/tasks/TTaskDoerAutoLock.h"
#include "engine/wave/WaveFileUtils.h"

#include <QAction>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>

using TrackEditView::Trunc;

namespace {

// Background of all three displays.
const QColor s_backColour(0, 0, 0);
const QColor s_selectionColour(0, 0, 255);
const QColor s_waveColour(255, 255, 0);
const QColor s_selectedWaveColour(0, 255, 0);
const QColor s_cursorColour(166, 202, 240);
const QColor s_playColour(255, 0, 0);
const QColor s_textColour(255, 255, 0);
// The 16-bit full-scale value maps a sample to the full lane height.
constexpr double s_dFullScale = 32767.0;
// Only a file whose header has exactly this channel count, bit depth and rate counts as a track
// sound.
constexpr int s_nTrackChannels = 2;
constexpr int s_nTrackBits = 16;
constexpr std::uint32_t s_nTrackRate = 44100;

// One vertical stroke of a column and the links that keep a steep waveform continuous.
struct TLane
{
    // Y coordinate of the lane's zero line.
    int nCentre = 0;
    // Pixels per sample unit; half or quarter of the height divided by full scale.
    double dScale = 0.0;
    // False until the first column is drawn, so the first column gets no link.
    bool bHasPrevious = false;
    // Top and bottom of the previous column, in pixels above the centre.
    int nPreviousHi = 0;
    int nPreviousLo = 0;

    // Draws the column from max down to min, subtracting from the centre because y grows downward.
    // When the column lies wholly above or below the previous one, an extra line joins them. For
    // example, previous top 10 and now bottom 15 joins (x-1, c-10) to (x, c-15).
    void Draw(QPainter &painter, int x, std::int16_t nMax, std::int16_t nMin)
    {
        const int nHi = static_cast<int>(Trunc(nMax * dScale));
        const int nLo = static_cast<int>(Trunc(nMin * dScale));
        painter.drawLine(x, nCentre - nHi, x, nCentre - nLo);
        if (bHasPrevious) {
            if (nLo > nPreviousHi)
                painter.drawLine(x - 1, nCentre - nPreviousHi, x, nCentre - nLo);
            if (nHi < nPreviousLo)
                painter.drawLine(x - 1, nCentre - nPreviousLo, x, nCentre - nHi);
        }
        bHasPrevious = true;
        nPreviousHi = nHi;
        nPreviousLo = nLo;
    }
};

} // namespace

// Returns the header's frame count. It returns -1 for an empty path, a file that cannot be opened,
// a header that fails or throws while being read, or any format other than 44100 Hz, 2 channels
// and 16 bits.
std::int64_t TTrackEditFrame::SoundFileFrames(const QString &strPath)
{
    if (strPath.isEmpty())
        return -1;
    const std::unique_ptr<FileStream> pStream =
        FileStream::Open(TrackEditPaths::EncodedPath(strPath), FileStream::Mode::ReadOnly);
    if (!pStream)
        return -1;
    std::int64_t nDataOffset = 0;
    std::int64_t nFrames = 0;
    std::uint32_t nRate = 0;
    std::uint32_t nChannels = 0;
    std::uint32_t nBits = 0;
    try {
        if (!WaveFileUtils::ReadWavHeader(
                pStream.get(), nDataOffset, nFrames, nRate, nChannels, nBits))
            return -1;
    } catch (const std::exception &) {
        return -1;
    }
    if (nRate != s_nTrackRate || nChannels != s_nTrackChannels || nBits != s_nTrackBits)
        return -1;
    return nFrames;
}

// Unreadable or absent sounds count as 0 frames here, unlike the -1 of SoundFileFrames.
std::int64_t TTrackEditFrame::CurrentSoundFrames() const
{
    return std::max<std::int64_t>(SoundFileFrames(GetCurrentSoundFile()), 0);
}

std::uint32_t TTrackEditFrame::GetDisplayWidth() const
{
    // A negative widget width reads as 0.
    return static_cast<std::uint32_t>(std::max(m_pWavDisplay->width(), 0));
}

void TTrackEditFrame::SetZoomBarRange(double dMin, double dMax, double dStart, double dFinish)
{
    m_pZoomler->SetRange(dMin, dMax, dStart, dFinish);
}

void TTrackEditFrame::RepaintDisplays()
{
    m_pWavDisplay->update();
    m_pTimeScale->update();
    m_pChannelNames->update();
}

void TTrackEditFrame::GetDigests()
{
    // A view asked of a sound that is now shorter (after an Undo) keeps its span but ends at
    // the sound's last frame (0 in an empty one); -1 still means "to the end".
    const std::int64_t nFrames = SoundFileFrames(GetCurrentSoundFile());
    // When the sound is unreadable (-1), the positions are left as they are. For example, a view
    // of 1000..5000 on a sound now 3000 frames long keeps its span of 4000 but ends at 2999, so it
    // becomes 0..2999.
    if (nFrames >= 0 && m_nViewLast != -1) {
        const std::int64_t nSpan = std::max<std::int64_t>(m_nViewLast - m_nViewFirst, 0);
        if (m_nViewLast > nFrames - 1) {
            m_nViewLast = nFrames - 1;
            m_nViewFirst = std::max<std::int64_t>(m_nViewLast - nSpan, 0);
        }
        TrackEditPositions::TPositions pos = Positions();
        TrackEditPositions::ClampView(pos, nFrames);
        SetPositions(pos);
    }
    TTrackEditDocument::GetDigests();
    // With no file, the overview counts as finished at once.
    m_bOverviewDone = GetCurrentSoundFile().isEmpty();
    // A key pressed right after this command finds the actions already enabled.
    UpdateActions();
}

// Clamps the selection, then the cursor to 0..nFrames, so the cursor may sit one past the last
// frame, then the view.
void TTrackEditFrame::ClampPositionsToSound(std::int64_t nFrames)
{
    TrackEditPositions::TPositions pos = TrackEditChains::ClampedSelection(Positions(), nFrames);
    pos.nCursor = std::clamp<std::int64_t>(pos.nCursor, 0, std::max<std::int64_t>(nFrames, 0));
    TrackEditPositions::ClampView(pos, nFrames);
    SetPositions(pos);
}

// Ignores progress from any task other than the current digest task. The digest is copied under
// the engine lock, and the zoom bar and positions are changed after the lock is released.
void TTrackEditFrame::OnTaskProgress(WParam nTaskId)
{
    if (!m_pDigestTask || nTaskId != static_cast<WParam>(m_pDigestTask->GetId()))
        return;
    const int nWidth = m_pWavDisplay->width();
    bool bReset = false;
    std::int64_t nFirst = 0;
    std::int64_t nLast = 0;
    {
        // One wait for the engine's lock instead of one per call: the worker takes it again for
        // a whole slice between two of them.
        const std::atomic<TTaskDoer *> pDoer(m_pDigestDoer.get());
        const TTaskDoerAutoLock lock(pDoer);
        // Only the first progress after a reset takes the frame count and view range from the
        // task.
        if (m_bResetZoom) {
            bReset = true;
            m_nFrameCount = m_pDigestTask->GetFrameCount();
            nFirst = m_pDigestTask->GetFirstFrame();
            nLast = m_pDigestTask->GetLastFrame();
        }
        // Shrinks the digest before the copy when the sound has fewer frames than there are
        // columns.
        if (m_nFrameCount < static_cast<std::int64_t>(m_vDigest.size()))
            m_vDigest.resize(static_cast<std::size_t>(std::max<std::int64_t>(m_nFrameCount, 0)));
        m_pDigestTask->CopyDigest(m_vDigest);
        m_bOverviewDone = m_pDigestTask->IsDone();
    }
    if (bReset) {
        m_bResetZoom = false;
        m_nViewFirst = nFirst;
        m_nViewLast = nLast;
        // A refused request leaves no range: everything goes back inside the sound.
        ClampPositionsToSound(m_nFrameCount);
        // Fewer than 2 frames gets a fixed unit range with a minimum span of 1. Otherwise the
        // minimum span is lowered to 0 before SetRange and raised to the display width after it.
        if (m_nFrameCount < 2) {
            m_pZoomler->SetMinSpan(1.0);
            m_pZoomler->SetRange(0.0, 1.0, 0.0, 1.0);
        } else {
            m_pZoomler->SetMinSpan(0.0);
            m_pZoomler->SetRange(0.0, static_cast<double>(m_nFrameCount - 1),
                static_cast<double>(m_nViewFirst), static_cast<double>(m_nViewLast));
            m_pZoomler->SetMinSpan(std::max(nWidth, 1));
        }
        // The zoom step is derived from the new view range and the display width.
        m_pZoomler->SetStep(
            static_cast<double>(TrackEditView::ZoomStep(m_nViewFirst, m_nViewLast, nWidth)));
    }
    RepaintDisplays();
}

void TTrackEditFrame::ClampSelectionAndView()
{
    // Clamps the selection and view to the frame count currently known from the digest.
    TrackEditPositions::TPositions pos = Positions();
    TrackEditPositions::ClampSelectionAndView(pos, m_nFrameCount);
    SetPositions(pos);
}

// dXs is pixels per frame. For example, a view of 0..1000 on 500 pixels gives 0.5, so selection
// 200..400 fills pixels 100 to 201. Nothing beyond the background is drawn when the zoom range is
// empty or the bitmap is null.
void TTrackEditFrame::WavDisplayPaint(TBufferPaint &sender, bool &)
{
    QImage &bitmap = sender.Bitmap();
    bitmap.fill(s_backColour);
    const double dStart = m_pZoomler->Start();
    const double dFinish = m_pZoomler->Finish();
    if (dFinish <= dStart || bitmap.isNull())
        return;
    QPainter painter(&bitmap);
    const int nHeight = bitmap.height();
    const int nWidth = bitmap.width();
    const int nHalf = (nHeight - 1) / 2;
    const int nQuarter = (nHeight - 1) / 4;
    const double dXs = nWidth / (dFinish - dStart);
    const std::int64_t s = Trunc(dStart);
    const std::int64_t f = Trunc(dFinish);

    if (UtilFuncs::RangesOverlap(m_nSelFirst, m_nSelLast, s, f)) {
        const std::int64_t a = std::max<std::int64_t>(m_nSelFirst - s, 0);
        const std::int64_t b = std::min(f, m_nSelLast) - s;
        const auto nLeft = static_cast<int>(Trunc(static_cast<double>(a) * dXs));
        const auto nRight = static_cast<int>(Trunc(static_cast<double>(b) * dXs + 1.0));
        painter.fillRect(QRect(nLeft, 0, std::max(nRight - nLeft, 0), nHeight), s_selectionColour);
    }
    // A marker is drawn only when its frame lies inside the visible range.
    const auto drawLine = [&](double dFrame, const QColor &colour) {
        if (dStart <= dFrame && dFrame <= dFinish) {
            const auto x = static_cast<int>(Trunc((dFrame - dStart) * dXs));
            painter.setPen(colour);
            painter.drawLine(x, 0, x, nHeight - 1);
        }
    };
    drawLine(static_cast<double>(m_nCursor), s_cursorColour);
    // A pending seek position wins over the player's position.
    const std::int64_t nPlay = m_nSeekPos != -1 ? m_nSeekPos : GetWaver().GetWavePosition();
    drawLine(static_cast<double>(nPlay), s_playColour);

    // Combined mode uses one lane at mid-height with half the height as its scale. Split mode puts
    // left at a quarter and right at three quarters, each with a quarter as its scale. For
    // example, height 401 gives centres at 100 and 300.
    TLane left { m_bCombined ? nHalf : nQuarter, (m_bCombined ? nHalf : nQuarter) / s_dFullScale };
    TLane right { nHalf + nQuarter, nQuarter / s_dFullScale };
    // Draws one column per digest entry from x 0, capped at INT32_MAX.
    const int nColumns = static_cast<int>(std::min<std::size_t>(m_vDigest.size(), INT32_MAX));
    for (int x = 0; x < nColumns; ++x) {
        const TSoundDigest::SampleDigest &column = m_vDigest[static_cast<std::size_t>(x)];
        // A column is drawn in the selected colour when its frame range overlaps the selection.
        painter.setPen(
            UtilFuncs::RangesOverlap(column.m_nFirst, column.m_nLast, m_nSelFirst, m_nSelLast)
                ? s_selectedWaveColour
                : s_waveColour);
        if (m_bCombined) {
            // Combined mode draws the larger maximum and smaller minimum of the two channels.
            left.Draw(painter, x, std::max(column.m_nMaxLeft, column.m_nMaxRight),
                std::min(column.m_nMinLeft, column.m_nMinRight));
        } else {
            left.Draw(painter, x, column.m_nMaxLeft, column.m_nMinLeft);
            right.Draw(painter, x, column.m_nMaxRight, column.m_nMinRight);
        }
    }
}

void TTrackEditFrame::TimeScalePaint(TBufferPaint &sender, bool &)
{
    QImage &bitmap = sender.Bitmap();
    // The label width is measured once and kept in the static member for later paints.
    if (s_nTimeTextWidth == 0)
        s_nTimeTextWidth =
            QFontMetrics(sender.font()).horizontalAdvance(QStringLiteral("00:00:00"));
    bitmap.fill(s_backColour);
    if (m_nFrameCount < 1 || bitmap.isNull())
        return;
    const double dStart = m_pZoomler->Start();
    const double dFinish = m_pZoomler->Finish();
    const int nWidth = m_pWavDisplay->width();
    // A display without width has no pixels to put ticks on.
    if (nWidth <= 0 || dFinish <= dStart)
        return;
    QPainter painter(&bitmap);
    painter.setFont(sender.font());
    const int nHeight = bitmap.height();
    const double dFpp = (dFinish - dStart) / nWidth;
    // The tick spacing is chosen from the frames per pixel and the width of an hh:mm:ss label.
    const TrackEditView::TTicks ticks = TrackEditView::TickInterval(dFpp, s_nTimeTextWidth);

    const std::int64_t nPlay = m_nSeekPos != -1 ? m_nSeekPos : GetWaver().GetWavePosition();
    const auto dPlay = static_cast<double>(nPlay);
    if (dStart <= dPlay && dPlay <= dFinish) {
        const auto x = static_cast<int>(Trunc((dPlay - dStart) / dFpp));
        painter.setPen(s_playColour);
        painter.drawLine(x, 0, x, nHeight - 4);
        // A short crossbar 8 pixels above the bottom marks the play position.
        painter.drawLine(x - 3, nHeight - 8, x + 3, nHeight - 8);
    }
    painter.setPen(s_textColour);
    const QFontMetrics metrics(sender.font());
    // Starts at the multiple of the tick spacing at or below the view start and skips any tick
    // before the start.
    for (double t = static_cast<double>(Trunc(dStart / ticks.dFrames)) * ticks.dFrames;
         t <= dFinish; t += ticks.dFrames) {
        if (t < dStart)
            continue;
        const QString strLabel =
            UtilFuncs::MillisecondsToText(Trunc(t * 1000.0 / s_nTrackRate + 0.5));
        const auto x = static_cast<int>(Trunc((t - dStart) / dFpp));
        painter.drawLine(x, 0, x, 5);
        painter.drawText(
            x - metrics.horizontalAdvance(strLabel) / 2, 6 + metrics.ascent(), strLabel);
    }
}

// Draws nothing in combined mode. It uses the wave display's height so L and R sit on the lane
// centres that WavDisplayPaint uses.
void TTrackEditFrame::ChannelNamesPaint(TBufferPaint &sender, bool &)
{
    if (m_bCombined || sender.Bitmap().isNull())
        return;
    QImage &bitmap = sender.Bitmap();
    bitmap.fill(s_backColour);
    QPainter painter(&bitmap);
    painter.setFont(sender.font());
    painter.setPen(s_textColour);
    const int nHeight = m_pWavDisplay->height();
    const int nHalf = (nHeight - 1) / 2;
    const int nQuarter = (nHeight - 1) / 4;
    const QFontMetrics metrics(sender.font());
    const int nTextHalf = metrics.height() / 2;
    painter.drawText(1, nQuarter - nTextHalf + metrics.ascent(), QStringLiteral("L"));
    painter.drawText(1, nHalf + nQuarter - nTextHalf + metrics.ascent(), QStringLiteral("R"));
}

void TTrackEditFrame::actDisplayChannelsClick(QObject *pSender)
{
    // A checked action means split lanes. Combined mode hides the names column by giving it width
    // 0. Split mode widens it to the wider of L and R plus 2 pixels, and never narrows it.
    m_bCombined = !Action("actDisplayChannels")->isChecked();
    if (m_bCombined) {
        if (m_pChannelNames->width() > 0)
            m_pChannelNames->setFixedWidth(0);
    } else {
        const QFontMetrics metrics(m_pChannelNames->font());
        const int nWidth = std::max(metrics.horizontalAdvance(QStringLiteral("L")),
                               metrics.horizontalAdvance(QStringLiteral("R")))
            + 2;
        if (m_pChannelNames->width() < nWidth)
            m_pChannelNames->setFixedWidth(nWidth);
    }
    // Digests are reloaded only when a sender is given; otherwise the displays are just repainted.
    if (pSender)
        GetDigests();
    RepaintDisplays();
}

void TTrackEditFrame::WavPanelResize()
{
    // Before the first overview of a sound the zoom bar holds no view of it.
    if (m_nFrameCount > 1 && m_pZoomler->Finish() > m_pZoomler->Start()) {
        // The view is read back from the zoom bar's truncated ends before the digests are
        // requested for the new width.
        m_nViewFirst = Trunc(m_pZoomler->Start());
        m_nViewLast = Trunc(m_pZoomler->Finish());
    }
    if (!GetCurrentSoundFile().isEmpty())
        GetDigests();
}
