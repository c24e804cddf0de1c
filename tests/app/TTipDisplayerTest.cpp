/*
 * Tests the startup tips dialog in several areas: which tip it opens on, what Close and Escape
 * write to the app registry, how paging wraps, its window flags and link hover colouring, the
 * comma-text parser that splits each tip into lines, and where a clicked link goes. Each dialog
 * test goes through RunTips, which registers its callback with WhenModal before exec blocks, and
 * each callback ends by closing the dialog so exec returns. The link helpers find a link's
 * on-screen point through the text document and send real mouse events to the viewport, so hover
 * and click run through the widget's own event handling.
 */
#include "app/TTipDisplayer.h"

#include "app/THTMLStaticText.h"
#include "app/THelpRouter.h"
#include "engine/base/TAppRegistry.h"
#include "tests/app/DesktopOpenerLog.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/ModalDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>

#include <climits>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Cast to int so the count compares directly with TipIndex and the counter's numbers.
int TipCount()
{
    return static_cast<int>(TTipDisplayer::Tips().size());
}

// Opens the tips window modally, lets fnAct work on it and returns the window's result.
int RunTips(QWidget *pOwner, const std::function<void(TTipDisplayer &)> &fnAct)
{
    // The handler must be registered before exec, because exec does not return until the window
    // closes. The dialog is created with new and not deleted here; ClosingFreesTheWindow checks
    // that closing frees it.
    WhenModal<TTipDisplayer>(fnAct);
    return (new TTipDisplayer(pOwner))->exec();
}

// A point inside the first link of the text whose target is written exactly so.
std::optional<QPointF> LinkPoint(THTMLStaticText &text, const QString &strHref)
{
    QTextDocument *pDocument = text.document();
    // Scans every fragment of every block, and the first fragment whose anchorHref matches exactly
    // wins. A link split by formatting, as in "the <b>burn</b> page", is three fragments, and the
    // first one ("the ") matches.
    for (QTextBlock block = pDocument->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != strHref)
                continue;
            QTextCursor cursor(pDocument);
            // Position + 1 puts the cursor one character inside the fragment, between "t" and "h"
            // of "the", rather than on its boundary with the text before it.
            cursor.setPosition(fragment.position() + 1);
            return text.cursorRect(cursor).center();
        }
    // Records a non-fatal failure; callers get nullopt, and ClickLink then clicks nothing.
    ADD_FAILURE() << "no link to " << strHref.toStdString();
    return std::nullopt;
}

void SendMouse(THTMLStaticText &text, QEvent::Type type, const QPointF &point,
    Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The local point is in viewport coordinates and the global point is mapped from it, so both
    // agree. sendEvent delivers synchronously, so the effect can be checked on the next line.
    QMouseEvent event(
        type, point, text.viewport()->mapToGlobal(point), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(text.viewport(), &event);
}

// A real click on the first link of the text whose target is written exactly so.
void ClickLink(THTMLStaticText &text, const QString &strHref)
{
    const std::optional<QPointF> point = LinkPoint(text, strHref);
    if (!point)
        return;
    // A press with the left button held, then a release whose buttons value is the state
    // afterwards (none), matches what a real click sends.
    SendMouse(text, QEvent::MouseButtonPress, *point, Qt::LeftButton, Qt::LeftButton);
    SendMouse(text, QEvent::MouseButtonRelease, *point, Qt::LeftButton, Qt::NoButton);
}

// The texts the text shows in another colour, with that colour.
std::vector<std::pair<QString, QColor>> Coloured(const THTMLStaticText &text)
{
    std::vector<std::pair<QString, QColor>> vColoured;
    // One entry per extra selection. The hover test expects exactly one, red, covering the whole
    // link text.
    for (const auto &selection : text.extraSelections())
        vColoured.emplace_back(
            selection.cursor.selectedText(), selection.format.foreground().color());
    return vColoured;
}

class TTipDisplayerTest : public ::testing::Test
{
protected:
    const ModalLimit<TTipDisplayer> m_limit;
};

// One row of the start-index table; nShown uses 0 for "the last tip" because the tip count is only
// known at run time.
struct IndexRow
{
    const char *pszName;
    std::optional<int> nStored; // nothing stored when empty
    bool bAfterCount; // nStored counts on from the number of tips
    int nShown; // 0 stands for the number of tips
};

class TTipDisplayerIndexTest : public TTipDisplayerTest,
                               public ::testing::WithParamInterface<IndexRow>
{ };

// The window opens on the stored tip, wrapping an index outside the list, and "Close" stores
// the tip after the one on display and the check box.
TEST_P(TTipDisplayerIndexTest, OpensOnTheStoredTipAndCloseStoresTheNext)
{
    const IndexRow &row = GetParam();
    const int nCount = TipCount();
    if (row.nStored)
        TAppRegistry::SetStartUpTipIndex(*row.nStored + (row.bAfterCount ? nCount : 0));
    const int nShown = row.nShown == 0 ? nCount : row.nShown;
    const int nResult = RunTips(nullptr, [&](TTipDisplayer &dialog) {
        EXPECT_EQ(dialog.TipIndex(), nShown);
        EXPECT_EQ(dialog.lblCounter()->text(), QStringLiteral("%1 of %2").arg(nShown).arg(nCount));
        // The tip on display is its comma items joined with newlines. Tips() is zero-based, so tip
        // n is at n - 1.
        EXPECT_EQ(dialog.htmlTip()->HTMLText(),
            TTipDisplayer::ReadCommaText(TTipDisplayer::Tips().at(nShown - 1))
                .join(QLatin1Char('\n')));
        EXPECT_TRUE(dialog.ckbShowTips()->isChecked());
        dialog.btnOK()->click();
    });
    // Close ends the dialog with result 1. Escape, in the next test, gives 2.
    EXPECT_EQ(nResult, 1);
    // Close stores the index after the one shown: showing tip 2 stores 3. Showing the last tip
    // stores nCount + 1, which the next opening wraps to tip 1.
    EXPECT_EQ(TAppRegistry::GetStartUpTipIndex(), nShown + 1);
    EXPECT_TRUE(TAppRegistry::GetShowStartUpTips());
}

// Traced from the rows: nothing stored shows tip 1; any stored value of 0 or below, down to
// INT_MIN, shows the last tip; any value above the count, up to INT_MAX, shows tip 1.
INSTANTIATE_TEST_SUITE_P(Indexes, TTipDisplayerIndexTest,
    ::testing::Values(IndexRow { "Absent", std::nullopt, false, 1 },
        IndexRow { "Zero", 0, false, 0 }, IndexRow { "Negative", -7, false, 0 },
        IndexRow { "Lowest", INT_MIN, false, 0 }, IndexRow { "First", 1, false, 1 },
        IndexRow { "Second", 2, false, 2 }, IndexRow { "Last", 0, true, 0 },
        IndexRow { "OnePastTheLast", 1, true, 1 }, IndexRow { "Highest", INT_MAX, false, 1 }),
    [](const ::testing::TestParamInfo<IndexRow> &row) { return row.param.pszName; });

TEST_F(TTipDisplayerTest, EscAfterPagingAndUncheckingStoresNothing)
{
    TAppRegistry::SetStartUpTipIndex(3);
    // Paging to tip 4 and unchecking happen before Escape, so the check below proves Escape writes
    // neither change.
    const int nResult = RunTips(nullptr, [](TTipDisplayer &dialog) {
        dialog.btnNext()->click();
        dialog.ckbShowTips()->setChecked(false);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &escape);
    });
    // Index 3 and the checked flag survive, so nothing was stored.
    EXPECT_EQ(nResult, 2);
    EXPECT_EQ(TAppRegistry::GetStartUpTipIndex(), 3);
    EXPECT_TRUE(TAppRegistry::GetShowStartUpTips());
}

TEST_F(TTipDisplayerTest, UncheckedCloseStoresFalse)
{
    // With nothing stored the window opens on tip 1, as the Absent row shows, so Close stores 2
    // together with the unchecked box.
    RunTips(nullptr, [](TTipDisplayer &dialog) {
        dialog.ckbShowTips()->setChecked(false);
        dialog.btnOK()->click();
    });
    EXPECT_FALSE(TAppRegistry::GetShowStartUpTips());
    EXPECT_EQ(TAppRegistry::GetStartUpTipIndex(), 2);
}

TEST_F(TTipDisplayerTest, PreviousAndNextWrapAround)
{
    const int nCount = TipCount();
    RunTips(nullptr, [&](TTipDisplayer &dialog) {
        // From tip 1, Previous wraps to the last tip, and Next from the last tip wraps back to 1.
        dialog.btnPrevious()->click();
        EXPECT_EQ(dialog.TipIndex(), nCount);
        EXPECT_EQ(dialog.lblCounter()->text(), QStringLiteral("%1 of %1").arg(nCount));
        dialog.btnNext()->click();
        EXPECT_EQ(dialog.TipIndex(), 1);
        dialog.btnNext()->click();
        EXPECT_EQ(dialog.TipIndex(), 2);
        EXPECT_EQ(dialog.lblCounter()->text(), QStringLiteral("2 of %1").arg(nCount));
        dialog.btnOK()->click();
    });
    // Tip 2 was on display at Close, so 3 is stored.
    EXPECT_EQ(TAppRegistry::GetStartUpTipIndex(), 3);
}

TEST_F(TTipDisplayerTest, AToolWindowWithoutBorderIconsWhoseLinksTurnRedUnderTheMouse)
{
    RunTips(nullptr, [](TTipDisplayer &dialog) {
        // A Tool window that customizes its hints with no minimize, maximize or close buttons,
        // leaving the dialog's own buttons and Escape as the ways to close it.
        EXPECT_EQ(dialog.windowType(), Qt::Tool);
        const Qt::WindowFlags flags = dialog.windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));

        THTMLStaticText &text = *dialog.htmlTip();
        // The bold part splits the link into three fragments, yet the hover colour must cover the
        // whole anchor text "the burn page".
        text.SetHTMLText(QStringLiteral(
            "<p>Before <a href=\"HelpKeyword:Burn\">the <b>burn</b> page</a> after</p>"));
        const std::optional<QPointF> link = LinkPoint(text, QStringLiteral("HelpKeyword:Burn"));
        ASSERT_TRUE(link);
        SendMouse(text, QEvent::MouseMove, *link, Qt::NoButton, Qt::NoButton);
        using Colours = std::vector<std::pair<QString, QColor>>;
        EXPECT_EQ(
            Coloured(text), Colours({ { QStringLiteral("the burn page"), QColor(Qt::red) } }));
        // x = 1 on the same line lies over "Before", outside the link, so the colouring goes.
        SendMouse(text, QEvent::MouseMove, QPointF(1, link->y()), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(Coloured(text), Colours());
        SendMouse(text, QEvent::MouseMove, *link, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(Coloured(text).size(), 1U);
        // Leaving the viewport also clears the colouring, not just moving off the link.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(text.viewport(), &leave);
        EXPECT_EQ(Coloured(text), Colours());
        dialog.reject();
    });
}

TEST_F(TTipDisplayerTest, ClosingFreesTheWindow)
{
    // QPointer becomes null once the object is deleted, which is how the test sees that closing
    // freed the dialog.
    QPointer<TTipDisplayer> pDialog = new TTipDisplayer(nullptr);
    WhenModal<TTipDisplayer>([](TTipDisplayer &dialog) { dialog.btnOK()->click(); });
    pDialog->exec();
    EXPECT_TRUE(pDialog.isNull());
}

struct CommaTextRow
{
    const char *pszName;
    const char *pszText;
    QStringList vItems;
};

class TTipDisplayerCommaTextTest : public ::testing::TestWithParam<CommaTextRow>
{ };

TEST_P(TTipDisplayerCommaTextTest, ReadsTheItems)
{
    EXPECT_EQ(
        TTipDisplayer::ReadCommaText(QString::fromUtf8(GetParam().pszText)), GetParam().vItems);
}

// Rules traced from the rows: commas or unquoted blanks separate items, blanks around items are
// dropped, quotes keep commas and blanks, a doubled quote is one quote, an empty or trailing item
// still counts, and an unterminated quote runs to the end. Empty text gives no items, while "a,"
// gives two.
INSTANTIATE_TEST_SUITE_P(Texts, TTipDisplayerCommaTextTest,
    ::testing::Values(CommaTextRow { "Empty", "", {} },
        CommaTextRow { "Plain", "a,b", { "a", "b" } },
        CommaTextRow { "QuotedBlanksAndCommas", "\"a b\",\"c,d\"", { "a b", "c,d" } },
        CommaTextRow { "DoubledQuotes", "\"say \"\"hi\"\"\"", { "say \"hi\"" } },
        CommaTextRow { "BlanksAroundCommas", "  a , b  ", { "a", "b" } },
        CommaTextRow { "BlankSeparatesUnquoted", "a b", { "a", "b" } },
        CommaTextRow { "TrailingComma", "a,", { "a", "" } },
        CommaTextRow { "LeadingComma", ",a", { "", "a" } },
        CommaTextRow { "EmptyQuoted", "\"\",x", { "", "x" } },
        CommaTextRow { "Unterminated", "\"open, end", { "open, end" } },
        CommaTextRow { "LinkInQuotes", "\"<a href=\"\"HelpKeyword:Burn\"\">B</a>\"",
            { "<a href=\"HelpKeyword:Burn\">B</a>" } }),
    [](const ::testing::TestParamInfo<CommaTextRow> &row) { return row.param.pszName; });

// Every help link of the tips leads to a page of the program's help.
TEST_F(TTipDisplayerTest, EveryKeywordLinkHasAHelpPage)
{
    // The help folder is looked up next to the program's binary.
    const QString strProgramFolder = QFileInfo(QStringLiteral(KORVANTEL_PROGRAM)).absolutePath();
    std::vector<QUrl> vOpened;
    // The opener records each URL instead of launching anything and reports success.
    const THelpRouter router(
        QDir(strProgramFolder).filePath(QStringLiteral("help")), [&](const QUrl &url) {
            vOpened.push_back(url);
            return true;
        });
    // Matches hrefs in the joined HTML, where ReadCommaText has already turned the doubled quotes
    // into single ones.
    const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
    int nKeywords = 0;
    for (const QString &strTip : TTipDisplayer::Tips()) {
        const QString strHtml = TTipDisplayer::ReadCommaText(strTip).join(QLatin1Char('\n'));
        EXPECT_FALSE(strHtml.trimmed().isEmpty());
        for (const auto &match : link.globalMatch(strHtml)) {
            const QString strTarget = match.captured(1);
            // Links with "://" are treated as web links and are not checked here.
            if (strTarget.contains(QStringLiteral("://")))
                continue;
            // ASSERT ends the test at the first link that is neither a web link nor a help
            // keyword.
            ASSERT_TRUE(strTarget.startsWith(QStringLiteral("HelpKeyword:")))
                << strTarget.toStdString();
            // mid(12) drops the 12 characters of "HelpKeyword:", leaving the keyword itself.
            EXPECT_TRUE(router.ShowKeyword(strTarget.mid(12))) << strTarget.toStdString();
            ++nKeywords;
        }
    }
    // Fails if the tips have no keyword links at all, so an empty loop cannot pass.
    EXPECT_GT(nKeywords, 0);
}

class TTipDisplayerLinkTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        AddCard(L"Card A", { L"Microphone" });
    }

    // Clicks each link of a text of three links in a tips window of that owner.
    void ClickLinks(QWidget *pOwner, const QStringList &vHrefs)
    {
        // The existing comment aside, this builds one paragraph per href, clicks them in the given
        // order and then rejects the dialog.
        RunTips(pOwner, [&](TTipDisplayer &dialog) {
            QString strHtml;
            for (const QString &strHref : vHrefs)
                strHtml += QStringLiteral("<p><a href=\"%1\">link</a></p>").arg(strHref);
            dialog.htmlTip()->SetHTMLText(strHtml);
            for (const QString &strHref : vHrefs)
                ClickLink(*dialog.htmlTip(), strHref);
            dialog.reject();
        });
    }

    // Collects the URLs handed to the desktop, read back through vOpened.
    DesktopOpenerLog m_opener;
    const ModalLimit<TTipDisplayer> m_limit;
};

// The tests run without the help pages, so a keyword that reaches the main window shows the
// notice about the missing help.
TEST_F(TTipDisplayerLinkTest, OnlyAnExactHelpKeywordPrefixReachesTheMainWindowsHelp)
{
    TMainWindow &window = Create();
    // Cleared after Create so that only message boxes raised by the clicks are counted.
    m_vBoxes.clear();
    // A lower-case prefix and a bare keyword must not reach the help.
    ClickLinks(&window, { QStringLiteral("helpkeyword:Burn"), QStringLiteral("Burn") });
    EXPECT_TRUE(m_vBoxes.empty());
    ClickLinks(&window, { QStringLiteral("HelpKeyword:Burn") });
    ASSERT_EQ(m_vBoxes.size(), 1U);
    // Only the exact prefix gets through, and with no help pages the main window shows this notice
    // instead of opening anything.
    EXPECT_EQ(m_vBoxes[0].strHtml, QStringLiteral("HtmlHelp is not installed on this computer."));
    EXPECT_TRUE(m_opener.vOpened.empty());
}

TEST_F(TTipDisplayerLinkTest, AKeywordWithAnotherOwnerDoesNothing)
{
    QWidget owner;
    // The owner is a plain widget rather than the main window, so even a correct keyword goes
    // nowhere.
    ClickLinks(&owner, { QStringLiteral("HelpKeyword:Burn") });
    EXPECT_TRUE(m_vBoxes.empty());
    EXPECT_TRUE(m_opener.vOpened.empty());
}

TEST_F(TTipDisplayerLinkTest, WebLinksGoToTheDesktopAndOtherSchemesNowhere)
{
    TMainWindow &window = Create();
    m_vBoxes.clear();
    ClickLinks(&window,
        { QStringLiteral("https://www.ferrovaleworks.example/korvantel/"),
            QStringLiteral("mailto:help@ferrovaleworks.example"),
            QStringLiteral("file:///etc/passwd"), QStringLiteral("HelpKeyword://Burn") });
    EXPECT_EQ(m_opener.vOpened,
        std::vector<QUrl>({ QUrl(QStringLiteral("https://www.ferrovaleworks.example/korvantel/")),
            QUrl(QStringLiteral("mailto:help@ferrovaleworks.example")) }));
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
