#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

// A control whose owner draws into an off-screen image (Bitmap) in OnPaint; the image then
// reaches the screen in one step, so fast-changing drawings do not flicker. Bitmap is always
// exactly as large as the control. The owner asks for a repaint with update().
// Mouse buttons, moves and keys reach the owner through the widget's usual events (an event
// filter). User-interface thread only.
class TBufferPaint : public QWidget
{
    Q_OBJECT

public:
    // Setting the stop flag skips the step that follows the event: the automatic clear after
    // OnClear, the copy to the screen after OnPaint.
    using PaintEvent = std::function<void(TBufferPaint &sender, bool &bStop)>;
    // The shift state is always empty; x and y are the cursor's position in client coordinates.
    using MouseCrossEvent =
        std::function<void(TBufferPaint &sender, Qt::KeyboardModifiers shift, int x, int y)>;

    explicit TBufferPaint(QWidget *pOwner = nullptr);

    [[nodiscard]] QImage &Bitmap() { return m_bitmap; }
    [[nodiscard]] const QImage &Bitmap() const { return m_bitmap; }

    // Clears Bitmap when AutoClear is on, and fills what a resize adds to it.
    [[nodiscard]] QColor Color() const { return m_color; }
    void SetColor(const QColor &color);

    // Clear Bitmap with Color before every OnPaint.
    [[nodiscard]] bool AutoClear() const { return m_bAutoClear; }
    void SetAutoClear(bool bAutoClear);

    PaintEvent OnClear;
    PaintEvent OnPaint;
    MouseCrossEvent OnMouseEnter;
    MouseCrossEvent OnMouseLeave;

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void enterEvent(QEnterEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;

private:
    void ReportMouseCross(const MouseCrossEvent &event);

    QImage m_bitmap;
    QColor m_color = Qt::black;
    bool m_bAutoClear = false;
};
