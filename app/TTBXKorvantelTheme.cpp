/*
 * Paints menus, toolbars, tool buttons, dock titles, progress bars and the status bar through a
 * Fusion base style, using a palette whose face, window, shadow, light and text colours are fixed.
 * The constructor builds that palette into m_colorCache from the application palette and installs
 * an application-wide event filter, which rebuilds it on each ApplicationPaletteChange. Each draw
 * override first checks whether the element is in its themed list. If it is, the override copies
 * the style option as its own type, puts m_colorCache into the copy and hands that to Fusion; any
 * other element passes through unchanged.
 */
#include "app/TTBXKorvantelTheme.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Channel-wise average of two colours, with alpha dropped; Blend(0xEAEAEA, 0x8A8A8A) gives (234 +
// 138) / 2 = 186 per channel, that is 0xBABABA.
QColor Blend(const QColor &first, const QColor &second)
{
    return QColor((first.red() + second.red()) / 2, (first.green() + second.green()) / 2,
        (first.blue() + second.blue()) / 2);
}

// Primitives drawn with the theme palette; any other primitive goes to Fusion untouched.
bool IsThemedPrimitive(QStyle::PrimitiveElement element)
{
    switch (element) {
    case QStyle::PE_PanelMenu:
    case QStyle::PE_FrameMenu:
    case QStyle::PE_PanelMenuBar:
    case QStyle::PE_PanelToolBar:
    case QStyle::PE_IndicatorToolBarHandle:
    case QStyle::PE_IndicatorToolBarSeparator:
    case QStyle::PE_PanelStatusBar:
    case QStyle::PE_FrameStatusBarItem:
    case QStyle::PE_FrameDockWidget:
    case QStyle::PE_PanelButtonTool:
    case QStyle::PE_FrameButtonTool:
        return true;
    default:
        return false;
    }
}

// Controls drawn with the theme palette, matching the option types DrawThemed knows.
bool IsThemedControl(QStyle::ControlElement element)
{
    switch (element) {
    case QStyle::CE_MenuItem:
    case QStyle::CE_MenuBarItem:
    case QStyle::CE_MenuBarEmptyArea:
    case QStyle::CE_MenuEmptyArea:
    case QStyle::CE_MenuScroller:
    case QStyle::CE_MenuTearoff:
    case QStyle::CE_ToolBar:
    case QStyle::CE_ToolButtonLabel:
    case QStyle::CE_ProgressBar:
    case QStyle::CE_ProgressBarGroove:
    case QStyle::CE_ProgressBarContents:
    case QStyle::CE_ProgressBarLabel:
    case QStyle::CE_DockWidgetTitle:
        return true;
    default:
        return false;
    }
}

// Draws with a copy of the option, of the option's own type, that holds the theme's colours.
template <class TOption, class TDraw>
bool DrawAs(const QStyleOption *pOption, const QPalette &colors, const TDraw &fnDraw)
{
    // A null result means the option is not of this type, so the caller goes on to the next one.
    const auto *pTyped = qstyleoption_cast<const TOption *>(pOption);
    if (!pTyped)
        return false;
    // Copying as the option's own type keeps its extra fields, such as a menu item's text or a
    // progress bar's value, which a plain QStyleOption copy would not carry.
    TOption themed = *pTyped;
    themed.palette = colors;
    fnDraw(&themed);
    return true;
}

template <class TDraw>
void DrawThemed(const QStyleOption *pOption, const QPalette &colors, const TDraw &fnDraw)
{
    // The first type the option casts to is used, in this order.
    if (DrawAs<QStyleOptionMenuItem>(pOption, colors, fnDraw)
        || DrawAs<QStyleOptionToolBar>(pOption, colors, fnDraw)
        || DrawAs<QStyleOptionToolButton>(pOption, colors, fnDraw)
        || DrawAs<QStyleOptionProgressBar>(pOption, colors, fnDraw)
        || DrawAs<QStyleOptionDockWidget>(pOption, colors, fnDraw)
        || DrawAs<QStyleOptionFrame>(pOption, colors, fnDraw))
        return;
    DrawAs<QStyleOption>(pOption, colors, fnDraw);
}

} // namespace

// QProxyStyle takes ownership of the Fusion style it wraps.
TTBXKorvantelTheme::TTBXKorvantelTheme()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("Korvantel"));
    SetupColorCache();
    // Without a QApplication no filter is installed, and the cache is then not rebuilt when the
    // palette changes.
    if (qApp)
        qApp->installEventFilter(this);
}

TTBXKorvantelTheme::~TTBXKorvantelTheme()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

// Roles not set here, such as Highlight and HighlightedText, stay as in the system palette. Mid
// and Midlight are blends of the constants, 0xBABABA and 0xF2F2F2.
QPalette TTBXKorvantelTheme::ThemePalette(const QPalette &system)
{
    QPalette palette = system;
    const QColor face(s_rgbButtonFace);
    const QColor shadow(s_rgbButtonShadow);
    const QColor light(s_rgbButtonHighlight);
    for (const QPalette::ColorGroup group :
        { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        palette.setColor(group, QPalette::Window, face);
        palette.setColor(group, QPalette::Button, face);
        palette.setColor(group, QPalette::Base, QColor(s_rgbWindow));
        palette.setColor(group, QPalette::Dark, shadow);
        palette.setColor(group, QPalette::Mid, Blend(face, shadow));
        palette.setColor(group, QPalette::Light, light);
        palette.setColor(group, QPalette::Midlight, Blend(face, light));
        palette.setColor(group, QPalette::Shadow, QColor(s_rgbWindowFrame));
        // The system's grey text marks disabled items.
        if (group == QPalette::Disabled)
            continue;
        palette.setColor(group, QPalette::WindowText, QColor(s_rgbText));
        palette.setColor(group, QPalette::ButtonText, QColor(s_rgbText));
        palette.setColor(group, QPalette::Text, QColor(s_rgbText));
    }
    return palette;
}

void TTBXKorvantelTheme::SetupColorCache()
{
    m_colorCache = ThemePalette(QGuiApplication::palette());
}

bool TTBXKorvantelTheme::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // Only the application's own palette change rebuilds the cache; every event still goes on to
    // the base filter.
    if (pWatched == qApp && pEvent->type() == QEvent::ApplicationPaletteChange)
        SetupColorCache();
    return QProxyStyle::eventFilter(pWatched, pEvent);
}

void TTBXKorvantelTheme::drawPrimitive(PrimitiveElement element, const QStyleOption *pOption,
    QPainter *pPainter, const QWidget *pWidget) const
{
    if (!pOption || !IsThemedPrimitive(element)) {
        QProxyStyle::drawPrimitive(element, pOption, pPainter, pWidget);
        return;
    }
    // The status bar gets a solid face-colour fill first, and Fusion then draws its panel over it.
    if (element == PE_PanelStatusBar)
        pPainter->fillRect(pOption->rect, m_colorCache.color(QPalette::Window));
    DrawThemed(pOption, m_colorCache, [&](const QStyleOption *pThemed) {
        QProxyStyle::drawPrimitive(element, pThemed, pPainter, pWidget);
    });
}

void TTBXKorvantelTheme::drawControl(ControlElement element, const QStyleOption *pOption,
    QPainter *pPainter, const QWidget *pWidget) const
{
    if (!pOption || !IsThemedControl(element)) {
        QProxyStyle::drawControl(element, pOption, pPainter, pWidget);
        return;
    }
    // Fusion leaves a toolbar's face to its owner's background.
    if (element == CE_ToolBar)
        pPainter->fillRect(pOption->rect, m_colorCache.color(QPalette::Window));
    DrawThemed(pOption, m_colorCache, [&](const QStyleOption *pThemed) {
        QProxyStyle::drawControl(element, pThemed, pPainter, pWidget);
    });
}

void TTBXKorvantelTheme::drawComplexControl(ComplexControl control,
    const QStyleOptionComplex *pOption, QPainter *pPainter, const QWidget *pWidget) const
{
    const auto *pToolButton = qstyleoption_cast<const QStyleOptionToolButton *>(pOption);
    // Only tool-button complex controls get the theme palette; combo boxes, scroll bars and all
    // other complex controls go to Fusion as they are.
    if (control != CC_ToolButton || !pToolButton) {
        QProxyStyle::drawComplexControl(control, pOption, pPainter, pWidget);
        return;
    }
    QStyleOptionToolButton themed = *pToolButton;
    themed.palette = m_colorCache;
    QProxyStyle::drawComplexControl(control, &themed, pPainter, pWidget);
}
