/*
 * Checks two Tools menu commands of the main window. The burn-log item's check mark follows
 * TAppRegistry each time the menu pops up, and triggering the item flips that setting. The capture
 * layout action paints two panels white and hides the input group, and a second trigger restores
 * them.
 */
#include "engine/base/TAppRegistry.h"
#include "tests/app/MainWindowFixture.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>

namespace {

class TMainWindowToolCommandsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MakeDocuments();
        AddCard(L"Card A", { L"Microphone" });
    }
};

TEST_F(TMainWindowToolCommandsTest, ToolsMenuShowsAndTogglesTheBurnLogSwitch)
{
    TMainWindow &window = Create();
    QAction *pItem = window.menuCreateBurnLog();
    EXPECT_FALSE(pItem->isVisible());
    // The switch is held by TAppRegistry, not by the window, so the test sets it to false again at
    // the end.
    TAppRegistry::SetBurnLogEnabled(true);
    // Popping the menu up is what refreshes the item's check mark from the registry.
    window.menuTools()->popup(QPoint());
    EXPECT_TRUE(pItem->isChecked());
    window.menuTools()->close();

    pItem->trigger();
    EXPECT_FALSE(TAppRegistry::IsBurnLogEnabled());
    window.menuTools()->popup(QPoint());
    EXPECT_FALSE(pItem->isChecked());
    window.menuTools()->close();

    pItem->trigger();
    EXPECT_TRUE(TAppRegistry::IsBurnLogEnabled());
    TAppRegistry::SetBurnLogEnabled(false);
}

TEST_F(TMainWindowToolCommandsTest, CaptureLayoutHidesTheInputGroupOnWhiteAndComesBack)
{
    TMainWindow &window = Create();
    window.show();
    QAction *pAction = window.findChild<QAction *>(QStringLiteral("actPrepForMenuCapture"));
    ASSERT_NE(pAction, nullptr);
    EXPECT_EQ(pAction->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_P));
    const auto colours = [&window] {
        return std::make_pair(window.Panel1()->palette().color(QPalette::Window),
            window.Panel5()->palette().color(QPalette::Window));
    };

    pAction->trigger();
    EXPECT_EQ(colours(), std::make_pair(QColor(Qt::white), QColor(Qt::white)));
    EXPECT_FALSE(window.glGroupBox1()->isVisible());

    pAction->trigger();
    // 234, 234, 234 is the panels' usual grey, which the second trigger restores along with the
    // group box.
    EXPECT_EQ(colours(), std::make_pair(QColor(234, 234, 234), QColor(234, 234, 234)));
    EXPECT_TRUE(window.glGroupBox1()->isVisible());
}

} // namespace
