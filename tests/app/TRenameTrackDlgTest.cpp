/*
 * Tests the rename dialog: its initial state, which typed names OK accepts, and how Cancel, Escape
 * and close end it. The fixture installs a message-box hook in SetUp that records each request and
 * answers 1 instead of showing a box. TearDown puts the previous hook back, so refusals can be
 * checked without a modal box blocking the test. A parameterised suite then runs one table row per
 * candidate name.
 */
#include "app/TRenameTrackDlg.h"

#include "engine/base/UtilFuncsMessageBoxes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

// The expected refusal is HTML, so < and > appear as entities. The parameterised test renders it
// to check the plain text a user reads.
const QString kRefusal = QStringLiteral("The new track name must not contain any of the following "
                                        "characters:<br><br>/ \\ : * ? \" &lt; &gt; |");

class TRenameTrackDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousHook =
            UtilFuncs::SetMessageBoxHook([this](const UtilFuncs::MessageBoxRequest &request) {
                m_vBoxes.push_back(request);
                return 1;
            });
    }
    void TearDown() override { UtilFuncs::SetMessageBoxHook(m_previousHook); }

    std::vector<UtilFuncs::MessageBoxRequest> m_vBoxes;
    UtilFuncs::MessageBoxHook m_previousHook;
};

TEST_F(TRenameTrackDlgTest, StartsWithTheCurrentNameAndAnEmptyNewName)
{
    TRenameTrackDlg dialog(nullptr, QStringLiteral("Track003"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rename Track"));
    EXPECT_EQ(dialog.editTrackName()->text(), QStringLiteral("Track003"));
    EXPECT_EQ(dialog.editTrackName()->width(), 200);
    EXPECT_EQ(dialog.Label1()->text(),
        QStringLiteral("Do not use the following characters / \\ : * ? \" < > |"));
    EXPECT_TRUE(dialog.OK()->isDefault());
    // NewName stays empty until OK accepts a name, even though the edit starts out holding the
    // current name.
    EXPECT_TRUE(dialog.NewName().isEmpty());
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(234, 234, 234));
}

struct NameCase
{
    const char *pszName;
    QString strTyped;
    bool bAccepted;
};

// Makes gtest print only the row's name for a failing parameter, instead of the raw bytes of the
// struct.
void PrintTo(const NameCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class TRenameTrackDlgNameTest : public TRenameTrackDlgTest,
                                public ::testing::WithParamInterface<NameCase>
{ };

TEST_P(TRenameTrackDlgNameTest, OkAcceptsOnlyNamesWithoutTheNineCharacters)
{
    TRenameTrackDlg dialog(nullptr, QStringLiteral("Track001"));
    dialog.show();
    dialog.editTrackName()->setText(GetParam().strTyped);
    dialog.OK()->click();
    // An accepted name closes the dialog with result 1 and no box. A refused name raises exactly
    // one notification owned by the dialog, which stays open with the typed text intact and
    // NewName empty.
    if (GetParam().bAccepted) {
        EXPECT_TRUE(m_vBoxes.empty());
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.NewName(), GetParam().strTyped);
    } else {
        ASSERT_EQ(m_vBoxes.size(), 1u);
        EXPECT_EQ(m_vBoxes[0].kind, UtilFuncs::MessageBoxKind::Notification);
        EXPECT_EQ(m_vBoxes[0].strCaption, QStringLiteral("Notification"));
        EXPECT_EQ(m_vBoxes[0].strHtml, kRefusal);
        EXPECT_EQ(m_vBoxes[0].pOwner, &dialog);
        // What the user reads: all nine characters.
        QTextDocument shown;
        shown.setHtml(m_vBoxes[0].strHtml);
        EXPECT_TRUE(shown.toPlainText().endsWith(QStringLiteral("/ \\ : * ? \" < > |")))
            << shown.toPlainText().toStdString();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.editTrackName()->text(), GetParam().strTyped);
        EXPECT_TRUE(dialog.NewName().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Names, TRenameTrackDlgNameTest,
    ::testing::Values(NameCase { "LettersDigitsBlanks", QStringLiteral("Take 12 final"), true },
        NameCase { "Empty", QString(), true },
        NameCase { "DotsDashesAndOtherMarks", QStringLiteral("My.Song - (live) #2 & co!"), true },
        NameCase { "NonAscii", QStringLiteral("Chanson d\u00e9j\u00e0 vu"), true },
        NameCase { "Slash", QStringLiteral("a/b"), false },
        NameCase { "Backslash", QStringLiteral("a\\b"), false },
        NameCase { "Colon", QStringLiteral("a:b"), false },
        NameCase { "Star", QStringLiteral("a*"), false },
        NameCase { "QuestionMark", QStringLiteral("why?"), false },
        NameCase { "DoubleQuote", QStringLiteral("\"quoted\""), false },
        NameCase { "LessThan", QStringLiteral("<a"), false },
        NameCase { "GreaterThan", QStringLiteral("a>"), false },
        NameCase { "Bar", QStringLiteral("a|b"), false }),
    [](const ::testing::TestParamInfo<NameCase> &row) { return row.param.pszName; });

TEST_F(TRenameTrackDlgTest, CancelEscAndCloseGiveTwoAndNoName)
{
    TRenameTrackDlg cancelled(nullptr, QStringLiteral("Track001"));
    cancelled.show();
    cancelled.editTrackName()->setText(QStringLiteral("New"));
    cancelled.Cancel()->click();
    EXPECT_EQ(cancelled.result(), 2);
    EXPECT_TRUE(cancelled.NewName().isEmpty());

    TRenameTrackDlg escaped(nullptr, QStringLiteral("Track001"));
    escaped.show();
    // Escape is sent as a real key press, so this checks the dialog's own key handling hides it
    // with result 2.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&escaped, &escape);
    EXPECT_EQ(escaped.result(), 2);
    EXPECT_FALSE(escaped.isVisible());

    TRenameTrackDlg closed(nullptr, QStringLiteral("Track001"));
    closed.show();
    closed.close();
    EXPECT_EQ(closed.result(), 2);
}

} // namespace
