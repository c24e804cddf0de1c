/*
 * Tests the track editor's document, which loads a file into a history of temporary "fvw_" sound
 * files in TMPDIR and moves through that history by m_nUndoIndex. PushUndo adds an edit's file,
 * drops redo entries and trims to the undo limit, deleting the files it drops. Saving writes the
 * current sound under an alias beside the track, moves it onto the track's name, reloads the
 * result and posts a track-list message to the registered main window. The fixture points TMPDIR
 * at a private folder, answers message boxes and file dialogs from queues while logging them, and
 * writes a 1,000-frame track. Two inotify helpers watch a folder's names and keep a file readable
 * after its name is gone.
 */
#include "editor/TTrackEditDocument.h"

#include "engine/base/TAppRegistry.h"
#include "engine/base/TFileDialog.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/formats/TTaskImportOgg.h"
#include "engine/tasks/TDestinationFile.h"
#include "platform/memory/MemoryPlayer.h"
#include "platform/ui/AppMessage.h"
#include "platform/ui/AppMessageIds.h"
#include "tests/engine/tasks/CancelUnderway.h"
#include "tests/engine/tasks/CancelWhileHeld.h"
#include "tests/engine/tasks/MessageCounter.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using WavTestBytes::Contents;

// The document with its fields in reach and a display of a fixed width.
class TestDocument : public TTrackEditDocument
{
public:
    // No parent widget; the document plays through the fixture's player.
    explicit TestDocument(Player &player, const QString &strInitialFile = QString())
        : TTrackEditDocument(nullptr, strInitialFile, &player)
    { }

    using TTrackEditDocument::m_nUndoIndex;
    using TTrackEditDocument::m_pDigestTask;
    using TTrackEditDocument::m_pUndoList;
    using TTrackEditDocument::m_vDigest;

    // The history, oldest first; m_nUndoIndex selects the current sound within it.
    [[nodiscard]] QStringList History() const { return *m_pUndoList; }

protected:
    // A fixed width of 100 gives the digest 100 entries whatever the screen, as the digest test
    // checks.
    [[nodiscard]] std::uint32_t GetDisplayWidth() const override { return 100; }
};

// The main window as the editor sees it: a registered window that counts track-list messages.
class MainWindowStandIn : public QObject
{
public:
    MainWindowStandIn()
        : m_registration(this)
    { }
    // Unregistering on destruction keeps the document from posting to an object that no longer
    // exists.
    ~MainWindowStandIn() override { m_registration.Unregister(); }

    [[nodiscard]] WindowHandle handle() const { return m_registration.handle(); }
    int nTrackListChanged = 0;

protected:
    void customEvent(QEvent *pEvent) override
    {
        // Posted messages arrive as custom events whose type is the message id; only track-list
        // changes are counted.
        if (static_cast<std::uint32_t>(pEvent->type()) == WM_TRACKLIST_CHANGED)
            ++nTrackListChanged;
    }

private:
    AppWindowRegistration m_registration;
};

class TrackEditDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(dir.file("tmp"));
        fs::create_directory(dir.file("tracks"));
        // TMPDIR is set before any document exists, so every history file lands in the test's own
        // tmp folder.
        qputenv("TMPDIR", QByteArray::fromStdString(dir.file("tmp")));
        m_previousBoxHook =
            UtilFuncs::SetMessageBoxHook([this](const UtilFuncs::MessageBoxRequest &box) {
                vBoxes.push_back(box);
                // Notifications, and questions with no queued answer, get 1; any other box takes
                // the next queued answer in order.
                if (box.kind == UtilFuncs::MessageBoxKind::Notification || vAnswers.empty())
                    return 1;
                const int nAnswer = vAnswers.front();
                vAnswers.pop_front();
                return nAnswer;
            });
        // Every dialog request is logged; with no queued choice the hook returns no file, which
        // the document treats as a cancelled dialog.
        m_previousFileHook = TFileDialog::SetHook([this](const TFileDialog::Request &request) {
            vFileRequests.push_back(request);
            std::optional<QString> choice;
            if (!vFileChoices.empty()) {
                choice = vFileChoices.front();
                vFileChoices.pop_front();
            }
            return choice;
        });
        // Registered here so that the messages a save posts reach the counting window.
        TTrackEditDocument::SetMainFormWindow(mainWindow.handle());
        track = dir.file("tracks/Track001.wav");
        TaskTestFiles::WriteTrack(track, 1000, 1);
    }

    void TearDown() override
    {
        // The document goes first, so its destructor deletes its history while the hooks and the
        // main window are still in place.
        pDocument.reset();
        TTrackEditDocument::SetMainFormWindow(0);
        TFileDialog::SetHook(m_previousFileHook);
        UtilFuncs::SetMessageBoxHook(m_previousBoxHook);
    }

    TestDocument &Document()
    {
        // Created on first use, so a test can change a setting or build the document with an
        // initial file beforehand.
        if (!pDocument)
            pDocument = std::make_unique<TestDocument>(player);
        return *pDocument;
    }

    // A file as an edit chain leaves it: a new temporary track of the sound nSeed.
    QString MakeEdit(std::uint32_t nSeed, std::uint32_t nFrames = 500)
    {
        // The "fvw_" prefix in the tmp folder makes these look like the document's own history
        // files, and numbering keeps each name new.
        const std::string path = dir.file("tmp/fvw_edit" + std::to_string(++m_nEdits));
        TaskTestFiles::WriteTrack(path, nFrames, nSeed);
        return QString::fromStdString(path);
    }

    [[nodiscard]] std::vector<std::string> TempFiles() const
    {
        std::vector<std::string> vNames;
        for (const fs::directory_entry &entry : fs::directory_iterator(dir.file("tmp")))
            vNames.push_back(entry.path().filename().string());
        std::sort(vNames.begin(), vNames.end());
        return vNames;
    }

    // Lets posted messages arrive: the digest engine's and the track-list message.
    static void DeliverPosted()
    {
        // Repeated so that a message posted while an earlier one is being delivered also arrives.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents();
    }

    [[nodiscard]] std::vector<QString> BoxTexts() const
    {
        std::vector<QString> vTexts;
        for (const UtilFuncs::MessageBoxRequest &box : vBoxes)
            vTexts.push_back(box.strHtml);
        return vTexts;
    }

    TempDir dir;
    std::string track;
    MemoryPlayer player;
    MainWindowStandIn mainWindow;
    std::deque<int> vAnswers;
    std::vector<UtilFuncs::MessageBoxRequest> vBoxes;
    std::deque<std::optional<QString>> vFileChoices;
    std::vector<TFileDialog::Request> vFileRequests;
    std::unique_ptr<TestDocument> pDocument;

private:
    UtilFuncs::MessageBoxHook m_previousBoxHook;
    TFileDialog::Hook m_previousFileHook;
    int m_nEdits = 0;
};

QString Q(const std::string &path)
{
    return QString::fromStdString(path);
}

bool Exists(const QString &strPath)
{
    return QFile::exists(strPath);
}

// A load leaves one history entry at index 0: a byte-for-byte copy in tmp whose name starts
// "fvw_". The path stays the original, the document counts as unchanged, and OnChange fires once.
TEST_F(TrackEditDocument, LoadsATrackIntoAHistoryOfOneTemporaryFile)
{
    int nChanges = 0;
    Document().SetOnChange([&](TTrackEditDocument *pSender) {
        EXPECT_EQ(pSender, pDocument.get());
        ++nChanges;
    });
    Document().LoadFile(Q(track));

    ASSERT_EQ(Document().History().size(), 1);
    EXPECT_EQ(Document().m_nUndoIndex, 0);
    const QString strSound = Document().GetCurrentSoundFile();
    EXPECT_EQ(QFileInfo(strSound).dir().canonicalPath(), QDir(Q(dir.file("tmp"))).canonicalPath());
    EXPECT_TRUE(QFileInfo(strSound).fileName().startsWith("fvw_"));
    EXPECT_EQ(Contents(strSound.toStdString()), Contents(track));
    EXPECT_EQ(Document().GetFilePath(), Q(track));
    EXPECT_FALSE(Document().GetSomeChange());
    EXPECT_EQ(nChanges, 1);
    EXPECT_TRUE(vBoxes.empty());
}

// Opening a file that is not there, after declining to save the pending edit, empties the document
// without an error box and deletes the old history's files.
TEST_F(TrackEditDocument, FileThatIsNotThereGivesAnEmptyUntitledDocument)
{
    Document().LoadFile(Q(track));
    Document().PushUndo(MakeEdit(2));
    vFileChoices.push_back(Q(dir.file("tracks/nothing.wav")));
    vAnswers.push_back(7); // do not save the change
    Document().actOpenClick();

    EXPECT_TRUE(Document().History().isEmpty());
    EXPECT_EQ(Document().GetFilePath(), "Untitled");
    EXPECT_EQ(Document().GetCurrentSoundFile(), "");
    EXPECT_FALSE(Document().GetSomeChange());
    ASSERT_EQ(vBoxes.size(), 1u) << "the save prompt, and no message";
    EXPECT_EQ(vBoxes[0].strCaption, "Confirm");
    EXPECT_TRUE(TempFiles().empty()) << "the old history is gone";
}

TEST_F(TrackEditDocument, FailedLoadTellsTheUserAndLeavesNothingBehind)
{
    const std::string bad = dir.file("tracks/bad.wav");
    TaskTestFiles::Bytes bytes = TaskTestFiles::Header(100);
    // A wrong first byte and padding to 444 bytes give a file of plausible length whose header
    // does not parse.
    bytes[0] = 'X';
    bytes.resize(444, 0);
    WavTestBytes::Store(bad, bytes);
    Document().LoadFile(Q(bad));

    EXPECT_TRUE(Document().History().isEmpty());
    EXPECT_EQ(Document().GetFilePath(), "Untitled");
    ASSERT_FALSE(vBoxes.empty());
    EXPECT_EQ(vBoxes.back().strHtml, "Unable to load the file.");
    EXPECT_EQ(vBoxes.back().strCaption, "Notification");
    EXPECT_TRUE(TempFiles().empty());
}

struct LimitCase
{
    const char *pszName;
    // nEntries is how many history entries must remain after the load and 12 edits.
    std::optional<int> nLimit; // none: the setting is missing
    int nEntries;
};

void PrintTo(const LimitCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class UndoLimit : public TrackEditDocument, public ::testing::WithParamInterface<LimitCase>
{ };

// The load plus 12 edits makes 13 states. A limit of 3 keeps 4 entries and deletes the oldest 9
// files; missing, zero, negative or the largest stored value keep 11; the largest signed value
// keeps all 13.
TEST_P(UndoLimit, TwelveEditsKeepTheNewestStates)
{
    if (GetParam().nLimit)
        TAppRegistry::SetTrackEditUndoLimit(*GetParam().nLimit);
    Document().LoadFile(Q(track));
    std::vector<QString> vStates { Document().GetCurrentSoundFile() };
    for (std::uint32_t i = 0; i < 12; ++i) {
        vStates.push_back(MakeEdit(10 + i));
        Document().PushUndo(vStates.back());
    }

    const int nEntries = GetParam().nEntries;
    ASSERT_EQ(Document().History().size(), nEntries);
    EXPECT_EQ(Document().m_nUndoIndex, nEntries - 1);
    EXPECT_EQ(Document().GetCurrentSoundFile(), vStates.back());
    // The oldest nGone states must have lost their files and every later one must still have its
    // file.
    const std::size_t nGone = vStates.size() - std::size_t(nEntries);
    for (std::size_t i = 0; i < vStates.size(); ++i)
        EXPECT_EQ(Exists(vStates[i]), i >= nGone) << "state " << i;
    EXPECT_TRUE(Document().GetSomeChange());
}

INSTANTIATE_TEST_SUITE_P(TrackEditDocument, UndoLimit,
    ::testing::Values(LimitCase { "Default", std::nullopt, 11 }, LimitCase { "Zero", 0, 11 },
        LimitCase { "Negative", -5, 11 }, LimitCase { "Three", 3, 4 },
        LimitCase { "LargestSigned", 2147483647, 13 },
        // Stored as the DWORD 4,294,967,295, the largest value the store holds.
        LimitCase { "LargestTheStoreHolds", -1, 11 }),
    [](const ::testing::TestParamInfo<LimitCase> &row) { return row.param.pszName; });

// The load and 4 edits make 5 entries at index 4; stepping back two leaves vEdits[1] current at
// index 2, and a new edit then replaces the two redo entries, deleting their files.
TEST_F(TrackEditDocument, EditAfterTwoUndosDeletesTheRedoFiles)
{
    Document().LoadFile(Q(track));
    std::vector<QString> vEdits;
    for (std::uint32_t i = 0; i < 4; ++i) {
        vEdits.push_back(MakeEdit(20 + i));
        Document().PushUndo(vEdits.back());
    }
    const QString strLoaded = Document().History().front();
    Document().m_nUndoIndex -= 2; // two Undos
    ASSERT_EQ(Document().GetCurrentSoundFile(), vEdits[1]);

    const QString strNew = MakeEdit(30);
    Document().PushUndo(strNew);
    EXPECT_EQ(Document().History(), (QStringList { strLoaded, vEdits[0], vEdits[1], strNew }));
    EXPECT_EQ(Document().m_nUndoIndex, 3);
    EXPECT_FALSE(Exists(vEdits[2]));
    EXPECT_FALSE(Exists(vEdits[3]));
    EXPECT_TRUE(Exists(vEdits[1]));
}

// A WAV document saves onto its own path without a dialog. The history then restarts from a fresh
// copy, the old temporary files are deleted and the tracks folder holds only the track.
TEST_F(TrackEditDocument, SaveReplacesTheTrackReloadsItAndTellsTheMainWindow)
{
    Document().LoadFile(Q(track));
    const QString strLoaded = Document().GetCurrentSoundFile();
    const QString strEdit = MakeEdit(5, 700);
    const TaskTestFiles::Bytes editBytes = Contents(strEdit.toStdString());
    Document().PushUndo(strEdit);
    int nChanges = 0;
    Document().SetOnChange([&](TTrackEditDocument *) { ++nChanges; });

    Document().SaveFile(true);

    EXPECT_TRUE(vFileRequests.empty()) << "a WAV document saves onto its own file";
    EXPECT_EQ(Contents(track), editBytes);
    ASSERT_EQ(Document().History().size(), 1);
    EXPECT_EQ(Contents(Document().GetCurrentSoundFile().toStdString()), editBytes);
    EXPECT_FALSE(Document().GetSomeChange());
    EXPECT_EQ(Document().GetFilePath(), Q(track));
    EXPECT_EQ(nChanges, 1);
    EXPECT_FALSE(Exists(strLoaded));
    EXPECT_FALSE(Exists(strEdit));
    EXPECT_EQ(fs::directory_iterator(dir.file("tracks"))->path().filename(), "Track001.wav");
    EXPECT_EQ(
        std::distance(fs::directory_iterator(dir.file("tracks")), fs::directory_iterator()), 1);

    // The track-list message is posted, not sent, so it arrives only once posted events are
    // delivered.
    EXPECT_EQ(mainWindow.nTrackListChanged, 0) << "posted, never sent";
    DeliverPosted();
    EXPECT_EQ(mainWindow.nTrackListChanged, 1);
    EXPECT_TRUE(vBoxes.empty());
}

TEST_F(TrackEditDocument, CancelledSaveAsChangesNothingAndPostsNothing)
{
    // An empty path gives an untitled document, for which Save must ask for a name.
    Document().LoadFile(QString());
    const QString strEdit = MakeEdit(3);
    Document().PushUndo(strEdit);

    Document().SaveFile(true); // untitled: Save As
    ASSERT_EQ(vFileRequests.size(), 1u);
    const TFileDialog::Request &request = vFileRequests[0];
    EXPECT_EQ(request.kind, TFileDialog::Kind::Save);
    EXPECT_EQ(request.strTitle, "Save File As");
    EXPECT_EQ(request.strDefaultExt, "wav");
    EXPECT_EQ(request.strFilter, "*.wav");
    EXPECT_TRUE(request.bOverwritePrompt);
    // No file name is proposed, since the untitled document has no path.
    EXPECT_EQ(request.strFileName, "");

    // The dialog got no choice and so was cancelled: no message, and the history and change flag
    // stay as they were.
    DeliverPosted();
    EXPECT_EQ(mainWindow.nTrackListChanged, 0);
    EXPECT_TRUE(Document().GetSomeChange());
    EXPECT_EQ(Document().History(), QStringList { strEdit });
    EXPECT_TRUE(Exists(strEdit));
}

TEST_F(TrackEditDocument, FailedSaveKeepsTheDocument)
{
    Document().LoadFile(Q(track));
    const QString strEdit = MakeEdit(4);
    Document().PushUndo(strEdit);
    const QStringList vHistory = Document().History();
    // A path in a folder that does not exist makes the write fail.
    vFileChoices.push_back(Q(dir.file("no such folder/x.wav")));
    Document().SaveFileAs(true);

    ASSERT_FALSE(vBoxes.empty());
    EXPECT_EQ(vBoxes.back().strHtml, "Unable to save the file.");
    EXPECT_EQ(vBoxes.back().strCaption, "Notification");
    // A failed save keeps the history, the change flag and the old path, and posts nothing.
    EXPECT_EQ(Document().History(), vHistory);
    EXPECT_TRUE(Document().GetSomeChange());
    EXPECT_EQ(Document().GetFilePath(), Q(track));
    DeliverPosted();
    EXPECT_EQ(mainWindow.nTrackListChanged, 0);
}

TEST_F(TrackEditDocument, SaveThatFailsLeavesTheTrackAndNoAliasBehind)
{
    Document().LoadFile(Q(track));
    Document().PushUndo(MakeEdit(4));
    const TaskTestFiles::Bytes before = WavTestBytes::Contents(track);
    const QStringList vFolderBefore =
        QDir(Q(dir.file("tracks"))).entryList(QDir::Files | QDir::Hidden);
    {
        // The copy into the alias cannot be written whole, as on a full disk.
        TaskTestFiles::FileSizeLimit limit(1000);
        // The size limit holds only inside this block, while the save writes its alias copy.
        Document().SaveFile(true);
    }
    ASSERT_FALSE(vBoxes.empty());
    EXPECT_EQ(vBoxes.back().strHtml, "Unable to save the file.");
    EXPECT_EQ(WavTestBytes::Contents(track), before);
    // Hidden files are listed too, so a leftover alias would show up in the comparison.
    EXPECT_EQ(QDir(Q(dir.file("tracks"))).entryList(QDir::Files | QDir::Hidden), vFolderBefore)
        << "the claimed alias is removed again";
    EXPECT_TRUE(Document().GetSomeChange());
}

TEST_F(TrackEditDocument, SaveRefusedAtTheLastStepLeavesNoAliasBehind)
{
    // A folder under the chosen name: the complete copy is made, but cannot replace it.
    const std::string folder = dir.file("tracks/Folder.wav");
    // A folder under the chosen name makes the final replacement fail after the copy is written.
    fs::create_directory(folder);
    Document().LoadFile(Q(track));
    Document().PushUndo(MakeEdit(4));
    const QStringList vFolderBefore =
        QDir(Q(dir.file("tracks")))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    vFileChoices.push_back(Q(folder));
    Document().SaveFileAs(true);

    ASSERT_FALSE(vBoxes.empty());
    EXPECT_EQ(vBoxes.back().strHtml, "Unable to save the file.");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(QDir(Q(dir.file("tracks")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        vFolderBefore);
    EXPECT_TRUE(Document().GetSomeChange());
}

// What becomes of the names in a folder while it is watched, as the kernel records it:
// "deleted X", "moved away X", "moved in X".
class FolderNameEvents
{
public:
    // Watches one folder for removed names and both sides of a rename; non-blocking, so Read
    // returns once nothing more is pending.
    explicit FolderNameEvents(const std::string &strFolder)
        : m_nDescriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // False if the descriptor or the watch could not be made, so a test can stop before
        // trusting Read.
        m_bWatching = m_nDescriptor >= 0
            && ::inotify_add_watch(
                   m_nDescriptor, strFolder.c_str(), IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)
                >= 0;
    }
    ~FolderNameEvents()
    {
        if (m_nDescriptor >= 0)
            ::close(m_nDescriptor);
    }
    FolderNameEvents(const FolderNameEvents &) = delete;
    FolderNameEvents &operator=(const FolderNameEvents &) = delete;

    [[nodiscard]] bool IsWatching() const { return m_bWatching; }

    // The events recorded so far, oldest first.
    [[nodiscard]] std::vector<std::string> Read() const
    {
        std::vector<std::string> vEvents;
        // Aligned for inotify_event; each record is that fixed header followed by event.len bytes
        // of name.
        alignas(inotify_event) char buffer[4096];
        ssize_t nRead = 0;
        // Reads until nothing more is pending; a non-blocking read then returns -1 and ends the
        // loop.
        while ((nRead = ::read(m_nDescriptor, buffer, sizeof buffer)) > 0)
            for (ssize_t nAt = 0; nAt < nRead;) {
                inotify_event event {};
                // The header is copied out rather than cast in place, so the buffer is read only
                // as bytes.
                std::memcpy(&event, buffer + nAt, sizeof event);
                const char *pszName = buffer + nAt + sizeof event;
                const char *pszWhat = (event.mask & IN_DELETE) != 0 ? "deleted "
                    : (event.mask & IN_MOVED_FROM) != 0             ? "moved away "
                                                                    : "moved in ";
                vEvents.push_back(pszWhat + std::string(event.len != 0 ? pszName : ""));
                // The next record starts after the header and its name bytes.
                nAt += static_cast<ssize_t>(sizeof event + event.len);
            }
        return vEvents;
    }

private:
    const int m_nDescriptor;
    bool m_bWatching = false;
};

// A file held open from the moment it is taken, so that what its writer leaves in it can be
// read even once its name is gone: the editor removes a cancelled load's file at once, while
// the worker may still be writing it.
class HeldFile
{
public:
    // Opening the file at construction keeps its data readable after its name is deleted; the
    // watch reports when a writer closes it.
    explicit HeldFile(const std::string &strPath)
        : m_nFile(::open(strPath.c_str(), O_RDONLY | O_CLOEXEC))
        , m_nWatch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Held only if the open, the inotify descriptor and the watch all succeeded.
        m_bHeld = m_nFile >= 0 && m_nWatch >= 0
            && ::inotify_add_watch(m_nWatch, strPath.c_str(), IN_CLOSE_WRITE) >= 0;
    }
    ~HeldFile()
    {
        for (const int nDescriptor : { m_nFile, m_nWatch })
            if (nDescriptor >= 0)
                ::close(nDescriptor);
    }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    [[nodiscard]] bool IsHeld() const { return m_bHeld; }

    // True once a writer that had the file open when it was taken has closed it.
    [[nodiscard]] bool WaitForWriterClose() const
    {
        // DeliverUntil lets events through until a read finds a close-after-write record queued on
        // the watch.
        return DeliverUntil([this] {
            alignas(inotify_event) char buffer[4096];
            return ::read(m_nWatch, buffer, sizeof buffer) > 0;
        });
    }

    // Seeking to the end gives the current size through the held descriptor, whatever has become
    // of the name.
    [[nodiscard]] std::int64_t Size() const { return std::int64_t(::lseek(m_nFile, 0, SEEK_END)); }

private:
    const int m_nFile;
    const int m_nWatch;
    bool m_bHeld = false;
};

// A crash between two steps of the save must not leave the track's name free: the complete
// copy is moved onto the name, which is never deleted first.
TEST_F(TrackEditDocument, SaveNeverLeavesTheTracksNameFree)
{
    Document().LoadFile(Q(track));
    const QString strEdit = MakeEdit(5, 700);
    const TaskTestFiles::Bytes editBytes = Contents(strEdit.toStdString());
    Document().PushUndo(strEdit);
    const FolderNameEvents events(dir.file("tracks"));
    ASSERT_TRUE(events.IsWatching());

    Document().SaveFile(true);

    EXPECT_TRUE(vBoxes.empty());
    EXPECT_EQ(Contents(track), editBytes);
    // Exactly two name events: the alias ~F0001 renamed away and arriving as Track001.wav, with no
    // deletion of the track's name in between.
    EXPECT_EQ(
        events.Read(), (std::vector<std::string> { "moved away ~F0001", "moved in Track001.wav" }));
}

TEST_F(TrackEditDocument, SaveKeepsTheTracksPermissions)
{
    // A mode that no usual umask gives a new file.
    const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
    // Owner read and write plus others read.
    fs::permissions(track, kept);
    Document().LoadFile(Q(track));
    Document().PushUndo(MakeEdit(5));

    Document().SaveFile(true);

    EXPECT_TRUE(vBoxes.empty());
    // The track keeps its mode because the alias that replaced it already carried that mode.
    EXPECT_EQ(fs::status(track).permissions() & fs::perms::all, kept);
}

// Cancel while the disk holds the complete copy, mid-copy or in its last flush: the track is
// left as it was with nothing beside it, and the copy was as private as the track from the
// start, in a mode that no usual umask gives a new file.
TEST_F(TrackEditDocument, SaveCancelledWhileTheCopyIsWrittenOutLeavesTheTrack)
{
    // Owner read and write only, so the alias must be as private as the track.
    const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(track, kept);
    const TaskTestFiles::Bytes before = Contents(track);
    // Less and more than may wait for the disk.
    for (const std::uint32_t nFrames : { 500u, 40u * 44100u }) {
        SCOPED_TRACE(nFrames);
        // Each pass starts from a new document with an empty box log.
        pDocument.reset();
        vBoxes.clear();
        Document().LoadFile(Q(track));
        Document().PushUndo(MakeEdit(5, nFrames));
        std::optional<fs::perms> aliasPermissions;
        {
            // The canceller's callback notes the alias's mode while the save is held, before it is
            // cancelled.
            const CancelWhileHeld canceller([&] {
                aliasPermissions =
                    fs::status(dir.file("tracks/~F0001")).permissions() & fs::perms::all;
            });
            Document().SaveFile(true);
            EXPECT_TRUE(canceller.Pressed());
        }
        // The alias carried the track's mode from the moment it existed.
        EXPECT_EQ(aliasPermissions, kept);
        EXPECT_EQ(BoxTexts(), std::vector<QString> { QStringLiteral("Unable to save the file.") });
        // Waits until the folder holds only the track, with no alias left beside it.
        EXPECT_TRUE(FolderSettlesTo(Q(dir.file("tracks")), { QStringLiteral("Track001.wav") }))
            << AllNamesIn(Q(dir.file("tracks"))).join(u',').toStdString();
        EXPECT_EQ(Contents(track), before);
        EXPECT_EQ(fs::status(track).permissions() & fs::perms::all, kept);
    }
}

TEST_F(TrackEditDocument, SaveOntoALinkReplacesTheFileItNames)
{
    fs::create_directory(dir.file("store"));
    const std::string real = dir.file("store/Real.wav");
    // The track's name becomes a link to a file in another folder.
    fs::rename(track, real);
    fs::create_symlink(real, track);
    Document().LoadFile(Q(track));
    const QString strEdit = MakeEdit(5, 700);
    const TaskTestFiles::Bytes editBytes = Contents(strEdit.toStdString());
    Document().PushUndo(strEdit);

    Document().SaveFile(true);

    EXPECT_TRUE(vBoxes.empty());
    // The link survives the save, and the file it names receives the edit's bytes.
    EXPECT_TRUE(fs::is_symlink(track));
    EXPECT_EQ(Contents(real), editBytes);
    EXPECT_EQ(Document().GetFilePath(), Q(track));
    // The alias stood beside the file it replaced and went with the rename.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(dir.file("store")), fs::directory_iterator()), 1);
    // The alias was made in the link target's folder and renamed onto Real.wav, so each folder
    // keeps one entry.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(dir.file("tracks")), fs::directory_iterator()), 1);
}

struct EncodedCase
{
    const char *pszName;
    const char *pszExtension;
    const char *pszEncoder; // shell command; $IN and $OUT are the WAV and the encoded file
};

void PrintTo(const EncodedCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class EncodedDocument : public TrackEditDocument, public ::testing::WithParamInterface<EncodedCase>
{
protected:
    // A second of sound encoded by the independent tool; or with bLong three minutes of a tone
    // at 8,000 Hz, mono, which the tool encodes at once and a load takes seconds to resample.
    std::string Encode(const std::string &strBaseName, bool bLong = false)
    {
        const std::string wav = dir.file("source.wav");
        if (bLong) {
            // Three minutes of a 440 Hz sine at 8,000 Hz, mono and 16-bit.
            const std::string command =
                "sox -n -r 8000 -c 1 -b 16 '" + wav + "' synth 180 sine 440";
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
        } else {
            TaskTestFiles::WriteTrack(wav, 44100, 4);
        }
        const std::string encoded = dir.file("tracks/" + strBaseName + GetParam().pszExtension);
        std::string command = GetParam().pszEncoder;
        // Each placeholder is replaced with the quoted path; each encoder command contains both.
        command.replace(command.find("$IN"), 3, "'" + wav + "'");
        command.replace(command.find("$OUT"), 4, "'" + encoded + "'");
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return encoded;
    }
};

TEST_P(EncodedDocument, SaveWritesAWavFileBesideTheEncodedOne)
{
    const std::string encoded = Encode("song");
    const TaskTestFiles::Bytes encodedBytes = Contents(encoded);
    Document().LoadFile(Q(encoded));
    ASSERT_EQ(Document().GetFilePath(), Q(encoded));
    const QString strEdit = MakeEdit(6, 900);
    const TaskTestFiles::Bytes editBytes = Contents(strEdit.toStdString());
    Document().PushUndo(strEdit);

    // The proposed name is the encoded file's base name with ".wav" in the same folder.
    const QString strProposed = Q(dir.file("tracks/song.wav"));
    vFileChoices.push_back(strProposed);
    Document().SaveFile(true);

    ASSERT_EQ(vFileRequests.size(), 1u) << "Save acts as Save As";
    EXPECT_EQ(vFileRequests[0].strFileName, strProposed);
    EXPECT_EQ(vFileRequests[0].strInitialDir, Q(dir.file("tracks")));
    // Saving an encoded document leaves the encoded file untouched and writes the WAV beside it.
    EXPECT_EQ(Contents(encoded), encodedBytes);
    EXPECT_EQ(Contents(strProposed.toStdString()), editBytes);
    EXPECT_EQ(Document().GetFilePath(), strProposed);
    EXPECT_FALSE(Document().GetSomeChange());
    DeliverPosted();
    EXPECT_EQ(mainWindow.nTrackListChanged, 1);
}

TEST_P(EncodedDocument, OpensAsASecondOfTrackFormatSound)
{
    Document().LoadFile(Q(Encode("song")));
    ASSERT_EQ(Document().History().size(), 1);
    const QString strSound = Document().GetCurrentSoundFile();
    // Frames are the bytes after the 44-byte header over 4 bytes per frame; 176,444 bytes, for
    // example, gives (176,444 - 44) / 4 = 44,100.
    const std::int64_t nFrames = (static_cast<std::int64_t>(QFileInfo(strSound).size()) - 44) / 4;
    const TaskTestFiles::Bytes sound = Contents(strSound.toStdString());
    ASSERT_GE(sound.size(), 44u);
    EXPECT_EQ(TaskTestFiles::Bytes(sound.begin(), sound.begin() + 44),
        TaskTestFiles::Header(std::uint32_t(nFrames)));
    // The codecs pad to whole blocks of their own; at most one MP3 frame either way.
    EXPECT_NEAR(double(nFrames), 44100.0, 1152.0);
    EXPECT_TRUE(vBoxes.empty());
}

TEST_P(EncodedDocument, OpensWithoutFlushingTheTemporaryFile)
{
    const std::string encoded = Encode("song");
    // Loading an encoded file must not flush its temporary file to disk.
    const std::uint64_t nFlushesBefore = TDestinationFile::DiskFlushCount();
    Document().LoadFile(Q(encoded));
    ASSERT_EQ(Document().History().size(), 1);
    EXPECT_EQ(TDestinationFile::DiskFlushCount(), nFlushesBefore);
}

TEST_P(EncodedDocument, CancelledOpenEndsAsAFailedLoadDoes)
{
    const std::string encoded = Encode("long", true);
    Document().LoadFile(Q(track));
    vFileChoices.push_back(Q(encoded));
    // The sound file that the import writes, the only file in the folder by then.
    std::unique_ptr<HeldFile> pSound;
    // Runs while the import writes: takes hold of the one file in tmp so it can still be read
    // after the document deletes it.
    const auto holdSound = [&] {
        const QStringList vNames = AllNamesIn(Q(dir.file("tmp")));
        ASSERT_EQ(vNames.size(), 1) << vNames.join(u',').toStdString();
        pSound = std::make_unique<HeldFile>(dir.file("tmp/" + vNames[0].toStdString()));
    };
    // Its size once the Cancel has set the stop flag; the file only grows while it is written.
    std::int64_t nAtStop = -1;
    // Records the file's size at the moment the Cancel sets the stop flag.
    const auto noteSize = [&] {
        if (pSound)
            nAtStop = pSound->Size();
    };
    // The temporary file's unit and one percent of the import.
    const CancelUnderway canceller(2, holdSound, noteSize);
    Document().actOpenClick();

    EXPECT_TRUE(canceller.Pressed());
    ASSERT_TRUE(pSound && pSound->IsHeld());
    ASSERT_GT(nAtStop, 0);
    // However far the worker got before the Cancel, after it the worker writes at most the rest
    // of the block it is in: a block asks for the stop once, at its end, and what it gathered
    // is not written after a stop. The Ogg import's block is the larger: what it had gathered
    // (under s_nWriteBytes) and what one read of s_nPcmBytes of this 8,000 Hz mono sound makes
    // at 44,100 Hz in stereo, with the resampler's two frames more. The MP3 import gathers
    // 16,384 frames, and a block decodes the few 576-sample frames of its 1,024-byte read.
    // A run that went on would write all three minutes, 31.75 MB, before it closed the file.
    constexpr std::int64_t nBlockBytes = std::int64_t(TTaskImportOgg::s_nWriteBytes)
        + 4 * (std::int64_t(TTaskImportOgg::s_nPcmBytes) / 2 * 44100 / 8000 + 2);
    // The size is compared only once the worker has closed the file and can write no more.
    ASSERT_TRUE(pSound->WaitForWriterClose());
    EXPECT_LE(pSound->Size(), nAtStop + nBlockBytes) << "at the Cancel: " << nAtStop;
    EXPECT_EQ(BoxTexts(), std::vector<QString> { "Unable to load the file." });
    EXPECT_TRUE(Document().History().isEmpty());
    EXPECT_EQ(Document().GetFilePath(), "Untitled");
    // The tmp folder must empty out, with the cancelled import's file gone.
    EXPECT_TRUE(FolderSettlesTo(Q(dir.file("tmp")), {}))
        << AllNamesIn(Q(dir.file("tmp"))).join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(TrackEditDocument, EncodedDocument,
    ::testing::Values(EncodedCase { "Mp3", ".mp3", "lame --quiet -b 128 $IN $OUT" },
        EncodedCase { "Ogg", ".ogg", "oggenc -Q -q 3 -s 4242 -o $OUT $IN" }),
    [](const ::testing::TestParamInfo<EncodedCase> &row) { return row.param.pszName; });

// The frames of a track-format file, from its size.
std::int64_t TrackFrames(const QString &strPath)
{
    // The 44-byte header is removed and the rest divided by 4 bytes per stereo 16-bit frame.
    return (static_cast<std::int64_t>(QFileInfo(strPath).size()) - 44) / 4;
}

TEST_F(TrackEditDocument, OpensAnOggVorbisFileAsATrackFormatSound)
{
    const std::string wav = dir.file("source.wav");
    TaskTestFiles::WriteTrack(wav, 44100, 4);
    const std::string ogg = dir.file("tracks/song.ogg");
    ASSERT_EQ(std::system(("oggenc -Q -q 3 -s 4242 -o '" + ogg + "' '" + wav + "'").c_str()), 0);
    const std::string decoded = dir.file("decoded.wav");
    ASSERT_EQ(std::system(("oggdec -Q -o '" + decoded + "' '" + ogg + "'").c_str()), 0);

    Document().LoadFile(Q(ogg));
    ASSERT_EQ(Document().History().size(), 1);
    const QString strSound = Document().GetCurrentSoundFile();
    const std::int64_t nFrames = TrackFrames(strSound);
    const TaskTestFiles::Bytes sound = Contents(strSound.toStdString());
    ASSERT_GE(sound.size(), 44u);
    EXPECT_EQ(TaskTestFiles::Bytes(sound.begin(), sound.begin() + 44),
        TaskTestFiles::Header(std::uint32_t(nFrames)))
        << "the track format's own header";
    // The frame count matches what the independent decoder produces from the same file.
    EXPECT_EQ(nFrames, TrackFrames(Q(decoded)));
}

TEST_F(TrackEditDocument, OpensAMonoWavFileAsAStereoSound)
{
    const std::string mono = dir.file("tracks/mono.wav");
    // 1,000 frames of one 16-bit channel at 44,100 Hz.
    TaskTestFiles::Bytes bytes = TaskTestFiles::Header(1000, 44100, 1, 16);
    for (std::uint32_t f = 0; f < 1000; ++f)
        WavTestBytes::Append16(bytes, f * 13);
    WavTestBytes::Store(mono, bytes);

    Document().LoadFile(Q(mono));
    ASSERT_EQ(Document().History().size(), 1);
    TaskTestFiles::Bytes expected = TaskTestFiles::Header(1000);
    // Each mono sample must appear twice, once per channel, under the track format's header.
    for (std::uint32_t f = 0; f < 1000; ++f) {
        WavTestBytes::Append16(expected, f * 13);
        WavTestBytes::Append16(expected, f * 13);
    }
    EXPECT_EQ(Contents(Document().GetCurrentSoundFile().toStdString()), expected);
}

// The history's files are the editor's own, deleted by it: the load chain writes them without
// a flush to the disk, whatever the source's format.
TEST_F(TrackEditDocument, LoadWritesTheTemporaryFileWithoutFlushing)
{
    const std::string mono = dir.file("tracks/mono.wav");
    // A 22,050 Hz mono source gets the conversion path, and the track gets the plain copy; neither
    // may flush.
    WavTestBytes::Store(mono,
        TaskTestFiles::Concat(
            TaskTestFiles::Header(500, 22050, 1, 16), TaskTestFiles::Bytes(1000, 7)));
    for (const std::string &path : { track, mono }) {
        const std::uint64_t nFlushesBefore = TDestinationFile::DiskFlushCount();
        Document().LoadFile(Q(path));
        ASSERT_EQ(Document().History().size(), 1) << path;
        EXPECT_EQ(TDestinationFile::DiskFlushCount(), nFlushesBefore) << path;
    }
    EXPECT_TRUE(vBoxes.empty());
}

TEST_F(TrackEditDocument, ReloadReadsWavBytesWhateverTheName)
{
    Document().LoadFile(Q(track));
    const QString strEdit = MakeEdit(7, 300);
    const TaskTestFiles::Bytes editBytes = Contents(strEdit.toStdString());
    Document().PushUndo(strEdit);
    const QString strTyped = Q(dir.file("tracks/typed.ogg"));
    vFileChoices.push_back(strTyped);
    // The ".ogg" name holds WAV bytes, and the reload must read them as WAV.
    Document().SaveFileAs(true);

    EXPECT_TRUE(vBoxes.empty()) << "the reload did not fail";
    ASSERT_EQ(Document().History().size(), 1);
    EXPECT_EQ(Contents(Document().GetCurrentSoundFile().toStdString()), editBytes);
    EXPECT_EQ(Document().GetFilePath(), strTyped);

    // Saving again offers the ".wav" name rather than the Ogg Vorbis one.
    Document().PushUndo(MakeEdit(8));
    Document().SaveFile(true);
    ASSERT_EQ(vFileRequests.size(), 2u);
    // The next save proposes the same base name with ".wav".
    EXPECT_EQ(vFileRequests[1].strFileName, Q(dir.file("tracks/typed.wav")));
}

TEST_F(TrackEditDocument, SavePromptBeforeClosing)
{
    // Characters that HTML gives meaning to must be escaped in the prompt.
    const std::string odd = dir.file("tracks/a&b <c>.wav");
    TaskTestFiles::WriteTrack(odd, 100, 1);
    Document().LoadFile(Q(odd));
    EXPECT_TRUE(Document().CanClose()) << "no change, no prompt";
    EXPECT_TRUE(vBoxes.empty());

    const QString strEdit = MakeEdit(9);
    const TaskTestFiles::Bytes editBytes = Contents(strEdit.toStdString());
    Document().PushUndo(strEdit);
    vAnswers = { 2 };
    // Answering 2 to the save prompt keeps the window open.
    EXPECT_FALSE(Document().CanClose());
    ASSERT_EQ(vBoxes.size(), 1u);
    EXPECT_EQ(vBoxes[0].kind, UtilFuncs::MessageBoxKind::Confirm);
    EXPECT_EQ(vBoxes[0].strCaption, "Confirm");
    EXPECT_EQ(vBoxes[0].vButtons, (QList<int> { 6, 7, 2 }));
    EXPECT_EQ(vBoxes[0].strHtml,
        "Would you like to save the changes to:<br><br>'"
            + Q(dir.file("tracks/a&amp;b &lt;c&gt;.wav")) + "' ?");

    // Yes, then the save dialog (prefilled) is cancelled: the window stays.
    vAnswers = { 6 };
    // Yes leads to the save dialog, prefilled with the file's path; with no choice queued it is
    // cancelled and the document stays changed.
    EXPECT_FALSE(Document().CanClose());
    ASSERT_EQ(vFileRequests.size(), 1u);
    EXPECT_EQ(vFileRequests[0].strFileName, Q(odd));
    EXPECT_TRUE(Document().GetSomeChange());

    // Yes and a save: the document is emptied, as the window is about to close.
    vAnswers = { 6 };
    vFileChoices = { Q(odd) };
    // Yes plus a chosen name saves, and the document is then emptied for the close.
    EXPECT_TRUE(Document().CanClose());
    EXPECT_TRUE(Document().History().isEmpty());
    EXPECT_EQ(Document().GetFilePath(), "Untitled");
    EXPECT_EQ(Contents(odd), editBytes);
    DeliverPosted();
    EXPECT_EQ(mainWindow.nTrackListChanged, 1);
}

TEST_F(TrackEditDocument, NoAnswerClosesAndDestructionDeletesTheHistory)
{
    Document().LoadFile(Q(track));
    const QString strLoaded = Document().GetCurrentSoundFile();
    const QString strEdit = MakeEdit(11);
    Document().PushUndo(strEdit);
    const QString strClip = MakeEdit(12);
    TTrackEditDocument::SetClipboardFile(strClip);
    vAnswers = { 7 };
    // Declining to save lets the window close, leaving the history for the destructor to delete.
    EXPECT_TRUE(Document().CanClose());
    pDocument.reset();
    EXPECT_FALSE(Exists(strLoaded));
    EXPECT_FALSE(Exists(strEdit));
    EXPECT_TRUE(Exists(strClip)) << "the clipboard outlives every window";
    // Only the clipboard's file, the second file MakeEdit made, remains in tmp.
    EXPECT_EQ(TempFiles(), std::vector<std::string> { "fvw_edit2" });
}

TEST_F(TrackEditDocument, InitialFileIsLoadedOnTheFirstShowOnly)
{
    pDocument = std::make_unique<TestDocument>(player, Q(track));
    // Constructing with a file loads nothing yet.
    EXPECT_TRUE(pDocument->History().isEmpty()) << "nothing is loaded before the window shows";
    pDocument->show();
    ASSERT_EQ(pDocument->History().size(), 1);
    const QString strSound = pDocument->GetCurrentSoundFile();
    pDocument->hide();
    // Hiding and showing again does not load the file a second time.
    pDocument->show();
    EXPECT_EQ(pDocument->History(), QStringList { strSound });
}

TEST_F(TrackEditDocument, DigestFollowsTheCurrentSound)
{
    Document().LoadFile(Q(track));
    Document().GetDigests();
    // The digest is built through posted messages, so events are delivered until the task reports
    // done.
    ASSERT_TRUE(DeliverUntil([&] { return Document().m_pDigestTask->IsDone(); }));
    EXPECT_EQ(Document().m_pDigestTask->GetFrameCount(), 1000);
    EXPECT_EQ(Document().m_vDigest.size(), 100u);

    // A current sound that cannot be digested: its status is shown once the run ends.
    const QString strNotWav = Q(dir.file("tmp/fvw_broken"));
    // 100 bytes of 'x' named like a history file, which the digest cannot parse.
    WavTestBytes::Store(strNotWav.toStdString(), TaskTestFiles::Bytes(100, 'x'));
    Document().PushUndo(strNotWav);
    Document().GetDigests();
    // The error box appears only once the failed run has ended, so events are delivered until it
    // does.
    ASSERT_TRUE(DeliverUntil([&] { return !vBoxes.empty(); }));
    EXPECT_EQ(vBoxes[0].strHtml, "Invalid file format");
    EXPECT_EQ(vBoxes[0].strCaption, "Notification");
}

TEST_F(TrackEditDocument, ClipboardSurvivesARestartAndANewCopyDeletesTheOld)
{
    const QString strFirst = MakeEdit(1);
    TTrackEditDocument::SetClipboardFile(strFirst);
    // The clipboard path is kept in the application registry, not in any document.
    EXPECT_EQ(TAppRegistry::GetClipboardFile(), strFirst);
    EXPECT_TRUE(TTrackEditDocument::CanPaste());

    // Another window, or a later run: the setting and the file are all there is.
    pDocument = std::make_unique<TestDocument>(player);
    // A document created and destroyed does not remove the clipboard file or its setting.
    pDocument.reset();
    EXPECT_TRUE(TTrackEditDocument::CanPaste());
    EXPECT_EQ(TTrackEditDocument::GetClipboardFile(), strFirst);

    const QString strSecond = MakeEdit(2);
    TTrackEditDocument::SetClipboardFile(strSecond);
    // Setting a new clipboard file deletes the old one.
    EXPECT_FALSE(Exists(strFirst));
    EXPECT_TRUE(Exists(strSecond));
    EXPECT_EQ(TTrackEditDocument::GetClipboardFile(), strSecond);

    fs::remove(strSecond.toStdString());
    // Once its file is gone there is nothing to paste.
    EXPECT_FALSE(TTrackEditDocument::CanPaste());
}

struct ForeignClipboard
{
    const char *pszName;
    // Makes the stored value; returns the path of a file that must survive.
    std::string (*make)(const TempDir &dir);
};

void PrintTo(const ForeignClipboard &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

// A 10-frame track outside tmp that no clipboard change may delete or alter.
std::string Victim(const TempDir &dir)
{
    const std::string victim = dir.file("tracks/Keep.wav");
    TaskTestFiles::WriteTrack(victim, 10, 1);
    return victim;
}

class ForeignClipboardValue : public TrackEditDocument,
                              public ::testing::WithParamInterface<ForeignClipboard>
{ };

TEST_P(ForeignClipboardValue, IsNeitherReadNorDeleted)
{
    const std::string stored = GetParam().make(dir);
    // symlink_status checks the stored name itself, so a link counts as present even if its target
    // is not.
    const bool bStoredExists = fs::exists(fs::symlink_status(stored));
    TAppRegistry::SetClipboardFile(Q(stored));
    // A stored value the document does not accept reads as no clipboard at all.
    EXPECT_EQ(TTrackEditDocument::GetClipboardFile(), "");
    EXPECT_FALSE(TTrackEditDocument::CanPaste());

    const QString strNew = MakeEdit(3);
    TTrackEditDocument::SetClipboardFile(strNew);
    EXPECT_EQ(TAppRegistry::GetClipboardFile(), strNew) << "the setting is replaced";
    // Replacing the setting must not delete what the old value named.
    EXPECT_EQ(fs::exists(fs::symlink_status(stored)), bStoredExists);
    // The track outside tmp is intact: 44 header bytes plus 10 frames of 4 bytes.
    EXPECT_EQ(Contents(dir.file("tracks/Keep.wav")).size(), 44u + 40u);
}

// Values to refuse: a file outside tmp, a link in tmp, a tmp file without the "fvw_" prefix, a
// folder with the prefix, and a relative name.
INSTANTIATE_TEST_SUITE_P(TrackEditDocument, ForeignClipboardValue,
    ::testing::Values(ForeignClipboard { "OutsideTheTemporaryFolder",
                          [](const TempDir &dir) {
                              Victim(dir);
                              return dir.file("tracks/Keep.wav");
                          } },
        ForeignClipboard { "LinkInTheTemporaryFolder",
            [](const TempDir &dir) {
                const std::string link = dir.file("tmp/fvw_link");
                fs::create_symlink(Victim(dir), link);
                return link;
            } },
        ForeignClipboard { "WithoutThePrefix",
            [](const TempDir &dir) {
                Victim(dir);
                const std::string other = dir.file("tmp/other");
                TaskTestFiles::WriteTrack(other, 10, 1);
                return other;
            } },
        ForeignClipboard { "FolderWithThePrefix",
            [](const TempDir &dir) {
                Victim(dir);
                const std::string folder = dir.file("tmp/fvw_folder");
                fs::create_directory(folder);
                return folder;
            } },
        ForeignClipboard { "RelativeName",
            [](const TempDir &dir) {
                Victim(dir);
                return std::string("fvw_relative");
            } }),
    [](const ::testing::TestParamInfo<ForeignClipboard> &row) { return row.param.pszName; });

} // namespace
