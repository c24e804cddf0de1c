#pragma once

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

// The program's look for menus, menu bars, toolbars and their buttons, dock panels, progress
// bars and the status bar: Fusion in every step, but with fixed light grey colours in place of
// the system's face, window, shadow, light and text colours, so the program keeps its look
// whatever colours the desktop uses. The system's highlight, highlighted-text and disabled-text
// colours still apply; the colour cache takes them again whenever the application palette
// changes. Other controls are drawn by Fusion unchanged. User-interface thread only.
class TTBXKorvantelTheme : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr QRgb s_rgbButtonFace = 0xEAEAEA;
    static constexpr QRgb s_rgbWindow = 0xFFFFFF;
    static constexpr QRgb s_rgbButtonShadow = 0x8A8A8A;
    static constexpr QRgb s_rgbButtonHighlight = 0xFAFAFA;
    static constexpr QRgb s_rgbText = 0x000000;
    static constexpr QRgb s_rgbWindowFrame = 0x000000;

    TTBXKorvantelTheme();
    ~TTBXKorvantelTheme() override;

    // The theme's colours over a system palette.
    [[nodiscard]] static QPalette ThemePalette(const QPalette &system);

    // The colours the theme paints with: ThemePalette of the application palette.
    [[nodiscard]] const QPalette &ColorCache() const { return m_colorCache; }
    void SetupColorCache();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *pOption, QPainter *pPainter,
        const QWidget *pWidget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *pOption, QPainter *pPainter,
        const QWidget *pWidget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *pOption,
        QPainter *pPainter, const QWidget *pWidget = nullptr) const override;

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    QPalette m_colorCache;
};
