#include "app/TSplashScreens.h"

#include "app/THTMLStaticText.h"
#include "engine/base/AppIdentity.h"
#include "engine/base/ZUtilFuncs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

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
    delete pSplash.data();
}

TEST(TSplashScreensTest, ItsTimerClosesAndFreesIt)
{
    const QPointer<TSplashScreens> pSplash = new TSplashScreens;
    pSplash->show();
    EXPECT_TRUE(pSplash->Timer()->isActive());
    EXPECT_EQ(pSplash->Timer()->interval(), 2000);

    pSplash->TimerTimer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pSplash.isNull());
}

} // namespace
