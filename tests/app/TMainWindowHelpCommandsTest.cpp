#include "app/TTipDisplayer.h"
#include "engine/base/TAppRegistry.h"
#include "tests/app/DesktopOpenerLog.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/ModalDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QUrl>

namespace {

class TMainWindowHelpCommandsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        AddCard(L"Card A", { L"Microphone" });
    }

    // Runs the update timer's handler once and counts the tips windows it opened (each closed
    // with "Close").
    int TimerRunTips(TMainWindow &window)
    {
        int nShown = 0;
        QTimer::singleShot(0, [&] {
            if (auto *pTips = qobject_cast<TTipDisplayer *>(QApplication::activeModalWidget())) {
                ++nShown;
                pTips->btnOK()->click();
            }
        });
        window.UpdateTimerTimer();
        // Lets a pending check run when no window opened.
        QCoreApplication::processEvents();
        return nShown;
    }

    static QAction *MenuItem(TMainWindow &window, const char *pszName)
    {
        return window.findChild<QAction *>(QString::fromLatin1(pszName));
    }

    DesktopOpenerLog m_opener;
};

TEST_F(TMainWindowHelpCommandsTest, TheTipOpensOnceOnTheSecondTimerRun)
{
    TMainWindow &window = Create();
    EXPECT_EQ(TimerRunTips(window), 0);
    EXPECT_EQ(TimerRunTips(window), 1);
    EXPECT_EQ(TAppRegistry::GetStartUpTipIndex(), 2);
    EXPECT_EQ(TimerRunTips(window), 0);
    EXPECT_EQ(TimerRunTips(window), 0);
}

TEST_F(TMainWindowHelpCommandsTest, WithTipsSwitchedOffOnlyTheMenuItemOpensThem)
{
    TAppRegistry::SetShowStartUpTips(false);
    TMainWindow &window = Create();
    EXPECT_EQ(TimerRunTips(window), 0);
    EXPECT_EQ(TimerRunTips(window), 0);
    bool bShown = false;
    WhenModal<TTipDisplayer>([&](TTipDisplayer &dialog) {
        bShown = true;
        EXPECT_FALSE(dialog.ckbShowTips()->isChecked());
        dialog.btnOK()->click();
    });
    MenuItem(window, "menuShowTip")->trigger();
    EXPECT_TRUE(bShown);
    EXPECT_EQ(TAppRegistry::GetStartUpTipIndex(), 2);
}

TEST_F(TMainWindowHelpCommandsTest, MakersPagesOpenInTheDesktopsBrowser)
{
    TMainWindow &window = Create();
    MenuItem(window, "menuProblemReport")->trigger();
    MenuItem(window, "menuFerrovaleworksWebSite")->trigger();
    ASSERT_EQ(m_opener.vOpened.size(), 2U);
    EXPECT_EQ(m_opener.vOpened[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(m_opener.vOpened[1], QUrl(QStringLiteral("https://www.ferrovaleworks.example/")));
    EXPECT_NE(m_opener.vOpened[0], m_opener.vOpened[1]);
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
