#pragma once

#include <QWidget>

// The editor's zoom bar: a horizontal range control over Min..Max whose thumb is the visible
// range Start..Finish (floating-point frames). The user drags the thumb (OnScrolling), drags one
// of its ends (OnZooming) or clicks beside it to page; OnChanged follows every such change once
// the mouse is released. Values set by the program report nothing. Every setter keeps
// Min <= Start, Start + MinSpan <= Finish <= Max (as far as Max - Min allows).
// User-interface thread only.
class TZoomler : public QWidget
{
    Q_OBJECT

public:
    explicit TZoomler(QWidget *pOwner = nullptr);

    [[nodiscard]] double Min() const { return m_dMin; }
    [[nodiscard]] double Max() const { return m_dMax; }
    [[nodiscard]] double Start() const { return m_dStart; }
    [[nodiscard]] double Finish() const { return m_dFinish; }
    [[nodiscard]] double MinSpan() const { return m_dMinSpan; }
    [[nodiscard]] double Step() const { return m_dStep; }

    // All four at once, clamped together.
    void SetRange(double dMin, double dMax, double dStart, double dFinish);
    // The visible range within the current limits.
    void SetView(double dStart, double dFinish);
    void SetMinSpan(double dMinSpan);
    void SetStep(double dStep);

    [[nodiscard]] QSize sizeHint() const override;

signals:
    void OnChanged(TZoomler *pSender);
    void OnScrolling(TZoomler *pSender);
    void OnZooming(TZoomler *pSender);

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *pEvent) override;

private:
    enum class TDrag
    {
        None,
        Thumb,
        StartEdge,
        FinishEdge,
    };

    void Clamp();
    [[nodiscard]] double SmallestSpan() const;
    [[nodiscard]] double ValueAt(double x) const;
    [[nodiscard]] double XOf(double dValue) const;

    double m_dMin = 0.0;
    double m_dMax = 1.0;
    double m_dStart = 0.0;
    double m_dFinish = 1.0;
    double m_dMinSpan = 1.0;
    double m_dStep = 1.0;
    TDrag m_drag = TDrag::None;
    double m_dGrabValue = 0.0; // the value under the mouse when the drag began
    double m_dGrabStart = 0.0;
    double m_dGrabFinish = 0.0;
    bool m_bChangedByMouse = false;
};
