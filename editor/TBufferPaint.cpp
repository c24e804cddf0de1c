/*
 * Keeps an off-screen RGB32 image the size of the control; each paint runs OnClear, the optional
 * fill with Color and OnPaint, then copies the image to the screen unless a handler stops it. A
 * resize keeps what was drawn.
 */
#include "editor/TBufferPaint.h"

#include <QCursor>
#include <QEnterEvent>
#include <QPainter>
#include <QResizeEvent>

#include <utility>

TBufferPaint::TBufferPaint(QWidget *pOwner)
    : QWidget(pOwner)
{
    // Paint covers the whole control, so the background is never erased: no flicker, and a
    // paint that stops leaves the screen as it was.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(100, 100);
    m_bitmap = QImage(size(), QImage::Format_RGB32);
    m_bitmap.fill(m_color);
}

void TBufferPaint::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TBufferPaint::SetAutoClear(bool bAutoClear)
{
    m_bAutoClear = bAutoClear;
    update();
}

void TBufferPaint::paintEvent(QPaintEvent *)
{
    bool bStop = false;
    if (OnClear)
        OnClear(*this, bStop);
    if (m_bAutoClear && !bStop)
        m_bitmap.fill(m_color);
    // Reset so that a stop from OnClear does not also skip the copy to the screen.
    bStop = false;
    if (OnPaint)
        OnPaint(*this, bStop);
    if (!bStop) {
        QPainter painter(this);
        painter.drawImage(0, 0, m_bitmap);
    }
}

void TBufferPaint::resizeEvent(QResizeEvent *pEvent)
{
    QWidget::resizeEvent(pEvent);
    if (m_bitmap.size() == size())
        return;
    // The old drawing stays at the top left and new area gets Color; growing 100x100 to 150x80
    // fills columns 100 to 149 and drops rows 80 to 99.
    QImage resized(size(), QImage::Format_RGB32);
    // A control with zero width or height gets a null image, which is neither filled nor drawn
    // into.
    if (!resized.isNull()) {
        resized.fill(m_color);
        if (!m_bitmap.isNull()) {
            QPainter painter(&resized);
            painter.drawImage(0, 0, m_bitmap);
        }
    }
    m_bitmap = std::move(resized);
    update();
}

void TBufferPaint::enterEvent(QEnterEvent *pEvent)
{
    ReportMouseCross(OnMouseEnter);
    QWidget::enterEvent(pEvent);
}

void TBufferPaint::leaveEvent(QEvent *pEvent)
{
    ReportMouseCross(OnMouseLeave);
    QWidget::leaveEvent(pEvent);
}

void TBufferPaint::ReportMouseCross(const MouseCrossEvent &event)
{
    if (!event)
        return;
    const QPoint position = mapFromGlobal(QCursor::pos());
    event(*this, Qt::NoModifier, position.x(), position.y());
    update();
}
