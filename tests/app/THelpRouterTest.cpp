/*
 * Drives the help router against a temporary help folder, with an opener that records each URL it
 * is given and reports success. Install writes a contents page, one topic page, a topic map and a
 * popup text file. The topic map holds a comment, a numbered entry, a keyword entry, and entries
 * whose page is missing or lies outside the folder. Each test builds a fresh router over that
 * folder. The last test points the router at the help folder beside the built program instead.
 */
#include "app/THelpRouter.h"

#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>
#include <vector>

namespace {

// QFile opened WriteOnly truncates an existing file, so each call replaces the contents; the
// parent folder must already exist.
void WriteFile(const QString &strPath, const QByteArray &contents)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

class THelpRouterTest : public ::testing::Test
{
protected:
    [[nodiscard]] QString Folder() const
    {
        return QString::fromStdString(m_folder.path().string());
    }
    [[nodiscard]] QString Page(const QString &strName) const
    {
        return QDir(Folder()).filePath(strName);
    }
    // Every router built here appends to the same m_vOpened, so a test can compare the exact
    // sequence of pages opened, repeats included.
    THelpRouter Router()
    {
        return THelpRouter(Folder(), [this](const QUrl &url) {
            m_vOpened.push_back(url);
            return true;
        });
    }
    void Install()
    {
        WriteFile(Page(QStringLiteral("index.html")), "<html></html>");
        WriteFile(Page(QStringLiteral("main.html")), "<html></html>");
        // Entry 50 names an existing page, 60 a page never written, Recording is a keyword rather
        // than a number, and 70 climbs out of the folder with "..".
        WriteFile(Page(QStringLiteral("topics.txt")),
            "# comment\n50=main.html\n60 = gone.html\nRecording=main.html\n70=../index.html\n");
        // Only entry 50 carries a number that the popup lookup below can match.
        WriteFile(Page(QStringLiteral("CSHelp.txt")), "50=The main window.\nxx=ignored\n");
    }

    TempDir m_folder;
    std::vector<QUrl> m_vOpened;
};

TEST_F(THelpRouterTest, WithoutContentsPageTheHelpIsNotInstalled)
{
    THelpRouter router = Router();
    // The contents page index.html was never written, so the router reports it is not installed
    // and opens nothing at all.
    EXPECT_FALSE(router.IsInstalled());
    EXPECT_FALSE(router.ShowContents());
    EXPECT_FALSE(router.ShowContext(50));
    EXPECT_TRUE(m_vOpened.empty());
}

TEST_F(THelpRouterTest, OpensTheContentsTheContextPagesAndTheKeywordPages)
{
    Install();
    THelpRouter router = Router();
    EXPECT_TRUE(router.IsInstalled());
    EXPECT_TRUE(router.ShowContents());
    EXPECT_TRUE(router.ShowContext(50));
    EXPECT_TRUE(router.ShowKeyword(QStringLiteral("Recording")));
    // Contents opens index.html; context 50 and keyword Recording both map to main.html, so
    // main.html is expected twice.
    const std::vector<QUrl> vExpected = { QUrl::fromLocalFile(Page(QStringLiteral("index.html"))),
        QUrl::fromLocalFile(Page(QStringLiteral("main.html"))),
        QUrl::fromLocalFile(Page(QStringLiteral("main.html"))) };
    EXPECT_EQ(m_vOpened, vExpected);
}

TEST_F(THelpRouterTest, UnknownMissingOrOutsidePagesOpenNothing)
{
    Install();
    THelpRouter router = Router();
    EXPECT_FALSE(router.ShowContext(99)); // no topic
    EXPECT_FALSE(router.ShowContext(60)); // its page is missing
    EXPECT_FALSE(router.ShowContext(70)); // outside the folder
    // Lower-case "recording" misses the map's "Recording", because keywords are compared with
    // case.
    EXPECT_FALSE(router.ShowKeyword(QStringLiteral("recording"))); // keywords match exactly
    EXPECT_TRUE(m_vOpened.empty());
}

TEST_F(THelpRouterTest, PopupTextsComeByContextNumber)
{
    Install();
    const THelpRouter router = Router();
    EXPECT_EQ(router.ContextPopup(50), QStringLiteral("The main window."));
    // A context with no popup line yields an empty string rather than an error.
    EXPECT_TRUE(router.ContextPopup(400).isEmpty());
}

TEST_F(THelpRouterTest, AControlTakesTheContextOfItsNearestOwner)
{
    QWidget form;
    auto *pGroup = new QWidget(&form);
    auto *pControl = new QWidget(pGroup);
    // No widget in the chain carries a context yet, so the result is 0.
    EXPECT_EQ(THelpRouter::HelpContextOf(pControl), 0);
    THelpRouter::SetHelpContext(&form, 50);
    EXPECT_EQ(THelpRouter::HelpContextOf(pControl), 50);
    THelpRouter::SetHelpContext(pGroup, 400);
    // The nearest owner wins: the group's 400 shadows the form's 50 for the control, while the
    // form keeps its own 50.
    EXPECT_EQ(THelpRouter::HelpContextOf(pControl), 400);
    EXPECT_EQ(THelpRouter::HelpContextOf(&form), 50);
}

// The help pages beside the built program cover every help context of its windows and dialogs.
TEST_F(THelpRouterTest, TheProgramHelpHasAPageForEveryContext)
{
    const QString strProgramFolder = QFileInfo(QStringLiteral(KORVANTEL_PROGRAM)).absolutePath();
    THelpRouter router(
        QDir(strProgramFolder).filePath(QStringLiteral("help")), [this](const QUrl &url) {
            m_vOpened.push_back(url);
            return true;
        });
    EXPECT_TRUE(router.IsInstalled());
    // Each listed context must open a page that exists inside the program's help folder; the
    // streamed number names a failing context.
    for (const int nContext : { 50, 200, 300, 325, 350, 400, 450, 500, 650, 675, 687, 700, 750, 800,
             850, 875, 887, 899, 900, 950, 1000 })
        EXPECT_TRUE(router.ShowContext(nContext)) << nContext;
    for (const int nContext : { 50, 300, 325, 400, 450 })
        EXPECT_FALSE(router.ContextPopup(nContext).isEmpty()) << nContext;
}

} // namespace
