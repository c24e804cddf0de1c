// The level scope over the recorder's buffers and the automatic level reduction.

#include "editor/TBufferPaint.h"
#include "app/TMainWindow.h"
#include "app/TWaverInAutoBuffer.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

namespace {

// The full scale of a signed 16-bit sample, 32767 and -32768, bounds every threshold and scope
// value.
constexpr int s_nSampleMax = std::numeric_limits<std::int16_t>::max();
constexpr int s_nSampleMin = std::numeric_limits<std::int16_t>::min();
// The most that one pass of ComputeScope lowers the input level slider by.
constexpr int s_nMaxLevelStep = 10;

// A level target far outside 1..100 must not wrap round into a low threshold.
std::int16_t TargetThreshold(int nTargetPercent, int nFullScale)
{
    // The product is widened to 64 bits before the multiply, and the division truncates toward
    // zero, so 90 percent gives 29490 against 32767 and -29491 against -32768.
    const std::int64_t nThreshold = std::int64_t(nTargetPercent) * nFullScale / 100;
    return static_cast<std::int16_t>(
        std::clamp<std::int64_t>(nThreshold, s_nSampleMin, s_nSampleMax));
}

// memcpy reads the two bytes whatever the alignment of the pointer into the buffer, in the
// machine's byte order.
std::int16_t SampleAt(const std::uint8_t *pBytes)
{
    std::int16_t nSample = 0;
    std::memcpy(&nSample, pBytes, sizeof(nSample));
    return nSample;
}

// Hands the left button's presses and releases on the level bar to the window.
class LevelMouseFilter : public QObject
{
public:
    LevelMouseFilter(QObject *pOwner, std::function<void(Qt::MouseButton)> fnDown,
        std::function<void(Qt::MouseButton)> fnUp)
        : QObject(pOwner)
        , m_fnDown(std::move(fnDown))
        , m_fnUp(std::move(fnUp))
    { }

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::MouseButtonPress)
            m_fnDown(static_cast<QMouseEvent *>(pEvent)->button());
        else if (pEvent->type() == QEvent::MouseButtonRelease)
            m_fnUp(static_cast<QMouseEvent *>(pEvent)->button());
        // The events are only watched: the base result lets the slider still handle every press
        // and release.
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    std::function<void(Qt::MouseButton)> m_fnDown;
    std::function<void(Qt::MouseButton)> m_fnUp;
};

} // namespace

void TMainWindow::InstallScope()
{
    m_pScope->OnPaint = [this](TBufferPaint &sender, bool &bStop) { ScopePaint(sender, bStop); };
    // The filter is parented to the slider and goes with it; the held flag it drives pauses the
    // automatic reduction in ComputeScope.
    m_pInputLevel->installEventFilter(new LevelMouseFilter(
        m_pInputLevel, [this](Qt::MouseButton button) { InputLevelMouseDown(button); },
        [this](Qt::MouseButton button) { InputLevelMouseUp(button); }));
}

void TMainWindow::ComputeScope(const TWaverInAutoBuffer &buffer)
{
    const std::int16_t nUpper = TargetThreshold(m_nTargetPercent, s_nSampleMax);
    const std::int16_t nLower = TargetThreshold(m_nTargetPercent, s_nSampleMin);

    // Four bytes make a frame, a left then a right 16-bit sample; a trailing partial frame is
    // ignored.
    const auto nFrames = static_cast<std::int64_t>(buffer.Size() / 4);
    const int nWidth = m_pScope->width();
    std::int64_t nColumns = nFrames;
    double dScale = 1.0;
    // With more frames than pixels, several frames share a column: 1024 frames on a 256-pixel
    // scope give dScale 0.25, so frames 0 to 3 fill column 0. Otherwise each frame has its own
    // column.
    if (nFrames > 0 && nWidth < nFrames) {
        nColumns = nWidth;
        dScale = static_cast<double>(nWidth) / static_cast<double>(nFrames);
    }
    // A zero-frame buffer empties the vectors, which ScopePaint draws as a flat line.
    if (static_cast<std::int64_t>(m_vScopeMax.size()) != nColumns) {
        m_vScopeMax.resize(static_cast<std::size_t>(nColumns));
        m_vScopeMin.resize(static_cast<std::size_t>(nColumns));
    }

    // While the left button holds the slider, levels are still drawn but nothing is counted toward
    // lowering it.
    const bool bAutomatic = m_pCkbAutoSetLevel->isChecked() && !m_bLevelHeld;
    // About one pixel of the scope's height in sample units.
    const int nPull = std::min(65535 / std::max(m_pScope->height(), 1), s_nSampleMax);
    int nPreviousMax = s_nSampleMax;
    int nPreviousMin = s_nSampleMin;
    int nCount = 0;
    std::int64_t nLastColumn = -1;
    int nMax = 0;
    int nMin = 0;
    const std::uint8_t *pFrame = buffer.Data();
    for (std::int64_t j = 0; j < nFrames; ++j, pFrame += 4) {
        const int nLeft = SampleAt(pFrame);
        const int nRight = SampleAt(pFrame + 2);
        const auto nColumn = static_cast<std::int64_t>(std::trunc(static_cast<double>(j) * dScale));
        if (nColumn != nLastColumn) {
            nMax = std::max(nLeft, nRight);
            nMin = std::min(nLeft, nRight);
            nLastColumn = nColumn;
        } else {
            nMax = std::max({ nMax, nLeft, nRight });
            nMin = std::min({ nMin, nLeft, nRight });
        }
        // A column is finished on its last frame, the one whose successor maps to another column;
        // only then is it stored and counted, so nCount counts columns, not frames.
        if (static_cast<std::int64_t>(std::trunc(static_cast<double>(j + 1) * dScale)) == nColumn)
            continue;
        // A column wholly below or above its left neighbour reaches to within one pixel of it,
        // so the trace has no gaps.
        if (j != 0) {
            if (nMax < nPreviousMin - nPull)
                nMax = nPreviousMin - nPull;
            else if (nMin > nPreviousMax + nPull)
                nMin = nPreviousMax + nPull;
        }
        if (nColumn < nColumns) {
            m_vScopeMax[static_cast<std::size_t>(nColumn)] = static_cast<std::int16_t>(nMax);
            m_vScopeMin[static_cast<std::size_t>(nColumn)] = static_cast<std::int16_t>(nMin);
        }
        nPreviousMax = nMax;
        nPreviousMin = nMin;
        if (bAutomatic && (nMax >= nUpper || nMin <= nLower))
            ++nCount;
    }

    if (nCount > 0 && nColumns > 0) {
        // Half the percentage of columns at the target, rounded.
        const auto fHalfPercent =
            static_cast<float>(std::floor(nCount * 5.0 / static_cast<double>(nColumns) * 10 + 0.5));
        // For example, 64 of 256 columns at the target give fHalfPercent 13, and a slider at 60
        // steps by trunc(60 × 13.5 × 0.01) = 8 to 52; any step is held between 1 and 10.
        const int nPosition = m_pInputLevel->value();
        int nStep = static_cast<int>(std::trunc(nPosition * (fHalfPercent + 0.5f) * 0.01));
        nStep = std::max(std::min(nStep, s_nMaxLevelStep), 1);
        // When the step would take the slider to zero or below, the position is halved instead: at
        // 1 with step 1 it goes to 0, and at 0 it stays.
        if (nPosition > nStep)
            m_pInputLevel->setValue(nPosition - nStep);
        else if (nPosition > 0)
            m_pInputLevel->setValue(nPosition / 2);
    }
}

void TMainWindow::ScopePaint(TBufferPaint &sender, bool &bStop)
{
    bStop = false;
    QImage &bitmap = sender.Bitmap();
    if (bitmap.isNull())
        return;
    const int nWidth = sender.width();
    const int nHalf = sender.height() / 2;
    // The red lines sit at the target share of the half height: height 100 and 90 percent give
    // nTarget 45, with lines at 5 and 95. The clamp keeps an outsized percent from overflowing the
    // y sums.
    const auto nTarget =
        static_cast<int>(std::clamp<std::int64_t>(std::int64_t(nHalf) * m_nTargetPercent / 100,
            std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));

    QPainter painter(&bitmap);
    painter.fillRect(bitmap.rect(), Qt::black);
    if (m_pCkbAutoSetLevel->isChecked()) {
        painter.setPen(QPen(Qt::red, 1));
        painter.drawLine(0, nHalf - nTarget, nWidth, nHalf - nTarget);
        painter.drawLine(0, nHalf + nTarget, nWidth, nHalf + nTarget);
    }
    painter.setPen(QPen(Qt::yellow, 1));
    // Maps a sample to pixels from the middle: with nHalf 50, 16384 becomes 25 and is drawn at y
    // 25, above the centre.
    const double dScale = nHalf * (1.0 / 32767);
    // With no columns yet, or after an empty buffer, a flat midline is drawn instead.
    if (m_vScopeMax.empty()) {
        painter.drawLine(0, nHalf, nWidth - 1, nHalf);
        return;
    }
    for (std::size_t i = 0; i < m_vScopeMax.size(); ++i) {
        const auto nTop = static_cast<int>(std::trunc(m_vScopeMax[i] * dScale));
        const auto nBottom = static_cast<int>(std::trunc(m_vScopeMin[i] * dScale));
        const auto x = static_cast<int>(i);
        painter.drawLine(x, nHalf - nTop, x, nHalf - nBottom);
    }
}

// Only the left button holds the level; other buttons leave the flag as it is.
void TMainWindow::InputLevelMouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        m_bLevelHeld = true;
}

void TMainWindow::InputLevelMouseUp(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        m_bLevelHeld = false;
}
