/*
 * Checks the track editor frame's actions against fixed tables: the caption, tooltip and shortcuts
 * of each named action, the contents and order of the four menus and the toolbar, which commands
 * are enabled for a given selection, and the help context that F1 finds on the editor and its
 * widgets. The first three tests get a frame from the fixture with Open(track, 1000), and the
 * range test's own labels treat 1000 as its frame count. The last test builds a TTrackEditor
 * directly.
 */
#include "editor/TTrackEditor.h"
#include "editor/TZoomler.h"
#include "engine/base/UtilFuncsHelp.h"
#include "tests/editor/EditorFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// Adds only the Items helper to FrameFixture, so that a menu's or toolbar's layout can be compared
// as one string list.
class TrackEditFrameActions : public FrameFixture
{
protected:
    // The items of a menu or toolbar by action name, "|" for a separator; widgets placed on
    // a toolbar are left out.
    static QStringList Items(const QList<QAction *> &vActions)
    {
        // For example, a list holding Open, a separator and Undo yields "actOpen", "|", "actUndo".
        QStringList vNames;
        for (const QAction *pAction : vActions) {
            // A separator is tested first because its object name may be empty, which would
            // otherwise drop it.
            if (pAction->isSeparator())
                vNames << QStringLiteral("|");
            else if (!pAction->objectName().isEmpty())
                vNames << pAction->objectName();
        }
        return vNames;
    }
};

// One row per action, read by the caption, shortcut and hint test.
struct ActionRow
{
    const char *pszName;
    const char *pszCaption;
    QKeySequence keys; // empty: no shortcut
    const char *pszHint; // null: the caption
};

// The editor's actions as its menus, toolbar and keyboard offer them.
const ActionRow s_vActions[] = {
    { "actNew", "New", QKeySequence(QStringLiteral("Ctrl+N")), nullptr },
    { "actNewEditor", "New Editor Window...", QKeySequence(QStringLiteral("Ctrl+Shift+N")),
        nullptr },
    { "actOpen", "Open...", QKeySequence(QStringLiteral("Ctrl+O")), nullptr },
    { "actSave", "Save", QKeySequence(QStringLiteral("Ctrl+S")), nullptr },
    { "actSaveAs", "Save As...", QKeySequence(QStringLiteral("Ctrl+Shift+S")), nullptr },
    { "actExportAs", "Export As...", QKeySequence(), nullptr },
    { "actUndo", "Undo", QKeySequence(QStringLiteral("Ctrl+Z")), nullptr },
    { "actRedo", "Redo", QKeySequence(QStringLiteral("Ctrl+Shift+Z")), nullptr },
    { "actCut", "Cut", QKeySequence(QStringLiteral("Ctrl+X")), nullptr },
    { "actCopy", "Copy", QKeySequence(QStringLiteral("Ctrl+C")), nullptr },
    { "actPaste", "Paste", QKeySequence(QStringLiteral("Ctrl+V")), nullptr },
    { "actDelete", "Delete", QKeySequence(QStringLiteral("Del")), nullptr },
    { "actSelectAll", "Select All", QKeySequence(QStringLiteral("Ctrl+A")), nullptr },
    { "actSelectVisible", "Select Visible", QKeySequence(QStringLiteral("Ctrl+Shift+A")), nullptr },
    { "actInsertSilence", "Insert Silence...", QKeySequence(), nullptr },
    { "actFadeIn", "Fade In...", QKeySequence(), nullptr },
    { "actFadeOut", "Fade Out...", QKeySequence(), nullptr },
    { "actDecreaseVol", "Decrease Volume...", QKeySequence(), nullptr },
    { "actIncreaseVol", "Increase Volume...", QKeySequence(), nullptr },
    { "actNormalize", "Normalize", QKeySequence(), nullptr },
    { "actFilterLowPass", "Low Pass Filter...", QKeySequence(), "Low Pass Filter" },
    { "actFilterHighPass", "High Pass Filter...", QKeySequence(), "High Pass Filter" },
    { "actFilterBandPass", "Band Pass Filter...", QKeySequence(), "Band Pass Filter" },
    { "actFilterBandReject", "Band Reject Filter...", QKeySequence(), "Band Reject Filter" },
    { "actSecondDeriv", "actSecondDeriv", QKeySequence(), nullptr },
    { "actZoomSelect", "Zoom To Selection", QKeySequence(QStringLiteral("Ctrl+U")), nullptr },
    { "actZoomIn", "Zoom In", QKeySequence(QStringLiteral("Ctrl+I")), nullptr },
    { "actZoomOut", "Zoom Out", QKeySequence(QStringLiteral("Ctrl+Shift+I")), nullptr },
    { "actDisplayChannels", "Display Channels", QKeySequence(QStringLiteral("Ctrl+D")), nullptr },
    { "actPrepForMenuCapture", "actPrepForMenuCapture",
        QKeySequence(QStringLiteral("Ctrl+Alt+Shift+P")), nullptr },
    { "actPlay", "Play", QKeySequence(Qt::Key_Return), nullptr },
    { "actPause", "Pause", QKeySequence(QStringLiteral("Space")), nullptr },
    { "actStop", "Stop", QKeySequence(QStringLiteral("Ctrl+Return")), nullptr },
};

// The keyboard-only actions: the Cursor, Extend and Scroll families.
const std::pair<const char *, const char *> s_vKeyActions[] = {
    { "actCursorLeft", "Left" },
    { "actCursorRight", "Right" },
    { "actCursorPageLeft", "PgDown" },
    { "actCursorPageRight", "PgUp" },
    { "actCursorHome", "Home" },
    { "actCursorEnd", "End" },
    { "actExtendLeft", "Shift+Left" },
    { "actExtendRight", "Shift+Right" },
    { "actExtendPageLeft", "Shift+PgDown" },
    { "actExtendPageRight", "Shift+PgUp" },
    { "actExtendHome", "Shift+Home" },
    { "actExtendEnd", "Shift+End" },
    { "actScrollLeft", "Ctrl+Left" },
    { "actScrollRight", "Ctrl+Right" },
    { "actScrollPageLeft", "Ctrl+PgDown" },
    { "actScrollPageRight", "Ctrl+PgUp" },
    { "actScrollHome", "Ctrl+Home" },
    { "actScrollEnd", "Ctrl+End" },
};

// Every row of both tables is checked, so adding an action to the editor without a row here leaves
// it untested.
TEST_F(TrackEditFrameActions, CaptionsShortcutsAndHintsFollowTheTable)
{
    TestFrame &frame = Open(track, 1000);
    for (const ActionRow &row : s_vActions) {
        const QAction *pAction = frame.Action(QString::fromLatin1(row.pszName));
        // ASSERT rather than EXPECT, so that a missing action ends the test before the null
        // pointer is dereferenced below.
        ASSERT_NE(pAction, nullptr) << row.pszName;
        EXPECT_EQ(pAction->text(), QString::fromLatin1(row.pszCaption)) << row.pszName;
        // With no hint, the tooltip must equal the caption. The filter rows differ:
        // actFilterLowPass has the caption "Low Pass Filter..." but the tooltip "Low Pass Filter",
        // without the dots.
        EXPECT_EQ(
            pAction->toolTip(), QString::fromLatin1(row.pszHint ? row.pszHint : row.pszCaption))
            << row.pszName;
        // Only the first shortcut is compared, so extra ones such as Play's Enter are allowed.
        // When the list is empty, value(0) gives an empty sequence, which matches a row with no
        // keys.
        EXPECT_EQ(pAction->shortcuts().value(0), row.keys) << row.pszName;
        // Requires the list to be empty exactly when the row has no keys.
        EXPECT_EQ(pAction->shortcuts().isEmpty(), row.keys.isEmpty()) << row.pszName;
    }
    for (const auto &[pszName, pszKeys] : s_vKeyActions) {
        const QAction *pAction = frame.Action(QString::fromLatin1(pszName));
        ASSERT_NE(pAction, nullptr) << pszName;
        // The whole list is compared, so each keyboard-only action must have exactly this one
        // shortcut and no other.
        EXPECT_EQ(pAction->shortcuts(), QList<QKeySequence> { QKeySequence(pszKeys) }) << pszName;
    }
    // Enter is the main keyboard's and the keypad's; Ctrl+Enter the same.
    EXPECT_TRUE(frame.Action("actPlay")->shortcuts().contains(QKeySequence(Qt::Key_Enter)));
    EXPECT_TRUE(
        frame.Action("actStop")->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Enter"))));
    // Display Channels must be a toggle as well as a shortcut target.
    EXPECT_TRUE(frame.Action("actDisplayChannels")->isCheckable());
}

TEST_F(TrackEditFrameActions, MenusAndToolbarHoldTheirItemsInOrder)
{
    TestFrame &frame = Open(track, 1000);
    const QList<QAction *> vMenus = frame.TBXMenuBar()->actions();
    // ASSERT, because the loop below indexes the first four entries without further checks.
    ASSERT_EQ(vMenus.size(), 4);
    const std::pair<const char *, QStringList> vExpected[] = {
        { "File",
            { "actNew", "actNewEditor", "actOpen", "actSave", "actSaveAs", "|", "actExportAs" } },
        { "Edit",
            { "actUndo", "actRedo", "|", "actCut", "actCopy", "actPaste", "actDelete", "|",
                "actSelectAll", "actSelectVisible" } },
        { "Effects",
            { "actInsertSilence", "|", "actFadeIn", "actFadeOut", "actDecreaseVol",
                "actIncreaseVol", "actNormalize", "|", "actFilterLowPass", "actFilterHighPass",
                "actFilterBandPass", "actFilterBandReject" } },
        { "View", { "actZoomSelect", "actZoomIn", "actZoomOut", "|", "actDisplayChannels" } },
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vMenus[i]->text(), QString::fromLatin1(vExpected[i].first));
        // Each menu bar entry must carry a submenu, and this check comes before that submenu is
        // dereferenced.
        ASSERT_NE(vMenus[i]->menu(), nullptr);
        EXPECT_EQ(Items(vMenus[i]->menu()->actions()), vExpected[i].second) << vExpected[i].first;
    }
    // Toolbar widgets that have no object name do not appear in this list, so only the order of
    // the actions and separators is fixed.
    EXPECT_EQ(Items(frame.TBXToolbar()->actions()),
        (QStringList { "actOpen", "actSave", "|", "actUndo", "actRedo", "|", "actCut", "actCopy",
            "actPaste", "actDelete", "|", "actZoomSelect", "actZoomIn", "actZoomOut", "|",
            "actPlay", "actPause", "actStop" }));
    // Every named toolbar action must have an icon. The separator markers have no action behind
    // them and are skipped.
    for (const QString &strName : Items(frame.TBXToolbar()->actions())) {
        if (strName == QLatin1String("|"))
            continue;
        EXPECT_FALSE(frame.Action(strName)->icon().isNull()) << strName.toStdString();
    }
}

// Range commands must be enabled only for a non-empty selection inside the track. The second list
// must stay enabled whatever the selection is.
TEST_F(TrackEditFrameActions, RangeCommandsNeedARangeAndTheRestAreAlwaysEnabled)
{
    TestFrame &frame = Open(track, 1000);
    const QStringList vRangeCommands { "actCut", "actCopy", "actDelete", "actZoomSelect",
        "actFadeOut", "actFadeIn", "actIncreaseVol", "actDecreaseVol", "actFilterLowPass",
        "actFilterHighPass", "actFilterBandPass", "actNormalize", "actFilterBandReject" };
    const QStringList vAlways { "actInsertSilence", "actSelectAll", "actSelectVisible", "actNew",
        "actNewEditor", "actOpen", "actSave", "actSaveAs", "actExportAs" };
    // UpdateActions runs before each check so that the enabled states reflect the selection just
    // made, not the previous one.
    const auto check = [&](bool bRange, const char *pszWhen) {
        frame.UpdateActions();
        for (const QString &strName : vRangeCommands) {
            EXPECT_EQ(frame.Action(strName)->isEnabled(), bRange)
                << strName.toStdString() << " " << pszWhen;
        }
        for (const QString &strName : vAlways) {
            EXPECT_TRUE(frame.Action(strName)->isEnabled())
                << strName.toStdString() << " " << pszWhen;
        }
    };
    // Equal ends give an empty selection, which must disable every range command.
    Select(frame, 100, 100);
    check(false, "collapsed");
    // The smallest non-empty selection enables them.
    Select(frame, 100, 101);
    check(true, "two frames");
    // An end equal to the frame count still counts as inside the track.
    Select(frame, 999, 1000);
    check(true, "up to the frame count");
    // An end one past the frame count disables the range commands, while the second list stays
    // enabled.
    Select(frame, 999, 1001);
    check(false, "past the frame count");
}

// The editor is built with no parent, an empty string and the fixture's player, and the frame is
// reached through it, so this test does not use Open.
TEST_F(TrackEditFrameActions, F1FindsTheEditorsHelpContexts)
{
    TTrackEditor editor(nullptr, QString(), &player);
    const TTrackEditFrame &frame = *editor.Frame();
    // The editor, the frame, the wave display and the zoomler all report 650. The menu bar reports
    // 675 and the toolbar 687.
    EXPECT_EQ(UtilFuncs::HelpContextOf(&editor), 650);
    EXPECT_EQ(UtilFuncs::HelpContextOf(&frame), 650);
    EXPECT_EQ(UtilFuncs::HelpContextOf(frame.WavDisplay()), 650);
    EXPECT_EQ(UtilFuncs::HelpContextOf(frame.Zoomler()), 650);
    EXPECT_EQ(UtilFuncs::HelpContextOf(frame.TBXMenuBar()), 675);
    EXPECT_EQ(UtilFuncs::HelpContextOf(frame.TBXToolbar()), 687);
    // findChildren searches recursively, so tool buttons nested anywhere under the toolbar are
    // collected.
    const QList<QToolButton *> vButtons = frame.TBXToolbar()->findChildren<QToolButton *>();
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(vButtons.isEmpty());
    for (const QToolButton *pButton : vButtons)
        EXPECT_EQ(UtilFuncs::HelpContextOf(pButton), 687);
}

} // namespace
