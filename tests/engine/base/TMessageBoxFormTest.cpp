/*
 * Tests behaviour shared by the message box forms through two subclasses, built by factories so
 * each parameterised check runs once per box type. It covers closing by Esc or by the window
 * close, the sound each kind plays on first show only, colours, fonts and the missing close
 * button, and how line breaks become <br>. It also checks how the box is sized from its button row
 * and text panel. The sizing tests find the text panel and Cancel button by object name, so those
 * names must stay as they are.
 */
#include "engine/base/TMessageBoxForm.h"

#include "engine/base/TConfirmDlg.h"
#include "engine/base/TNotifyDlg.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

using BoxFactory = std::function<std::unique_ptr<TMessageBoxForm>(const QString &strHtml)>;

// The factories return the base type so one table row can hold either dialog.
std::unique_ptr<TMessageBoxForm> MakeConfirm(const QString &strHtml)
{
    return std::make_unique<TConfirmDlg>(nullptr, strHtml, QStringLiteral("Confirm"));
}

std::unique_ptr<TMessageBoxForm> MakeNotify(const QString &strHtml)
{
    return std::make_unique<TNotifyDlg>(nullptr, strHtml, QStringLiteral("Notification"));
}

// sound is the one this kind must play; otherSound belongs to the other kind and must stay
// unplayed.
struct BoxCase
{
    const char *szName;
    BoxFactory make;
    SystemSoundId sound;
    SystemSoundId otherSound;
};

void PrintTo(const BoxCase &row, std::ostream *pStream)
{
    *pStream << row.szName;
}

class TMessageBoxFormBoxTest : public ::testing::TestWithParam<BoxCase>
{ };

TEST_P(TMessageBoxFormBoxTest, EscAndTheWindowsCloseGive2)
{
    const auto pEscaped = GetParam().make(QStringLiteral("Text"));
    pEscaped->open();
    ASSERT_TRUE(pEscaped->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key press at once, so the box has already closed when it returns.
    QCoreApplication::sendEvent(pEscaped.get(), &escape);
    EXPECT_FALSE(pEscaped->isVisible());
    EXPECT_EQ(pEscaped->result(), 2);

    const auto pClosed = GetParam().make(QStringLiteral("Text"));
    pClosed->open();
    // The box accepts the close, which leaves the same result as Esc.
    EXPECT_TRUE(pClosed->close());
    EXPECT_FALSE(pClosed->isVisible());
    EXPECT_EQ(pClosed->result(), 2);
}

TEST_P(TMessageBoxFormBoxTest, PlaysItsSoundOnlyTheFirstTimeItIsShown)
{
    // Play counts accumulate over the whole process, so the test compares against counts taken
    // before the box exists.
    const int nSound = SystemSound::PlayedCount(GetParam().sound);
    const int nOther = SystemSound::PlayedCount(GetParam().otherSound);
    const auto pBox = GetParam().make(QStringLiteral("Text"));
    EXPECT_EQ(SystemSound::PlayedCount(GetParam().sound), nSound) << "not before it is shown";
    pBox->show();
    EXPECT_EQ(SystemSound::PlayedCount(GetParam().sound), nSound + 1);
    // Hiding and showing again plays nothing, because the sound belongs to this box's first show.
    pBox->hide();
    pBox->show();
    EXPECT_EQ(SystemSound::PlayedCount(GetParam().sound), nSound + 1);
    EXPECT_EQ(SystemSound::PlayedCount(GetParam().otherSound), nOther);
}

TEST_P(TMessageBoxFormBoxTest, HasTheProgramsLook)
{
    const auto pBox = GetParam().make(QStringLiteral("Text"));
    EXPECT_EQ(pBox->palette().color(QPalette::Window), QColor(234, 234, 234));
    EXPECT_EQ(pBox->font().pointSize(), 8);
    EXPECT_EQ(pBox->HTMLStaticText()->font().pointSize(), 8);
    EXPECT_FALSE(pBox->windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

INSTANTIATE_TEST_SUITE_P(Boxes, TMessageBoxFormBoxTest,
    ::testing::Values(
        BoxCase { "Confirm", MakeConfirm, SystemSoundId::Question, SystemSoundId::Exclamation },
        BoxCase { "Notify", MakeNotify, SystemSoundId::Exclamation, SystemSoundId::Question }),
    [](const ::testing::TestParamInfo<BoxCase> &row) { return row.param.szName; });

struct LinesCase
{
    const char *szName;
    const char *szText;
    const char *szHtml;
};

void PrintTo(const LinesCase &row, std::ostream *pStream)
{
    *pStream << row.szName;
}

class TMessageBoxFormLinesTest : public ::testing::TestWithParam<LinesCase>
{ };

TEST_P(TMessageBoxFormLinesTest, LineBreaksBecomeBr)
{
    const auto pBox = MakeNotify(QString::fromUtf8(GetParam().szText));
    EXPECT_EQ(pBox->HTMLStaticText()->text(), QString::fromUtf8(GetParam().szHtml));
}

// LF, CR LF and a lone CR each give one break, an empty line gives two <br> and a final break is
// dropped. Existing <br> tags are kept, and empty text stays empty.
INSTANTIATE_TEST_SUITE_P(Lines, TMessageBoxFormLinesTest,
    ::testing::Values(LinesCase { "OneLine", "<b>Saved</b>", "<b>Saved</b>" },
        LinesCase { "Lf", "one\ntwo", "one<br>two" },
        LinesCase { "CrLf", "one\r\ntwo", "one<br>two" },
        LinesCase { "Cr", "one\rtwo", "one<br>two" },
        LinesCase { "EmptyLine", "one\n\ntwo", "one<br><br>two" },
        LinesCase { "TrailingBreak", "one\ntwo\n", "one<br>two" },
        LinesCase { "BrKept", "one<br><br>two", "one<br><br>two" }, LinesCase { "Empty", "", "" }),
    [](const ::testing::TestParamInfo<LinesCase> &row) { return row.param.szName; });

TEST(TMessageBoxForm, TwoBrShowAnEmptyLineBetweenTheParts)
{
    const auto pTwoLines = MakeNotify(QStringLiteral("first<br>second"));
    const auto pThreeLines = MakeNotify(QStringLiteral("first<br><br>second"));
    // Rendered as plain text, the two <br> leave an empty line between the parts.
    QTextDocument document;
    document.setHtml(pThreeLines->HTMLStaticText()->text());
    EXPECT_EQ(document.toPlainText().toStdString(), "first\n\nsecond");
    // Half the two-line label's height stands for one line. The three-line label must be at least
    // that much taller, allowing a pixel for rounding, so the second <br> adds a blank line rather
    // than collapsing.
    const int nLine = pTwoLines->HTMLStaticText()->sizeHint().height() / 2;
    EXPECT_GE(pThreeLines->HTMLStaticText()->sizeHint().height(),
        pTwoLines->HTMLStaticText()->sizeHint().height() + nLine - 1);
}

// The button row is a 5-pixel border, a spacer of 5, each button (60) with the spacer after it,
// and the border: a short text leaves the box that wide. A hidden "Cancel" leaves its spacer.
// The box is always the text panel's height plus the 35-pixel button row high.
struct SizeCase
{
    const char *szName;
    BoxFactory make;
    bool bHideCancel;
    // For three buttons the row is 5 + 5 + 3 × (60 + 5) + 5 = 210.
    int nRowWidth;
    int nRightGap; // from the last visible button to the right edge
};

void PrintTo(const SizeCase &row, std::ostream *pStream)
{
    *pStream << row.szName;
}

class TMessageBoxFormSizeTest : public ::testing::TestWithParam<SizeCase>
{ };

TEST_P(TMessageBoxFormSizeTest, ShortTextKeepsTheButtonRowsWidth)
{
    const auto pBox = GetParam().make(QStringLiteral("Hi"));
    if (GetParam().bHideCancel)
        pBox->findChild<QPushButton *>(QStringLiteral("btnCancel"))->hide();
    pBox->show();
    const auto *pPanelText = pBox->findChild<QWidget *>(QStringLiteral("panelText"));
    // A short text leaves the panel narrower than the row, so the row alone sets the box width.
    EXPECT_EQ(pBox->width(), GetParam().nRowWidth);
    EXPECT_LT(pPanelText->width(), GetParam().nRowWidth);
    EXPECT_EQ(pBox->height(), pPanelText->height() + 35);
}

TEST_P(TMessageBoxFormSizeTest, LongTextWidensTheBoxAndTheButtonsStayRight)
{
    // 200 'W' characters are wider than any button row, so the text sets the width.
    const auto pBox = GetParam().make(QString(200, QLatin1Char('W')));
    if (GetParam().bHideCancel)
        pBox->findChild<QPushButton *>(QStringLiteral("btnCancel"))->hide();
    pBox->show();
    const auto *pPanelText = pBox->findChild<QWidget *>(QStringLiteral("panelText"));
    EXPECT_GT(pBox->width(), GetParam().nRowWidth);
    EXPECT_EQ(pBox->width(), pPanelText->width());
    // The text panel is the label plus a 12-pixel margin on each side.
    EXPECT_EQ(pPanelText->width(), pBox->HTMLStaticText()->width() + 2 * 12);
    EXPECT_EQ(pBox->height(), pPanelText->height() + 35);

    int nRightmost = 0;
    for (const QPushButton *pButton : pBox->findChildren<QPushButton *>()) {
        if (pButton->isVisible()) {
            EXPECT_EQ(pButton->size(), QSize(60, 25));
            // Maps each visible button's right edge, x = 60 in its own coordinates, into the box
            // to find the rightmost one.
            nRightmost = std::max(nRightmost, pButton->mapTo(pBox.get(), QPoint(60, 0)).x());
        }
    }
    EXPECT_EQ(pBox->width() - nRightmost, GetParam().nRightGap);
}

// The rows are 5 + 5 + 2 × 65 + 5 + 5 = 150 with Cancel's spacer kept, 5 + 5 + 2 × 65 + 5 = 145
// and 5 + 5 + 65 + 5 + 5 = 85. The right gap is the last spacer plus the border, 10, and a hidden
// Cancel's spacer makes it 15.
INSTANTIATE_TEST_SUITE_P(Rows, TMessageBoxFormSizeTest,
    ::testing::Values(SizeCase { "YesNoCancel", MakeConfirm, false, 210, 10 },
        SizeCase { "YesNo", MakeConfirm, true, 150, 15 },
        SizeCase { "OkCancel", MakeNotify, false, 145, 10 },
        SizeCase { "Ok", MakeNotify, true, 85, 15 }),
    [](const ::testing::TestParamInfo<SizeCase> &row) { return row.param.szName; });

} // namespace
