/*
 * A horizontal bar that draws the view [Start, Finish] inside the range [Min, Max] as a thumb.
 * Every setter stores its values and then calls Clamp, which keeps the span between MinSpan and
 * the whole range and the view inside the range, then repaints. A press chooses between an edge,
 * the thumb or paging by comparing its pixel with the thumb's ends. Moves then resize or shift the
 * view, emitting OnZooming or OnScrolling, and the release emits OnChanged once if the mouse
 * changed anything. ValueAt and XOf convert between pixels and values across the widget's width.
 */
#include "editor/TZoomler.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Pixels either side of a thumb end within which a press grabs that end. Twice this is also the
// least painted thumb width.
constexpr int s_nEdgeGrip = 4;
const QColor s_trackColour(200, 200, 200);
const QColor s_thumbColour(120, 140, 180);

} // namespace

TZoomler::TZoomler(QWidget *pOwner)
    : QWidget(pOwner)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(16);
}

QSize TZoomler::sizeHint() const
{
    return { 200, 16 };
}

void TZoomler::SetRange(double dMin, double dMax, double dStart, double dFinish)
{
    m_dMin = dMin;
    // Raising Max to Min keeps the whole range from going negative.
    m_dMax = std::max(dMax, dMin);
    m_dStart = dStart;
    m_dFinish = dFinish;
    Clamp();
}

void TZoomler::SetView(double dStart, double dFinish)
{
    m_dStart = dStart;
    m_dFinish = dFinish;
    Clamp();
}

void TZoomler::SetMinSpan(double dMinSpan)
{
    m_dMinSpan = std::max(dMinSpan, 0.0);
    Clamp();
}

void TZoomler::SetStep(double dStep)
{
    m_dStep = std::max(dStep, 1.0);
}

double TZoomler::SmallestSpan() const
{
    // A sound shorter than the display is narrower than MinSpan: the whole bar is the least.
    return std::min(m_dMinSpan, m_dMax - m_dMin);
}

void TZoomler::Clamp()
{
    const double dWhole = m_dMax - m_dMin;
    // Example: Min 0, Max 1000, MinSpan 50 and a view of 990..995 gives a span of 50, a start
    // clamped to 950 and a finish of 1000. A MinSpan wider than the range yields the whole range.
    const double dSpan = std::min(std::max(m_dFinish - m_dStart, m_dMinSpan), dWhole);
    m_dStart = std::clamp(m_dStart, m_dMin, m_dMax - dSpan);
    m_dFinish = m_dStart + dSpan;
    update();
}

double TZoomler::ValueAt(double x) const
{
    // Width is at least 1, so a zero-width widget cannot cause a division by zero.
    const int nWidth = std::max(width(), 1);
    return m_dMin + x * (m_dMax - m_dMin) / nWidth;
}

double TZoomler::XOf(double dValue) const
{
    const double dWhole = m_dMax - m_dMin;
    if (dWhole <= 0.0)
        return 0.0;
    return (dValue - m_dMin) * width() / dWhole;
}

void TZoomler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), s_trackColour);
    const double dLeft = XOf(m_dStart);
    // A narrow view is still drawn at least 8 pixels wide.
    const double dRight = std::max(XOf(m_dFinish), dLeft + 2.0 * s_nEdgeGrip);
    painter.fillRect(QRectF(dLeft, 1.0, dRight - dLeft, height() - 2.0), s_thumbColour);
}

void TZoomler::mousePressEvent(QMouseEvent *pEvent)
{
    const double x = pEvent->position().x();
    const double dLeft = XOf(m_dStart);
    const double dRight = XOf(m_dFinish);
    m_dGrabValue = ValueAt(x);
    m_dGrabStart = m_dStart;
    m_dGrabFinish = m_dFinish;
    // The start end is taken only away from the finish end's grip. On a thin thumb, the finish end
    // therefore wins.
    if (std::abs(x - dLeft) <= s_nEdgeGrip && x < dRight - s_nEdgeGrip)
        m_drag = TDrag::StartEdge;
    else if (std::abs(x - dRight) <= s_nEdgeGrip)
        m_drag = TDrag::FinishEdge;
    else if (x > dLeft && x < dRight)
        m_drag = TDrag::Thumb;
    else {
        // A click beside the thumb pages towards it by one span.
        const double dSpan = m_dFinish - m_dStart;
        // Example: a view of 100..200 clicked left of the thumb becomes 0..100, and SetView clamps
        // it at Min.
        const double dShift = x < dLeft ? -dSpan : dSpan;
        SetView(m_dStart + dShift, m_dFinish + dShift);
        m_bChangedByMouse = true;
        emit OnScrolling(this);
    }
}

void TZoomler::mouseMoveEvent(QMouseEvent *pEvent)
{
    if (m_drag == TDrag::None)
        return;
    // The delta is measured from the press and applied to the bounds saved there, so rounding does
    // not build up across moves.
    const double dDelta = ValueAt(pEvent->position().x()) - m_dGrabValue;
    m_bChangedByMouse = true;
    if (m_drag == TDrag::Thumb) {
        SetView(m_dGrabStart + dDelta, m_dGrabFinish + dDelta);
        emit OnScrolling(this);
        return;
    }
    if (m_drag == TDrag::StartEdge) {
        // Rounding must not let a bound cross the other.
        const double dHighest = std::max(m_dFinish - SmallestSpan(), m_dMin);
        const double dStart = std::clamp(m_dGrabStart + dDelta, m_dMin, dHighest);
        SetView(dStart, m_dFinish);
    } else {
        const double dLowest = std::min(m_dStart + SmallestSpan(), m_dMax);
        const double dFinish = std::clamp(m_dGrabFinish + dDelta, dLowest, m_dMax);
        SetView(m_dStart, dFinish);
    }
    emit OnZooming(this);
}

void TZoomler::mouseReleaseEvent(QMouseEvent *)
{
    m_drag = TDrag::None;
    // OnChanged fires at most once per press, and only when the mouse moved the view.
    if (std::exchange(m_bChangedByMouse, false))
        emit OnChanged(this);
}

void TZoomler::mouseDoubleClickEvent(QMouseEvent *pEvent)
{
    // A double click means nothing here; the second press acts as a press.
    mousePressEvent(pEvent);
}
