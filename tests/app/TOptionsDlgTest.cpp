/*
 * Checks the options dialog through its accessors. Values set before the first show fill the
 * directory edit and the two spin boxes, and OK or Cancel leaves the getters reporting what the
 * controls hold. A later show keeps the controls' contents. It also checks the spin ranges, that
 * reject and close both give result 2, and that the browse call creates a missing folder only when
 * its parent exists.
 */
#include "app/TOptionsDlg.h"

#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(TOptionsDlgTest, FirstShowingFillsTheControlsAndEveryCloseReadsThemBack)
{
    TOptionsDlg dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Options"));
    EXPECT_TRUE(dialog.TrackDir().isEmpty());
    dialog.SetTrackDir(QStringLiteral("/tracks"));
    dialog.SetTargetPercent(80);
    dialog.SetUndoLimit(12);
    dialog.show();
    EXPECT_EQ(dialog.DirectoryEdit()->text(), QStringLiteral("/tracks"));
    EXPECT_EQ(dialog.spinTargetPercent()->value(), 80);
    EXPECT_EQ(dialog.spinUndoLimit()->value(), 12);

    dialog.DirectoryEdit()->setText(QStringLiteral("/other"));
    dialog.spinTargetPercent()->setValue(33);
    dialog.spinUndoLimit()->setValue(4);
    dialog.OK()->click();
    // OK ends the dialog with result 1, and the getters now return the values typed into the
    // controls, not the ones set before showing.
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.TrackDir(), QStringLiteral("/other"));
    EXPECT_EQ(dialog.TargetPercent(), 33);
    EXPECT_EQ(dialog.UndoLimit(), 4);

    // A second showing keeps what the controls hold.
    dialog.SetTrackDir(QStringLiteral("/ignored"));
    // The setter called after the first showing does not reach the edit, so it still reads
    // "/other" although "/ignored" was set.
    dialog.show();
    EXPECT_EQ(dialog.DirectoryEdit()->text(), QStringLiteral("/other"));
    dialog.Cancel()->click();
    // Cancel gives result 2, and TrackDir still returns "/other", the value the edit holds.
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_EQ(dialog.TrackDir(), QStringLiteral("/other"));
}

TEST(TOptionsDlgTest, SpinEditsHoldTheirRanges)
{
    TOptionsDlg dialog(nullptr);
    EXPECT_EQ(dialog.spinTargetPercent()->minimum(), 1);
    EXPECT_EQ(dialog.spinTargetPercent()->maximum(), 100);
    EXPECT_EQ(dialog.spinTargetPercent()->suffix(), QStringLiteral("%"));
    EXPECT_EQ(dialog.spinUndoLimit()->minimum(), 1);
    EXPECT_EQ(dialog.spinUndoLimit()->maximum(), 25);
    EXPECT_TRUE(dialog.OK()->isDefault());
    EXPECT_EQ(dialog.DirectoryEditButton()->toolTip(), QStringLiteral("Select Directory"));
}

TEST(TOptionsDlgTest, EscAndCloseGiveTwo)
{
    TOptionsDlg escaped(nullptr);
    escaped.show();
    escaped.reject();
    EXPECT_EQ(escaped.result(), 2);
    TOptionsDlg closed(nullptr);
    closed.show();
    closed.close();
    EXPECT_EQ(closed.result(), 2);
}

TEST(TOptionsDlgTest, BrowsingCreatesAMissingFolderOneLevelDeep)
{
    TempDir folder;
    const QString strBase = QString::fromStdString(folder.path().string());
    TOptionsDlg dialog(nullptr);
    const QString strMissing = QDir(strBase).filePath(QStringLiteral("New"));
    dialog.DirectoryEdit()->setText(strMissing);
    // "New" sits directly under an existing temporary folder, so browsing creates it. With "a/b",
    // where "a" is missing too, nothing is created: only one missing level is ever made.
    dialog.DirectoryEditShowDirectoryDialog();
    EXPECT_TRUE(QFileInfo(strMissing).isDir());

    const QString strDeep = QDir(strBase).filePath(QStringLiteral("a/b"));
    dialog.DirectoryEdit()->setText(strDeep);
    dialog.DirectoryEditShowDirectoryDialog();
    EXPECT_FALSE(QFileInfo(strDeep).exists());
}

} // namespace
