#include "app/TTipDisplayer.h"
#include "engine/base/TAppRegistry.h"
#include "tests/app/DesktopOpenerLog.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/ModalDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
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

    // Closes the tips window once the loop turns inside it; counts the windows it closed.
    static void CloseTipsWhenShown(int &nShown)
    {
        QTimer::singleShot(0, [&nShown] {
            if (auto *pTips = qobject_cast<TTipDisplayer *>(QApplication::activeModalWidget())) {
                ++nShown;
                pTips->btnOK()->click();
            }
        });
    }

    // Runs the update timer's handler once and counts the tips windows it opened (each closed
    // with "Close"). The tip is offered from the loop's next turn, ahead of the closer.
    int TimerRunTips(TMainWindow &window)
    {
        int nShown = 0;
        window.UpdateTimerTimer();
        CloseTipsWhenShown(nShown);
        QCoreApplication::processEvents();
        return nShown;
    }

    static QAction *MenuItem(TMainWindow &window, const char *pszName)
    {
        return window.findChild<QAction *>(QString::fromLatin1(pszName));
    }

    DesktopOpenerLog m_opener;
    // A tip that opens before its closer is queued, or where none may open, fails the test.
    const ModalLimit<TTipDisplayer> m_tipLimit;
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

// A run that comes just as a modal window closes, while its loop is still ending, opens no tip
// in that loop; by the next turn the window that it closed may be closing too (as after an
// installed update), and then no tip opens at all.
TEST_F(TMainWindowHelpCommandsTest, NoTipOpensInTheLoopOfAModalWindowThatHasJustClosed)
{
    TMainWindow &window = Create();
    window.show();
    EXPECT_EQ(TimerRunTips(window), 0);
    QDialog dialog(&window);
    QTimer::singleShot(0, [&] {
        dialog.done(QDialog::Accepted);
        window.UpdateTimerTimer();
    });
    int nShown = 0;
    CloseTipsWhenShown(nShown);
    if (dialog.exec() == QDialog::Accepted)
        window.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(nShown, 0);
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
