/*
 * Tests the startup splash: its version text, window flags and image size, that its timer closes
 * and frees it, and that a modal box opened during startup makes it close. The splash is freed by
 * deferred deletion, so the tests flush DeferredDelete events and check that a QPointer has become
 * null.
 */
#include "app/TSplashScreens.h"

#include "app/TApplication.h"
#include "app/THTMLStaticText.h"
#include "engine/base/AppIdentity.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/base/ZUtilFuncs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

namespace {

TEST(TSplashScreensTest, ShowsTheVersionOnTopWithoutBorder)
{
    InitAppIdentity();
    const QPointer<TSplashScreens> pSplash = new TSplashScreens;
    EXPECT_EQ(pSplash->staticVersion()->HTMLText(),
        QStringLiteral("<P align=\"center\">Version: 3.2.7<BR>Release Date: ")
            + ZUtilFuncs::DateToText(QDateTime(QDate(2005, 11, 3), QTime(0, 0)))
            + QStringLiteral("</P>"));
    EXPECT_TRUE(pSplash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(pSplash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(pSplash->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(pSplash->Image1()->pixmap().size(), QSize(395, 105));
    // This splash is never shown, so its timer never frees it and the test deletes it directly.
    delete pSplash.data();
}

TEST(TSplashScreensTest, ItsTimerClosesAndFreesIt)
{
    const QPointer<TSplashScreens> pSplash = new TSplashScreens;
    pSplash->show();
    EXPECT_TRUE(pSplash->Timer()->isActive());
    EXPECT_EQ(pSplash->Timer()->interval(), 2000);

    // Calling the timer slot directly stands in for the 2,000 ms timeout. The splash is only gone
    // once the posted deferred deletes are processed.
    pSplash->TimerTimer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pSplash.isNull());
}

// A box that opens while the program starts (the recorder's notification from the main
// window's construction, the box of an exception that ends it) is never covered: the splash
// closes. The main window appearing leaves it up.
TEST(TSplashScreensTest, ABoxThatOpensWhileItShowsIsNeverUnderIt)
{
    const std::pair<const char *, std::function<void()>> rows[] = {
        { "notification",
            [] {
                UtilFuncs::ShowNotification(nullptr,
                    QStringLiteral("Can't open WAVE In Device! -- 00000002"),
                    QStringLiteral("Notification"));
            } },
        { "exception box",
            [] {
                TApplication::ShowException(
                    std::make_exception_ptr(std::runtime_error("construction failed")));
            } },
    };
    for (const auto &[pszName, fnShowBox] : rows) {
        const QPointer<TSplashScreens> pSplash = new TSplashScreens;
        pSplash->show();
        QWidget mainWindow;
        mainWindow.show();
        // Showing another top-level window alone does not hide the splash.
        EXPECT_TRUE(pSplash->isVisible()) << pszName;

        bool bBoxSeen = false;
        bool bSplashShownWithBox = true;
        // A zero-delay single shot runs inside the box's modal loop. It records whether a modal
        // dialog is active and whether the splash is still visible, then ends the box with 1 so
        // fnShowBox can return.
        QTimer::singleShot(0, [&] {
            auto *pBox = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            bBoxSeen = pBox != nullptr;
            bSplashShownWithBox = pSplash && pSplash->isVisible();
            if (pBox)
                pBox->done(1);
        });
        fnShowBox();
        EXPECT_TRUE(bBoxSeen) << pszName;
        EXPECT_FALSE(bSplashShownWithBox) << pszName;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(pSplash.isNull()) << pszName;
        // The QPointer is null if the box made the splash free itself, and deleting a null pointer
        // does nothing.
        delete pSplash.data();
    }
}

} // namespace
