/*
 * Exercises the main window's menu commands: menu layout, Options, About, Exit, What's This and
 * Help Contents. Modal dialogs are answered by a handler registered with WhenModal before the
 * command runs. Message boxes are collected by the fixture in m_vBoxes rather than shown. SetUp
 * gives each test a documents folder and one card with a microphone line, so every window starts
 * from default settings.
 */
#include "app/TAboutBoxForm.h"
#include "app/TOptionsDlg.h"
#include "engine/base/TAppRegistry.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/ModalDriver.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QWhatsThis>

namespace {

class TMainWindowCommandsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_strDocuments = MakeDocuments();
        AddCard(L"Card A", { L"Microphone" });
    }

    // Runs the options with the folder text typed in and the given button pressed.
    void RunOptions(TMainWindow &window, const QString &strFolder, int nTarget, int nUndo, bool bOk)
    {
        // The handler must be registered before menuOptionsClick, since that call returns only
        // after the dialog closes; values are captured by copy for it.
        WhenModal<TOptionsDlg>([=](TOptionsDlg &dialog) {
            dialog.DirectoryEdit()->setText(strFolder);
            dialog.spinTargetPercent()->setValue(nTarget);
            dialog.spinUndoLimit()->setValue(nUndo);
            (bOk ? dialog.OK() : dialog.Cancel())->click();
        });
        window.menuOptionsClick();
    }

    QString m_strDocuments;
};

TEST_F(TMainWindowCommandsTest, MenusHoldTheirItemsInOrder)
{
    TMainWindow &window = Create();
    const QList<QAction *> vMenus = window.TBXToolbar()->actions();
    ASSERT_EQ(vMenus.size(), 3);
    EXPECT_EQ(vMenus[0]->text(), QStringLiteral("File"));
    EXPECT_EQ(vMenus[1]->text(), QStringLiteral("Tools"));
    EXPECT_EQ(vMenus[2]->text(), QStringLiteral("Help"));
    QStringList vTools;
    QStringList vHelp;
    for (const QAction *pItem : vMenus[1]->menu()->actions())
        vTools << pItem->text() + (pItem->isVisible() ? QString() : QStringLiteral(" (hidden)"));
    for (const QAction *pItem : vMenus[2]->menu()->actions())
        vHelp << pItem->text();
    EXPECT_EQ(vTools,
        QStringList({ QStringLiteral("Track Editor"), QStringLiteral("Options..."),
            QStringLiteral("Repair Wav File Header..."),
            QStringLiteral("Create CD Burn Log (hidden)") }));
    EXPECT_EQ(vHelp,
        QStringList({ QStringLiteral("Help Contents..."), QStringLiteral("Show Korvantel Tips..."),
            QStringLiteral("What's This?"), QStringLiteral("Check for Updates..."),
            QStringLiteral("Problem Report or Feature Request..."),
            QStringLiteral("Ferrovaleworks Software Website..."), QStringLiteral("About...") }));
}

TEST_F(TMainWindowCommandsTest, OptionsOkAppliesTheValuesAndMakesTheFolder)
{
    TMainWindow &window = Create();
    const QString strNewDir = QDir(Home()).filePath(QStringLiteral("NewTracks"));
    WhenModal<TOptionsDlg>([&](TOptionsDlg &dialog) {
        // The dialog shows what the window gave it.
        EXPECT_EQ(dialog.DirectoryEdit()->text(), window.TrackDir());
        // 90 and 10 are the starting target percent and undo limit before any change.
        EXPECT_EQ(dialog.spinTargetPercent()->value(), 90);
        EXPECT_EQ(dialog.spinUndoLimit()->value(), 10);
        dialog.DirectoryEdit()->setText(strNewDir);
        dialog.spinTargetPercent()->setValue(75);
        dialog.spinUndoLimit()->setValue(20);
        dialog.OK()->click();
    });
    window.menuOptionsClick();

    EXPECT_EQ(window.TrackDir(), strNewDir);
    // OK creates the new folder when it does not exist yet.
    EXPECT_TRUE(QFileInfo(strNewDir).isDir());
    EXPECT_EQ(window.TargetPercent(), 75);
    // The undo limit is read back from the application registry rather than from the window, so OK
    // must store it there.
    EXPECT_EQ(TAppRegistry::GetTrackEditUndoLimit(), 20);
    EXPECT_EQ(window.StatusBarText()->text(), QStringLiteral("Track Directory: ") + strNewDir);
}

TEST_F(TMainWindowCommandsTest, OptionsCancelChangesNothing)
{
    TMainWindow &window = Create();
    const QString strOldDir = window.TrackDir();
    const QString strNewDir = QDir(Home()).filePath(QStringLiteral("NewTracks"));
    // Cancel leaves the typed folder uncreated and the registry undo limit at its starting 10.
    RunOptions(window, strNewDir, 20, 3, false);
    EXPECT_EQ(window.TrackDir(), strOldDir);
    EXPECT_FALSE(QFileInfo(strNewDir).exists());
    EXPECT_EQ(window.TargetPercent(), 90);
    EXPECT_EQ(TAppRegistry::GetTrackEditUndoLimit(), 10);
}

TEST_F(TMainWindowCommandsTest, AnEmptyTrackFolderKeepsTheFolder)
{
    TMainWindow &window = Create();
    const QString strOldDir = window.TrackDir();
    // An empty folder entry keeps the old folder while the other values, here 60 %, are still
    // applied.
    RunOptions(window, QString(), 60, 5, true);
    EXPECT_EQ(window.TrackDir(), strOldDir);
    EXPECT_EQ(window.TargetPercent(), 60);
}

TEST_F(TMainWindowCommandsTest, ARelativeTrackFolderLiesInTheDocumentsFolder)
{
    TMainWindow &window = Create();
    // A relative "Takes" is resolved against the documents folder and created there; "." below
    // resolves to the documents folder itself.
    RunOptions(window, QStringLiteral("Takes"), 90, 10, true);
    const QString strExpected = QDir(m_strDocuments).filePath(QStringLiteral("Takes"));
    EXPECT_EQ(window.TrackDir(), strExpected);
    EXPECT_TRUE(QFileInfo(strExpected).isDir());

    RunOptions(window, QStringLiteral("."), 90, 10, true);
    EXPECT_EQ(window.TrackDir(), m_strDocuments);
}

TEST_F(TMainWindowCommandsTest, AboutOpensTheAboutBox)
{
    TMainWindow &window = Create();
    bool bShown = false;
    WhenModal<TAboutBoxForm>([&](TAboutBoxForm &dialog) {
        bShown = true;
        EXPECT_EQ(dialog.parentWidget(), &window);
        // Clicking the box's button closes it, so menuAboutClick can return.
        dialog.LbButton1()->click();
    });
    window.menuAboutClick();
    EXPECT_TRUE(bShown);
}

TEST_F(TMainWindowCommandsTest, ExitClosesTheWindow)
{
    TMainWindow &window = Create();
    window.show();
    int nClosed = 0;
    QObject::connect(&window, &TMainWindow::Closed, [&nClosed] { ++nClosed; });
    window.menuExitClick();
    // One Exit emits Closed exactly once and hides the window.
    EXPECT_EQ(nClosed, 1);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(TMainWindowCommandsTest, WhatsThisIsCheckedWhileItsModeLasts)
{
    TMainWindow &window = Create();
    window.show();
    window.menuWhatsThisButtonClick();
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    EXPECT_TRUE(window.menuWhatsThis()->isChecked());
    // The check mark follows the mode itself, so leaving it by other means clears the item too.
    QWhatsThis::leaveWhatsThisMode();
    EXPECT_FALSE(window.menuWhatsThis()->isChecked());
}

TEST_F(TMainWindowCommandsTest, HelpContentsWithoutHelpShowsTheNotice)
{
    TMainWindow &window = Create();
    // Creating the window already reported the missing help once, so the list is cleared to count
    // only the notice from Help Contents.
    m_vBoxes.clear();
    window.menuHelpContentsClick();
    ASSERT_EQ(m_vBoxes.size(), 1u);
    EXPECT_EQ(m_vBoxes[0].strHtml, QStringLiteral("HtmlHelp is not installed on this computer."));
    EXPECT_EQ(m_vBoxes[0].strCaption, QStringLiteral("Notification"));
}

} // namespace
