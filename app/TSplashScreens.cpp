/*
 * Shows a frameless, always-on-top start-up window centred on the primary screen, holding a boxed
 * white panel with the splash picture and an HTML line of version and release date. Two things
 * lead to close: a repeating 2,000 ms timer, and an application-wide event filter that watches for
 * a dialog being shown. Because WA_DeleteOnClose is set, that close also deletes the widget.
 * Whichever comes first therefore ends the splash, and the other never reaches it again.
 */
#include "app/TSplashScreens.h"

#include "engine/base/FormLook.h"
#include "app/THTMLStaticText.h"
#include "engine/base/TAppRegistry.h"
#include "engine/base/ZUtilFuncs.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int s_nCloseAfterMs = 2000;
// Size of the picture label; its width is also the wrap width of the version text, so the text
// stays as wide as the picture.
constexpr QSize s_pictureSize(395, 105);

} // namespace

TSplashScreens::TSplashScreens(QWidget *pOwner)
    : QWidget(pOwner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashScreens"));
    setWindowTitle(QStringLiteral("Korvantel CD Recorder"));
    // FormClose: a closed splash frees itself.
    setAttribute(Qt::WA_DeleteOnClose);
    FormLook::ApplyFormLook(this);
    // Both Window and Base are set so the panel and the HTML text area behind it are white.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);

    auto *pPanel = new QFrame(this);
    pPanel->setFrameShape(QFrame::Box);
    pPanel->setLineWidth(1);
    auto *pPanelLayout = new QVBoxLayout(pPanel);
    m_pImage1 = new QLabel(pPanel);
    m_pImage1->setObjectName(QStringLiteral("Image1"));
    m_pImage1->setFixedSize(s_pictureSize);
    m_pImage1->setPixmap(QPixmap(QStringLiteral(":/app/Splash.png")));
    pPanelLayout->addWidget(m_pImage1);
    m_pStaticVersion = new THTMLStaticText(pPanel);
    m_pStaticVersion->setObjectName(QStringLiteral("staticVersion"));
    m_pStaticVersion->SetTextWidth(s_pictureSize.width());
    // Version and date are escaped because they go into HTML, where a < or & would otherwise be
    // read as markup.
    m_pStaticVersion->SetHTMLText(QStringLiteral("<P align=\"center\">")
        + QStringLiteral("Version: ") + TAppRegistry::GetVersionText().toHtmlEscaped()
        + QStringLiteral("<BR>") + QStringLiteral("Release Date: ")
        + ZUtilFuncs::DateToText(TAppRegistry::GetReleaseDate()).toHtmlEscaped()
        + QStringLiteral("</P>"));
    pPanelLayout->addWidget(m_pStaticVersion);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    pLayout->addWidget(pPanel);
    // The size must be final before centring, because move places rect().center() on the screen's
    // centre.
    adjustSize();
    // With no primary screen the window stays where Qt puts it.
    if (const QScreen *pScreen = QGuiApplication::primaryScreen())
        move(pScreen->geometry().center() - rect().center());

    m_pTimer = new QTimer(this);
    m_pTimer->setObjectName(QStringLiteral("Timer"));
    // The timer repeats, but its first timeout closes and deletes the splash.
    m_pTimer->setInterval(s_nCloseAfterMs);
    connect(m_pTimer, &QTimer::timeout, this, &TSplashScreens::TimerTimer);
    m_pTimer->start();
    qApp->installEventFilter(this);
}

bool TSplashScreens::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // A box raised while the program starts (a device that cannot be opened, a failed start)
    // must be readable: the splash gives way to it.
    if (pEvent->type() == QEvent::Show && pWatched != this && isVisible()) {
        // Only top-level windows of type Qt::Dialog count; child widgets and other window types
        // shown meanwhile leave the splash open.
        const auto *pWidget = qobject_cast<const QWidget *>(pWatched);
        if (pWidget && pWidget->isWindow() && pWidget->windowType() == Qt::Dialog)
            close();
    }
    // The event always goes on to the base filter; the splash never consumes it.
    return QWidget::eventFilter(pWatched, pEvent);
}

void TSplashScreens::TimerTimer()
{
    close();
}
