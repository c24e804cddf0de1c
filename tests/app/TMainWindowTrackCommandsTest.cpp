/*
 * Runs the main window's track commands end to end against a real track folder in a temporary
 * home: delete, check, rename, import, play, header repair, and the enabled state of each action.
 * SetUp replaces message boxes and file dialogs with hooks that record each request and answer
 * from m_nConfirmAnswer and the m_vFileChoices queue. WhenModal handlers, armed before a command
 * runs, answer the modal dialogs. Import sources are made by the machine's own lame, oggenc and
 * sox through RunTool. Tables of cases drive the parameterised tests, each row named for gtest.
 */
#include "app/TRenameTrackDlg.h"
#include "app/TTrackListModel.h"
#include "editor/TTrackPlayer.h"
#include "editor/ZWaver.h"
#include "engine/base/TFileDialog.h"
#include "engine/base/UtilFuncsFileTypes.h"
#include "engine/formats/TFixWavFileDlg.h"
#include "engine/tasks/TTaskDoerDisplay.h"
#include "platform/memory/MemoryPlayer.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/RecordingFixture.h"
#include "tests/engine/tasks/CancelUnderway.h"
#include "tests/engine/tasks/CancelWhileHeld.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Message box texts that several expectations share.
const QString s_strNoAction = QStringLiteral("No action taken.");
const QString s_strNameUsed = QStringLiteral("The specified name is used by an existing track.");
const QString s_strImportFailed = QStringLiteral("Unable to import the file.");

// Runs a program of the machine quietly; true when it succeeds. A plain fork and exec keeps
// the sanitizers' view of the process simple.
bool RunTool(const char *pszProgram, std::vector<std::string> vArguments)
{
    // A missing tool is reported as a test failure naming the install script, rather than
    // surfacing later as a failed exec.
    const QString strProgram = QStandardPaths::findExecutable(QString::fromLatin1(pszProgram));
    if (strProgram.isEmpty()) {
        ADD_FAILURE() << pszProgram << " is missing: scripts/install-deps.sh --test installs it";
        return false;
    }
    // argv[0] is the full path found above, which execv needs because it does not search PATH.
    vArguments.insert(vArguments.begin(), strProgram.toStdString());
    std::vector<char *> vArgv;
    // The argv pointers point into vArguments' own strings, which stay alive until execv runs in
    // the child.
    for (std::string &strArgument : vArguments)
        vArgv.push_back(strArgument.data());
    vArgv.push_back(nullptr);
    const pid_t nChild = ::fork();
    // In the child: if execv returns it failed, and _exit with 127 leaves at once without running
    // the copied test process's exit handlers.
    if (nChild == 0) {
        ::execv(vArgv[0], vArgv.data());
        ::_exit(127);
    }
    int nStatus = 0;
    // The wait is retried only when a signal interrupts it. A failed fork gives -1, which skips
    // the wait and returns false.
    while (nChild > 0 && ::waitpid(nChild, &nStatus, 0) < 0 && errno == EINTR) { }
    return nChild > 0 && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

class TMainWindowTrackCommandsTest : public RecordingFixture
{
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        m_previousBoxHook =
            UtilFuncs::SetMessageBoxHook([this](const UtilFuncs::MessageBoxRequest &request) {
                m_vBoxes.push_back(request);
                // Every box is logged. A Confirm box answers m_nConfirmAnswer and any other kind
                // answers 1.
                return request.kind == UtilFuncs::MessageBoxKind::Confirm ? m_nConfirmAnswer : 1;
            });
        // Each file dialog takes the next queued choice; an empty queue or a nullopt entry stands
        // for a cancelled dialog.
        m_previousFileHook = TFileDialog::SetHook([this](const TFileDialog::Request &request) {
            m_vFileRequests.push_back(request);
            std::optional<QString> choice;
            if (!m_vFileChoices.empty()) {
                choice = m_vFileChoices.front();
                m_vFileChoices.pop_front();
            }
            return choice;
        });
    }

    void TearDown() override
    {
        // The window goes first, while the hooks it may still call are installed; the previous
        // hooks then come back in reverse order of setting.
        m_pWindow.reset();
        TFileDialog::SetHook(m_previousFileHook);
        UtilFuncs::SetMessageBoxHook(m_previousBoxHook);
        RecordingFixture::TearDown();
    }

    // A window over a track folder holding track-format files of these names.
    TMainWindow &CreateWith(const std::vector<QString> &vNames)
    {
        // Each file has 2 channels at 44,100 Hz and 16 bits, with 4 × 100 data bytes, that is 100
        // frames, which the list takes as the track format.
        QDir().mkpath(QDir(Home()).filePath(QStringLiteral("KorvantelTracks")));
        for (const QString &strName : vNames)
            WriteWav(QDir(Home()).filePath(QStringLiteral("KorvantelTracks/") + strName), 2, 44100,
                16, 4 * 100);
        TMainWindow &window = Create();
        // UpdateControls makes the list pick up the files just written.
        window.UpdateControls();
        return window;
    }

    void Select(const QString &strName)
    {
        // An ASSERT here ends only this helper when the named row is not current; the calling test
        // runs on and fails later.
        m_pWindow->SelectTrackRow(strName);
        ASSERT_EQ(
            m_pWindow->TrackList()->Name(m_pWindow->gridFiles()->currentIndex().row()), strName);
        m_pWindow->UpdateControls();
    }

    [[nodiscard]] QAction *Action(const char *pszName) const
    {
        return m_pWindow->findChild<QAction *>(QString::fromLatin1(pszName));
    }

    [[nodiscard]] QStringList Listed() const
    {
        QStringList vNames;
        for (int nRow = 0; nRow < m_pWindow->TrackList()->rowCount(); ++nRow)
            vNames << m_pWindow->TrackList()->Name(nRow);
        vNames.sort();
        return vNames;
    }

    [[nodiscard]] QStringList FilesInTrackDir() const
    {
        // QDir::System adds the non-regular entries that QDir::Files alone skips, so anything left
        // behind in the folder shows up.
        QStringList vNames = QDir(m_pWindow->TrackDir()).entryList(QDir::Files | QDir::System);
        vNames.sort();
        return vNames;
    }

    // The texts of the boxes shown, without the notice about missing help.
    [[nodiscard]] QStringList BoxTexts() const
    {
        QStringList vTexts;
        for (const UtilFuncs::MessageBoxRequest &request : m_vBoxes)
            if (request.strHtml != QStringLiteral("HtmlHelp is not installed on this computer."))
                vTexts << request.strHtml;
        return vTexts;
    }

    static Bytes FileBytes(const QString &strPath)
    {
        QFile file(strPath);
        // An unreadable file gives empty bytes, which the self-import test rejects before
        // comparing.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return { bytes.begin(), bytes.end() };
    }

    std::vector<UtilFuncs::MessageBoxRequest> m_vBoxes;
    // The case names call 6 yes; rows set 7 for no and 2 for a closed box.
    int m_nConfirmAnswer = 6;
    std::vector<TFileDialog::Request> m_vFileRequests;
    std::deque<std::optional<QString>> m_vFileChoices;
    UtilFuncs::MessageBoxHook m_previousBoxHook;
    TFileDialog::Hook m_previousFileHook;
};

// Deleting.

struct DeleteCase
{
    // pszAction names the QAction to trigger, nAnswer is the confirm answer, and expectedLeft is
    // the sorted content of the folder afterwards.
    const char *pszName;
    const char *pszAction;
    int nAnswer;
    QStringList expectedLeft;
};

class DeleteCommands : public TMainWindowTrackCommandsTest,
                       public ::testing::WithParamInterface<DeleteCase>
{ };

TEST_P(DeleteCommands, AskAndDeleteOnlyOnYes)
{
    const DeleteCase &row = GetParam();
    TMainWindow &window = CreateWith({ QStringLiteral("Track001.wav"),
        QStringLiteral("Track002.wav"), QStringLiteral("Track003.wav") });
    // Neither listed: a text file, and a WAV file not in the track format.
    WriteBytes(TrackPath(QStringLiteral("notes.txt")), { 1, 2, 3 });
    // A mono 22,050 Hz WAV file is not in the track format, so it stays off the list.
    WriteWav(TrackPath(QStringLiteral("mono.wav")), 1, 22050, 16, 100);
    window.UpdateControls();
    // 002 and 003 are checked while 001 is current, so Delete, Delete Checked and Delete All each
    // pick a different set.
    window.gridFilesCheckBoxClick(
        window.TrackList()->FindRow(QStringLiteral("Track002.wav")), true);
    window.gridFilesCheckBoxClick(
        window.TrackList()->FindRow(QStringLiteral("Track003.wav")), true);
    Select(QStringLiteral("Track001.wav"));
    m_vBoxes.clear();
    m_nConfirmAnswer = row.nAnswer;

    Action(row.pszAction)->trigger();

    // Each command asks exactly one question, whatever the answer.
    ASSERT_EQ(m_vBoxes.size(), 1u);
    EXPECT_EQ(m_vBoxes[0].kind, UtilFuncs::MessageBoxKind::Confirm);
    EXPECT_EQ(m_vBoxes[0].strCaption, QStringLiteral("Confirm"));
    EXPECT_EQ(FilesInTrackDir(), row.expectedLeft);
    // Only the Track files were ever listed, so the list must equal the folder with the other two
    // files filtered out.
    EXPECT_EQ(Listed(), row.expectedLeft.filter(QStringLiteral("Track")));
}

const QStringList s_vAllFiles { QStringLiteral("Track001.wav"), QStringLiteral("Track002.wav"),
    QStringLiteral("Track003.wav"), QStringLiteral("mono.wav"), QStringLiteral("notes.txt") };

INSTANTIATE_TEST_SUITE_P(Rows, DeleteCommands,
    ::testing::Values(DeleteCase { "DeleteYes", "actDelete", 6,
                          { QStringLiteral("Track002.wav"), QStringLiteral("Track003.wav"),
                              QStringLiteral("mono.wav"), QStringLiteral("notes.txt") } },
        DeleteCase { "DeleteNo", "actDelete", 7, s_vAllFiles },
        DeleteCase { "DeleteClosed", "actDelete", 2, s_vAllFiles },
        DeleteCase { "DeleteCheckedYes", "actDeleteChecked", 6,
            { QStringLiteral("Track001.wav"), QStringLiteral("mono.wav"),
                QStringLiteral("notes.txt") } },
        DeleteCase { "DeleteCheckedNo", "actDeleteChecked", 7, s_vAllFiles },
        DeleteCase { "DeleteCheckedClosed", "actDeleteChecked", 2, s_vAllFiles },
        // Only listed tracks go; the folder's other files stay.
        DeleteCase { "DeleteAllYes", "actDeleteAll", 6,
            { QStringLiteral("mono.wav"), QStringLiteral("notes.txt") } },
        DeleteCase { "DeleteAllNo", "actDeleteAll", 7, s_vAllFiles },
        DeleteCase { "DeleteAllClosed", "actDeleteAll", 2, s_vAllFiles }),
    [](const ::testing::TestParamInfo<DeleteCase> &row) { return row.param.pszName; });

TEST_F(TMainWindowTrackCommandsTest, DeleteQuestionsNameTheTrackAsText)
{
    // A name with markup characters: the question must show <, > and & as entities instead of
    // applying them as HTML.
    TMainWindow &window = CreateWith({ QStringLiteral("Take <b>1 & 2.wav") });
    Select(QStringLiteral("Take <b>1 & 2.wav"));
    m_vBoxes.clear();
    // Answering no to all three questions keeps the track, so each command still has a track to
    // ask about.
    m_nConfirmAnswer = 7;
    window.actDeleteExecute();
    window.actDeleteCheckedExecute();
    window.actDeleteAllExecute();
    EXPECT_EQ(BoxTexts(),
        QStringList({ QStringLiteral("Are you sure you want to delete the track:<br><br>'Take "
                                     "&lt;b&gt;1 &amp; 2.wav' ?"),
            QStringLiteral("Are you sure you want to delete all the checked tracks?"),
            QStringLiteral("Are you sure you want to delete all the tracks?") }));
}

TEST_F(TMainWindowTrackCommandsTest, DeleteOfAVanishedTrackSaysSo)
{
    TMainWindow &window = CreateWith({ QStringLiteral("Track001.wav") });
    Select(QStringLiteral("Track001.wav"));
    // The file goes behind the window's back. The confirmed delete then reports that it failed,
    // and the stale row is still dropped.
    ASSERT_TRUE(QFile::remove(TrackPath(QStringLiteral("Track001.wav"))));
    m_vBoxes.clear();
    window.actDeleteExecute();
    EXPECT_EQ(BoxTexts(),
        QStringList({ QStringLiteral("Are you sure you want to delete the track:<br><br>'"
                                     "Track001.wav' ?"),
            QStringLiteral("The file could not be deleted.") }));
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(TMainWindowTrackCommandsTest, DeleteWithoutARowAsksNothing)
{
    TMainWindow &window = CreateWith({ QStringLiteral("Track001.wav") });
    // With no current row, Delete asks nothing and deletes nothing.
    window.gridFiles()->setCurrentIndex(QModelIndex());
    m_vBoxes.clear();
    window.actDeleteExecute();
    EXPECT_TRUE(BoxTexts().isEmpty());
    EXPECT_EQ(Listed(), QStringList { QStringLiteral("Track001.wav") });
}

// Checking.

TEST_F(TMainWindowTrackCommandsTest, CheckAllAndUncheckAllSetEveryRowAndTheSummary)
{
    TMainWindow &window = CreateWith({ QStringLiteral("Track001.wav"),
        QStringLiteral("Track002.wav"), QStringLiteral("Track003.wav") });
    // One character per row, in list order: x when checked and . when not.
    const auto checks = [&window] {
        std::string strChecks;
        for (int nRow = 0; nRow < window.TrackList()->rowCount(); ++nRow)
            strChecks += window.TrackList()->IsChecked(nRow) ? 'x' : '.';
        return strChecks;
    };
    EXPECT_EQ(checks(), "...");
    Action("actCheckAll")->trigger();
    EXPECT_EQ(checks(), "xxx");
    EXPECT_TRUE(window.htmlLabel()->text().startsWith(QStringLiteral("Checked Tracks: 3<br>")));
    // With every row checked, Check All is disabled and Uncheck All enabled; unchecking reverses
    // both.
    EXPECT_FALSE(Action("actCheckAll")->isEnabled());
    EXPECT_TRUE(Action("actUncheckAll")->isEnabled());
    Action("actUncheckAll")->trigger();
    EXPECT_EQ(checks(), "...");
    EXPECT_TRUE(window.htmlLabel()->text().startsWith(QStringLiteral("Checked Tracks: 0<br>")));
    EXPECT_TRUE(Action("actCheckAll")->isEnabled());
    EXPECT_FALSE(Action("actUncheckAll")->isEnabled());
}

// Renaming.

struct RenameCase
{
    // strTyped is what is typed into the rename dialog; expectedBoxes and expectedFiles are sorted
    // like Listed and FilesInTrackDir.
    const char *pszName;
    QString strTyped;
    QStringList expectedBoxes;
    QStringList expectedFiles;
    QString strSelected = QStringLiteral("Track003.wav"); // the track selected afterwards
};

class RenameCommand : public TMainWindowTrackCommandsTest,
                      public ::testing::WithParamInterface<RenameCase>
{ };

TEST_P(RenameCommand, RenamesOrSaysWhyNot)
{
    const RenameCase &row = GetParam();
    CreateWith({ QStringLiteral("Track003.wav"), QStringLiteral("Track004.wav") });
    Select(QStringLiteral("Track003.wav"));
    m_vBoxes.clear();
    QString strOffered;
    // The handler answers the rename dialog once it opens: it records the offered name, types the
    // row's text and presses OK.
    WhenModal<TRenameTrackDlg>([&](TRenameTrackDlg &dialog) {
        strOffered = dialog.editTrackName()->text();
        dialog.editTrackName()->setText(row.strTyped);
        dialog.OK()->click();
    });
    Action("actRename")->trigger();
    // The dialog offers the name without its extension.
    EXPECT_EQ(strOffered, QStringLiteral("Track003"));
    EXPECT_EQ(BoxTexts(), row.expectedBoxes);
    EXPECT_EQ(FilesInTrackDir(), row.expectedFiles);
    // Every file left in the folder is a track, so the list must match the folder exactly.
    EXPECT_EQ(Listed(), row.expectedFiles);
    const QModelIndex current = m_pWindow->gridFiles()->currentIndex();
    EXPECT_EQ(m_pWindow->TrackList()->Name(current.row()), row.strSelected);
}

const QStringList s_vUnrenamed { QStringLiteral("Track003.wav"), QStringLiteral("Track004.wav") };

// A change of letter case only, an empty name and a bare extension take no action. Any typed
// extension gives way to .wav, so "Take 1.mp3" becomes "Take 1.wav" and "My.Song" becomes
// "My.wav".
INSTANTIATE_TEST_SUITE_P(Rows, RenameCommand,
    ::testing::Values(RenameCase { "LetterCaseOnly", QStringLiteral("track003"), { s_strNoAction },
                          s_vUnrenamed },
        RenameCase { "Empty", QString(), { s_strNoAction }, s_vUnrenamed },
        RenameCase {
            "OnlyAnExtension", QStringLiteral(".hidden"), { s_strNoAction }, s_vUnrenamed },
        RenameCase { "OtherExtension", QStringLiteral("Take 1.mp3"), {},
            { QStringLiteral("Take 1.wav"), QStringLiteral("Track004.wav") },
            QStringLiteral("Take 1.wav") },
        RenameCase { "DotInTheName", QStringLiteral("My.Song"), {},
            { QStringLiteral("My.wav"), QStringLiteral("Track004.wav") },
            QStringLiteral("My.wav") },
        RenameCase { "ExistingName", QStringLiteral("Track004"), { s_strNameUsed }, s_vUnrenamed },
        // The list tells tracks apart without regard to case, so this name is taken too.
        RenameCase { "ExistingNameInOtherCase", QStringLiteral("TRACK004"), { s_strNameUsed },
            s_vUnrenamed }),
    [](const ::testing::TestParamInfo<RenameCase> &row) { return row.param.pszName; });

TEST_F(TMainWindowTrackCommandsTest, RenameCancelledChangesNothing)
{
    CreateWith({ QStringLiteral("Track003.wav") });
    Select(QStringLiteral("Track003.wav"));
    m_vBoxes.clear();
    // Cancel discards the typed name: no box comes up and the file keeps its name.
    WhenModal<TRenameTrackDlg>([](TRenameTrackDlg &dialog) {
        dialog.editTrackName()->setText(QStringLiteral("Other"));
        dialog.Cancel()->click();
    });
    m_pWindow->actRenameExecute();
    EXPECT_TRUE(BoxTexts().isEmpty());
    EXPECT_EQ(FilesInTrackDir(), QStringList { QStringLiteral("Track003.wav") });
}

// Importing.

enum class Content
{
    // The kinds of source MakeSource can write.
    Wav22050Mono,
    Mp3,
    Ogg,
};

struct ImportCase
{
    const char *pszName;
    const char *pszSource;
    Content content;
    bool bImported;
    QStringList expectedBoxes;
};

// Sources made by the machine's own encoders.
class ImportFixture : public TMainWindowTrackCommandsTest
{
protected:
    // A second of a tone in the given form at strPath, made by the machine's own tools.
    void MakeSource(const QString &strPath, Content content)
    {
        // A 22,050 Hz mono WAV is written first; 2 × 22,050 bytes of 16-bit samples make one
        // second. It is then copied as it is or handed to an encoder.
        const std::string strWav = (fs::path(m_sources.path()) / "tone.wav").string();
        WriteWav(QString::fromStdString(strWav), 1, 22050, 16, 2 * 22050);
        switch (content) {
        case Content::Wav22050Mono:
            ASSERT_TRUE(QFile::copy(QString::fromStdString(strWav), strPath));
            break;
        case Content::Mp3:
            ASSERT_TRUE(RunTool("lame", { "--quiet", strWav, strPath.toStdString() }));
            break;
        case Content::Ogg:
            ASSERT_TRUE(RunTool("oggenc", { "--quiet", "-o", strPath.toStdString(), strWav }));
            break;
        }
    }

    // Three minutes of a tone at 8,000 Hz, mono: quick for the encoders to make, and seconds of
    // work for an import, which resamples every second of it to the track format.
    void MakeLongSource(const QString &strPath, Content content)
    {
        const std::string strWav = (fs::path(m_sources.path()) / "long.wav").string();
        // sox synthesises 180 seconds of a 440 Hz sine at 8,000 Hz, one channel and 16 bits, from
        // no input file (-n).
        ASSERT_TRUE(RunTool("sox",
            { "-n", "-r", "8000", "-c", "1", "-b", "16", strWav, "synth", "180", "sine", "440" }));
        if (content == Content::Mp3) {
            ASSERT_TRUE(RunTool("lame", { "--quiet", strWav, strPath.toStdString() }));
        } else {
            ASSERT_TRUE(RunTool("oggenc", { "--quiet", "-o", strPath.toStdString(), strWav }));
        }
    }

    TempDir m_sources;
};

class ImportCommand : public ImportFixture, public ::testing::WithParamInterface<ImportCase>
{ };

TEST_P(ImportCommand, ChoosesTheImportByTheExtension)
{
    const ImportCase &row = GetParam();
    TMainWindow &window = CreateWith({});
    const QString strSource = QString::fromStdString((m_sources.path() / row.pszSource).string());
    MakeSource(strSource, row.content);
    // The save dialog should offer the complete base name with .wav: "song.MP2" gives "song.wav"
    // and "song.ogg.bak" gives "song.ogg.wav".
    const QString strOffered = QFileInfo(strSource).completeBaseName() + QStringLiteral(".wav");
    const QString strDestination = TrackPath(strOffered);
    // The open dialog is answered with the source and the save dialog with the destination, in
    // that order.
    m_vFileChoices = { strSource, strDestination };
    m_vBoxes.clear();

    Action("actImportTrack")->trigger();

    ASSERT_EQ(m_vFileRequests.size(), 2u);
    const TFileDialog::Request &open = m_vFileRequests[0];
    EXPECT_EQ(open.kind, TFileDialog::Kind::Open);
    EXPECT_EQ(open.strTitle, QStringLiteral("Choose an Mp3 file to import"));
    EXPECT_EQ(open.strDefaultExt, QStringLiteral("mp3"));
    EXPECT_EQ(open.strFilter,
        QStringLiteral(
            "Sound Files (*.wav  *.mp3  *.mp2  *.mp1  *.ogg)|"
            "*.wav;*.mp3;*.mp2;*.mp1;*.ogg|Wav Files (*.wav)|"
            "*.wav|Mp3 Files (*.mp3)|*.mp3|Ogg Files (*.ogg)|*.ogg|All Files (*.*)|*.*"));
    // The dialog's first filter shows every source with an extension that imports, and no other.
    const QString strShown = TFileDialog::NameFilters(open.strFilter).front();
    // The patterns sit between the last '(' and the closing ')' of the first filter, for example
    // "*.wav" and "*.mp3"; the double spaces give empty parts, which are skipped.
    const QStringList vPatterns = strShown.mid(strShown.lastIndexOf(QLatin1Char('(')) + 1)
                                      .chopped(1)
                                      .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The wildcard match ignores case, so "song.MP2" matches "*.mp2".
    const bool bShown = std::any_of(vPatterns.cbegin(), vPatterns.cend(), [&](const QString &p) {
        return QRegularExpression::fromWildcard(p, Qt::CaseInsensitive)
            .match(QFileInfo(strSource).fileName())
            .hasMatch();
    });
    // A source is shown by the first filter exactly when one of the three file-type checks accepts
    // it, tying the filter to the import choice.
    EXPECT_EQ(bShown,
        UtilFuncs::IsWavFile(strSource) || UtilFuncs::IsMpegFile(strSource)
            || UtilFuncs::IsOggFile(strSource))
        << strShown.toStdString();
    const TFileDialog::Request &save = m_vFileRequests[1];
    EXPECT_EQ(save.kind, TFileDialog::Kind::Save);
    EXPECT_EQ(save.strInitialDir, window.TrackDir());
    EXPECT_EQ(save.strFileName, strOffered);
    EXPECT_EQ(save.strDefaultExt, QStringLiteral("wav"));
    EXPECT_EQ(save.strFilter, QStringLiteral("Wav Files (*.wav)|*.wav"));
    // The folder of the chosen source becomes the import folder remembered for the next open
    // dialog.
    EXPECT_EQ(window.ImportTrackInitDir(), QString::fromStdString(m_sources.path().string()));

    EXPECT_EQ(BoxTexts(), row.expectedBoxes);
    if (row.bImported) {
        // A track: 44,100 Hz stereo, about a second long, listed and selected.
        const Bytes bytes = FileBytes(strDestination);
        // 44 header bytes plus more than 40,000 four-byte frames, at least about 0.9 s at 44,100
        // Hz.
        ASSERT_GT(bytes.size(), 44u + 4u * 40000u);
        // In the standard 44-byte WAV header the sample rate is the 32-bit value at offset 24 and
        // the channel count sits at offset 22.
        EXPECT_EQ(Le32(bytes, 24), 44100u);
        EXPECT_EQ(bytes[22], 2);
        EXPECT_EQ(Listed(), QStringList { strOffered });
        EXPECT_EQ(window.TrackList()->Name(window.gridFiles()->currentIndex().row()), strOffered);
    } else {
        EXPECT_TRUE(Listed().isEmpty());
    }
    // When nothing was imported and nothing was said, no destination file may be left behind
    // either.
    if (row.expectedBoxes.isEmpty() && !row.bImported) {
        EXPECT_FALSE(QFileInfo::exists(strDestination));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ImportCommand,
    ::testing::Values(ImportCase { "Wav", "song.wav", Content::Wav22050Mono, true, {} },
        ImportCase { "Mp3", "song.mp3", Content::Mp3, true, {} },
        // An MPEG extension in any case goes to the MP3 import, which finds Layer III here.
        ImportCase { "Mp2UpperCase", "song.MP2", Content::Mp3, true, {} },
        ImportCase { "Mp1", "song.mp1", Content::Mp3, true, {} },
        ImportCase { "Ogg", "song.ogg", Content::Ogg, true, {} },
        // The MP3 import is chosen by the name alone, whatever the file holds.
        ImportCase { "WavNamedMp3", "song.mp3", Content::Wav22050Mono, false,
            { QStringLiteral("Error decoding mp3 header"), s_strImportFailed } },
        // No import for this extension: nothing is written and nothing is said.
        ImportCase { "OggBackup", "song.ogg.bak", Content::Ogg, false, {} }),
    [](const ::testing::TestParamInfo<ImportCase> &row) { return row.param.pszName; });

// A source that is itself the destination track, reached by the route pszHow names.
struct SelfImportCase
{
    const char *pszName;
    const char *pszTrack;
    Content content;
    // How the destination names the source: "same", "dotted" (another spelling), "symlink" or
    // "hardlink".
    const char *pszHow;
};

class SelfImport : public ImportFixture, public ::testing::WithParamInterface<SelfImportCase>
{ };

TEST_P(SelfImport, FailsAndLeavesTheFileAsItWas)
{
    const SelfImportCase &row = GetParam();
    TMainWindow &window = CreateWith({});
    const QString strTrack = TrackPath(QString::fromLatin1(row.pszTrack));
    MakeSource(strTrack, row.content);
    const Bytes original = FileBytes(strTrack);
    ASSERT_FALSE(original.empty());
    const std::string strHow = row.pszHow;
    QString strDestination = strTrack;
    if (strHow == "dotted") {
        // For example <tracks>/./../<folder name>/Track001.wav, a different string for the same
        // file.
        strDestination = window.TrackDir() + QStringLiteral("/./../")
            + QFileInfo(window.TrackDir()).fileName() + QStringLiteral("/")
            + QString::fromLatin1(row.pszTrack);
    } else if (strHow == "symlink") {
        strDestination = TrackPath(QStringLiteral("link.wav"));
        ASSERT_TRUE(QFile::link(strTrack, strDestination));
    } else if (strHow == "hardlink") {
        strDestination = TrackPath(QStringLiteral("hard.wav"));
        // POSIX link makes a second name for the same file, so the two paths share content without
        // either being a symbolic link.
        ASSERT_EQ(::link(QFile::encodeName(strTrack).constData(),
                      QFile::encodeName(strDestination).constData()),
            0);
    }
    // The open dialog gets the track itself, and the save dialog the route back to it.
    m_vFileChoices = { strTrack, strDestination };
    m_vBoxes.clear();

    window.actImportTrackExecute();

    // The default answer of 6 says yes to the overwrite question, so the import runs and must
    // refuse to write onto its own source.
    EXPECT_EQ(BoxTexts(),
        QStringList({ QStringLiteral("Are you sure you want to overwrite the existing file:"
                                     "<br><br>")
                + strDestination.toHtmlEscaped(),
            QStringLiteral("Error creating or opening the destination file"), s_strImportFailed }));
    // The track must come through byte for byte, whichever route named it.
    EXPECT_EQ(FileBytes(strTrack), original);
}

INSTANTIATE_TEST_SUITE_P(Rows, SelfImport,
    ::testing::Values(
        SelfImportCase { "WavSamePath", "Track001.wav", Content::Wav22050Mono, "same" },
        SelfImportCase { "WavOtherSpelling", "Track001.wav", Content::Wav22050Mono, "dotted" },
        SelfImportCase { "WavSymbolicLink", "Track001.wav", Content::Wav22050Mono, "symlink" },
        SelfImportCase { "WavHardLink", "Track001.wav", Content::Wav22050Mono, "hardlink" },
        SelfImportCase { "Mp3SamePath", "Take.mp3", Content::Mp3, "same" },
        SelfImportCase { "OggSymbolicLink", "Take.ogg", Content::Ogg, "symlink" }),
    [](const ::testing::TestParamInfo<SelfImportCase> &row) { return row.param.pszName; });

// One cancelled import over an existing track: the source to make and the moment the cancel comes.
struct CancelledImportCase
{
    const char *pszName;
    const char *pszSource;
    Content content;
    // Cancel while the disk holds the write-out, rather than once the bar has moved.
    bool bHeld;
};

class CancelledImport : public ImportFixture,
                        public ::testing::WithParamInterface<CancelledImportCase>
{ };

TEST_P(CancelledImport, LeavesTheTrackItWouldReplaceAsItWas)
{
    const CancelledImportCase &row = GetParam();
    // Track001.wav is the file the import would replace; its bytes are kept for the comparison at
    // the end.
    TMainWindow &window = CreateWith({ QStringLiteral("Track001.wav") });
    const QString strTrack = TrackPath(QStringLiteral("Track001.wav"));
    const Bytes original = FileBytes(strTrack);
    const QString strSource = QString::fromStdString((m_sources.path() / row.pszSource).string());
    if (row.content == Content::Wav22050Mono) {
        // Ten seconds in the track format: copied in the kernel, and less than may wait for
        // the disk, so that the import is held in its last flush, with the bar full.
        ASSERT_TRUE(RunTool("sox",
            { "-n", "-r", "44100", "-c", "2", "-b", "16", strSource.toStdString(), "synth", "10",
                "sine", "440" }));
    } else
        MakeLongSource(strSource, row.content);
    // The import is pointed at the existing track, and the overwrite question is answered yes so
    // that the work starts and can be cancelled.
    m_vFileChoices = { strSource, strTrack };
    m_nConfirmAnswer = 6;
    m_vBoxes.clear();

    // Exactly one watcher is armed, chosen by bHeld, and it is set up before the command starts,
    // since the command returns only once the import has ended.
    std::optional<CancelUnderway> underway;
    std::optional<CancelWhileHeld> held;
    if (row.bHeld)
        held.emplace();
    else
        underway.emplace();
    window.actImportTrackExecute();

    // The armed watcher must report that its cancel was pressed; otherwise the rest of the test
    // would not show a cancel.
    EXPECT_TRUE(row.bHeld ? held->Pressed() : underway->Pressed());
    EXPECT_EQ(BoxTexts(),
        QStringList({ QStringLiteral("Are you sure you want to overwrite the existing file:"
                                     "<br><br>")
                + strTrack.toHtmlEscaped(),
            s_strImportFailed }));
    // The folder must end up holding only the original track, with no partial or temporary file
    // beside it; on failure every name in it is printed.
    EXPECT_TRUE(FolderSettlesTo(window.TrackDir(), { QStringLiteral("Track001.wav") }))
        << AllNamesIn(window.TrackDir()).join(u',').toStdString();
    EXPECT_EQ(FileBytes(strTrack), original);
    // Reading the folder again shows that the list agrees with the disk after the cancel.
    window.UpdateTrackList();
    EXPECT_EQ(Listed(), QStringList { QStringLiteral("Track001.wav") });
}

INSTANTIATE_TEST_SUITE_P(Rows, CancelledImport,
    ::testing::Values(CancelledImportCase { "Mp3", "long.mp3", Content::Mp3, false },
        CancelledImportCase { "Ogg", "long.ogg", Content::Ogg, false },
        CancelledImportCase { "WavHeldInTheLastFlush", "short.wav", Content::Wav22050Mono, true },
        CancelledImportCase { "Mp3HeldMidWrite", "long.mp3", Content::Mp3, true },
        CancelledImportCase { "OggHeldMidWrite", "long.ogg", Content::Ogg, true }),
    [](const ::testing::TestParamInfo<CancelledImportCase> &row) { return row.param.pszName; });

TEST_F(TMainWindowTrackCommandsTest, ImportOntoAnExistingFileAnsweredNoRunsNothing)
{
    TMainWindow &window = CreateWith({ QStringLiteral("Track001.wav") });
    const QString strTrack = TrackPath(QStringLiteral("Track001.wav"));
    const Bytes original = FileBytes(strTrack);
    const QString strSource = QDir(Home()).filePath(QStringLiteral("<new>.wav"));
    WriteWav(strSource, 2, 44100, 16, 4 * 500);
    m_vFileChoices = { strSource, strTrack };
    // Answering no to the overwrite question must stop the import before any work starts.
    m_nConfirmAnswer = 7;
    m_vBoxes.clear();
    bool bProgressShown = false;
    // Queued before the command: if a progress display opened, it would be the active modal when
    // this runs, and processEvents below runs it in any case.
    QTimer::singleShot(0, [&bProgressShown] {
        bProgressShown =
            qobject_cast<TTaskDoerDisplay *>(QApplication::activeModalWidget()) != nullptr;
    });
    window.actImportTrackExecute();
    QCoreApplication::processEvents();
    EXPECT_FALSE(bProgressShown);
    EXPECT_EQ(BoxTexts(),
        QStringList { QStringLiteral("Are you sure you want to overwrite the existing file:"
                                     "<br><br>")
            + strTrack.toHtmlEscaped() });
    EXPECT_EQ(FileBytes(strTrack), original);
}

TEST_F(TMainWindowTrackCommandsTest, ImportCancelledInEitherDialogWritesNothing)
{
    TMainWindow &window = CreateWith({});
    const QString strSources = QDir(Home()).filePath(QStringLiteral("Sources"));
    ASSERT_TRUE(QDir().mkpath(strSources));
    const QString strSource = QDir(strSources).filePath(QStringLiteral("song.wav"));
    WriteWav(strSource, 2, 44100, 16, 4 * 500);
    const QString strInitialDir = window.ImportTrackInitDir();
    // The open dialog is cancelled, so only one request is made and the remembered folder stays as
    // it was.
    m_vFileChoices = { std::nullopt };
    window.actImportTrackExecute();
    EXPECT_EQ(m_vFileRequests.size(), 1u);
    EXPECT_EQ(m_vFileRequests[0].strInitialDir, strInitialDir);
    EXPECT_EQ(window.ImportTrackInitDir(), strInitialDir);

    // The folder of a chosen source is kept even when the import goes no further.
    m_vFileChoices = { strSource, std::nullopt };
    window.actImportTrackExecute();
    // Open and save make two more requests, three in all.
    EXPECT_EQ(m_vFileRequests.size(), 3u);
    EXPECT_EQ(window.ImportTrackInitDir(), strSources);
    EXPECT_TRUE(FilesInTrackDir().isEmpty());
    EXPECT_TRUE(BoxTexts().isEmpty());
    // Only the open answer is queued, so the save dialog takes an empty queue and is cancelled
    // too; the check is that the open dialog started in the remembered folder.
    m_vFileChoices = { strSource };
    window.actImportTrackExecute();
    EXPECT_EQ(m_vFileRequests[3].strInitialDir, strSources);
}

// Playing.

TEST_F(TMainWindowTrackCommandsTest, PlayAndDoubleClickOpenThePlayerOnTheRowsTrack)
{
    MemoryPlayer player;
    TMainWindow &window =
        CreateWith({ QStringLiteral("Track001.wav"), QStringLiteral("Track002.wav") });
    window.SetTrackPlayerOutput(player);
    // Both tracks are registered with the player under their paths in encoded form.
    player.AddFile(QFile::encodeName(TrackPath(QStringLiteral("Track001.wav"))).toStdString(), 100);
    player.AddFile(QFile::encodeName(TrackPath(QStringLiteral("Track002.wav"))).toStdString(), 100);
    Select(QStringLiteral("Track001.wav"));
    std::vector<QString> vPlayed;
    // Each player must be a child of the main window and be playing the file on the player device
    // when it comes up; it is then closed with reject.
    const auto closePlayer = [&vPlayed, &player, &window](TTrackPlayer &dialog) {
        vPlayed.push_back(dialog.FileName());
        EXPECT_EQ(dialog.parentWidget(), &window);
        EXPECT_EQ(dialog.Waver()->GetMode(), ZWaver::zmPlaying);
        EXPECT_EQ(player.Calls().back().kind, MemoryPlayer::Call::Kind::Play);
        dialog.reject();
    };
    // A handler is armed before each command, since each opens a player of its own.
    WhenModal<TTrackPlayer>(closePlayer);
    Action("actPlay")->trigger();
    WhenModal<TTrackPlayer>(closePlayer);
    window.gridFilesDblClickCell(window.TrackList()->FindRow(QStringLiteral("Track002.wav")), 3);
    EXPECT_EQ(vPlayed,
        (std::vector<QString> { TrackPath(QStringLiteral("Track001.wav")),
            TrackPath(QStringLiteral("Track002.wav")) }));
    // Every player closed its device.
    EXPECT_TRUE(player.OpenAliases().empty());
    EXPECT_TRUE(BoxTexts().isEmpty());
}

TEST_F(TMainWindowTrackCommandsTest, DoubleClickWhileRecordingPlaysNothing)
{
    MemoryPlayer player;
    TMainWindow &window = CreateWith({ QStringLiteral("Track001.wav") });
    window.SetTrackPlayerOutput(player);
    // Recording starts, and one fed buffer makes the recording row appear beside the track, giving
    // 2 rows.
    window.actToggleRecordExecute();
    Feed(KnownBytes(kBufferBytes, 1));
    window.UpdateControls();
    ASSERT_EQ(window.TrackList()->rowCount(), 2);
    bool bModal = false;
    // Closes any modal that a double-click might open, so the loop cannot block, and records that
    // one came up.
    QTimer::singleShot(0, [&bModal] {
        if (QWidget *pModal = QApplication::activeModalWidget()) {
            bModal = true;
            pModal->close();
        }
    });
    for (int nRow = 0; nRow < 2; ++nRow)
        window.gridFilesDblClickCell(nRow, TTrackListModel::colmTrackNames);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bModal);
    EXPECT_TRUE(player.Calls().empty());
    // Recording is stopped so the test does not leave it running.
    window.actToggleRecordExecute();
}

// The header repair.

TEST_F(TMainWindowTrackCommandsTest, RepairStartsInTheTrackFolderAndListsTheRepairedTrack)
{
    TMainWindow &window = CreateWith({});
    // A recording cut off before its header was written: all zeros up front.
    Bytes broken(44, 0);
    // 4 × 44,100 bytes is one second of 16-bit stereo at 44,100 Hz.
    const Bytes sound = KnownBytes(4 * 44100, 3);
    broken.insert(broken.end(), sound.begin(), sound.end());
    WriteBytes(TrackPath(QStringLiteral("Track001.wav")), broken);
    window.UpdateControls();
    // With a zeroed header the file is not taken as a track and is not listed.
    ASSERT_TRUE(Listed().isEmpty());
    QString strInitialDir;
    // The repair dialog is pointed at the broken track and Repair is pressed; the folder it
    // offered first is recorded.
    WhenModal<TFixWavFileDlg>([&](TFixWavFileDlg &dialog) {
        strInitialDir = dialog.InitialDir();
        dialog.labelFileToFix()->setText(TrackPath(QStringLiteral("Track001.wav")));
        dialog.Repair()->click();
    });
    Action("menuFixWavFile")->trigger();
    EXPECT_EQ(strInitialDir, window.TrackDir());
    EXPECT_EQ(Listed(), QStringList { QStringLiteral("Track001.wav") });
    const Bytes repaired = FileBytes(TrackPath(QStringLiteral("Track001.wav")));
    // In the standard WAV header the 32-bit data size sits at offset 40: here 176,400 bytes, the
    // whole sound.
    EXPECT_EQ(Le32(repaired, 40), 4u * 44100u);
    // The repair writes only the header; the sound after the first 44 bytes is unchanged.
    EXPECT_TRUE(std::equal(repaired.begin() + 44, repaired.end(), sound.begin(), sound.end()));
}

// Enabled states.

struct StateCase
{
    const char *pszName;
    // Rows start with no checks, so nChecked marks the first nChecked rows.
    int nTracks; // track-format files in the folder
    bool bRow; // a current row
    int nChecked;
    bool bRecording;
    // Record, Pause, Play, Edit, Delete, Delete Checked, Delete All, Check All, Uncheck All,
    // Rename, Import, Export, Burn: "+" enabled, "-" not.
    const char *pszStates;
};

class EnabledStates : public TMainWindowTrackCommandsTest,
                      public ::testing::WithParamInterface<StateCase>
{ };

TEST_P(EnabledStates, FollowTheRowTheChecksAndRecording)
{
    const StateCase &row = GetParam();
    std::vector<QString> vNames;
    for (int n = 1; n <= row.nTracks; ++n)
        vNames.push_back(QStringLiteral("Track%1.wav").arg(n, 3, 10, QLatin1Char('0')));
    TMainWindow &window = CreateWith(vNames);
    for (int n = 0; n < row.nChecked; ++n)
        window.gridFilesCheckBoxClick(n, true);
    if (row.bRecording) {
        window.actToggleRecordExecute();
        // One fed buffer makes the recording row appear in the list.
        Feed(KnownBytes(kBufferBytes, 1));
    }
    if (row.bRow)
        window.gridFiles()->setCurrentIndex(
            window.TrackList()->index(0, TTrackListModel::colmTrackNames));
    else
        window.gridFiles()->setCurrentIndex(QModelIndex());
    window.UpdateControls();
    std::string strStates;
    for (const char *pszAction : { "actToggleRecord", "actPauseRecord", "actPlay", "actEdit",
             "actDelete", "actDeleteChecked", "actDeleteAll", "actCheckAll", "actUncheckAll",
             "actRename", "actImportTrack", "actExportTrack", "actBurn" })
        strStates += Action(pszAction)->isEnabled() ? '+' : '-';
    EXPECT_EQ(strStates, row.pszStates);
    if (row.bRecording)
        window.actToggleRecordExecute();
}

// Reading one row: TracksWithARow enables Record, Play, Edit, Delete, Delete All, Check All,
// Rename, Import, Export and Burn. Pause needs a recording, while Delete Checked and Uncheck All
// need a checked track.
INSTANTIATE_TEST_SUITE_P(Rows, EnabledStates,
    ::testing::Values(StateCase { "EmptyFolder", 0, false, 0, false, "+---------+-+" },
        StateCase { "TracksWithoutARow", 2, false, 0, false, "+-----++--+-+" },
        StateCase { "TracksWithARow", 2, true, 0, false, "+-+++-++-++++" },
        StateCase { "SomeChecked", 2, true, 1, false, "+-+++++++++++" },
        StateCase { "AllChecked", 2, true, 2, false, "+-+++++-+++++" },
        // While recording only Record, Pause and the checks are left; the recording row is
        // listed and checked.
        StateCase { "RecordingWithARow", 2, true, 0, true, "++-----++----" },
        StateCase { "RecordingWithoutARow", 0, false, 0, true, "++------+----" }),
    [](const ::testing::TestParamInfo<StateCase> &row) { return row.param.pszName; });

// The menus and the walk over the commands.

TEST_F(TMainWindowTrackCommandsTest, PopUpMenuShowsTheShortCuts)
{
    TMainWindow &window = CreateWith({});
    const auto *pMenu = window.findChild<QMenu *>(QStringLiteral("gridFilePopUpMenu"));
    ASSERT_NE(pMenu, nullptr);
    QStringList vItems;
    for (const QAction *pItem : pMenu->actions()) {
        if (pItem->isSeparator()) {
            vItems << QStringLiteral("-");
            continue;
        }
        // Each item must opt in to showing its shortcut in a context menu, as the items' texts are
        // compared together with their shortcuts.
        EXPECT_TRUE(pItem->isShortcutVisibleInContextMenu()) << pItem->text().toStdString();
        vItems << pItem->text() + QLatin1Char('\t') + pItem->shortcut().toString();
    }
    EXPECT_EQ(vItems,
        QStringList({ QStringLiteral("Play\tCtrl+P"), QStringLiteral("Edit\tCtrl+E"),
            QStringLiteral("Rename\tCtrl+N"), QStringLiteral("Export\tCtrl+Shift+I"),
            QStringLiteral("-"), QStringLiteral("Check All\tCtrl+K"),
            QStringLiteral("Uncheck All\tCtrl+Shift+K"), QStringLiteral("-"),
            QStringLiteral("Delete\tDel"), QStringLiteral("Delete Checked\tCtrl+Shift+Del"),
            QStringLiteral("Delete All\tCtrl+Del") }));
}

TEST_F(TMainWindowTrackCommandsTest, EveryCommandRunsOnceThroughItsMenuItemOrButton)
{
    MemoryPlayer player;
    TMainWindow &window = CreateWith({ QStringLiteral("Track001.wav"),
        QStringLiteral("Track002.wav"), QStringLiteral("Track003.wav") });
    window.SetTrackPlayerOutput(player);
    for (const char *pszName : { "Track001.wav", "Track002.wav", "Track003.wav" })
        player.AddFile(
            QFile::encodeName(TrackPath(QString::fromLatin1(pszName))).toStdString(), 10);
    window.show();
    Select(QStringLiteral("Track001.wav"));
    m_vBoxes.clear();
    std::vector<std::string> vSeen;
    // Records the class of each modal dialog that comes up, then closes it with reject.
    const auto closeWith = [&vSeen](QDialog &dialog) {
        vSeen.push_back(dialog.metaObject()->className());
        dialog.reject();
    };

    // A handler is armed before each of the three commands that open a dialog.
    WhenModal<QDialog>(closeWith);
    Action("actPlay")->trigger();
    WhenModal<QDialog>(closeWith);
    Action("actRename")->trigger();
    WhenModal<QDialog>(closeWith);
    Action("menuFixWavFile")->trigger();
    Action("actCheckAll")->trigger();
    EXPECT_EQ(window.htmlLabel()->text().left(18), QStringLiteral("Checked Tracks: 3<"));
    Action("actUncheckAll")->trigger();
    EXPECT_EQ(window.htmlLabel()->text().left(18), QStringLiteral("Checked Tracks: 0<"));
    // The import is cancelled at its open dialog, which makes one file request and changes
    // nothing.
    m_vFileChoices = { std::nullopt };
    Action("actImportTrack")->trigger();
    EXPECT_EQ(m_vFileRequests.size(), 1u);
    // Yes to each of the three delete questions below.
    m_nConfirmAnswer = 6;
    Action("actDelete")->trigger();
    EXPECT_EQ(
        Listed(), QStringList({ QStringLiteral("Track002.wav"), QStringLiteral("Track003.wav") }));
    window.gridFilesCheckBoxClick(
        window.TrackList()->FindRow(QStringLiteral("Track002.wav")), true);
    Action("actDeleteChecked")->trigger();
    EXPECT_EQ(Listed(), QStringList { QStringLiteral("Track003.wav") });
    Action("actDeleteAll")->trigger();
    EXPECT_TRUE(Listed().isEmpty());

    EXPECT_EQ(
        vSeen, (std::vector<std::string> { "TTrackPlayer", "TRenameTrackDlg", "TFixWavFileDlg" }));
    // Only the three delete questions were asked; the rejected dialogs and the cancelled import
    // add no box.
    EXPECT_EQ(BoxTexts().size(), 3);
}

} // namespace
