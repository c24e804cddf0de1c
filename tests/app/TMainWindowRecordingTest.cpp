/*
 * Checks the main window's recording commands against an in-memory capture device. The fixture
 * feeds buffers of kBufferBytes (16,384) bytes, and each test reads back the WAV track from the
 * track folder, its header sizes and the message boxes shown. A new track name is one above the
 * highest three-digit number before .wav in the folder. The track file appears only with the first
 * buffer, so a stop, a failed create or a failed write before then leaves no file and uses up no
 * number. Record, Pause and Stop also set the actions' texts and tips and the status bar, which
 * the tests compare exactly.
 */
#include "app/TTrackListModel.h"
#include "tests/app/FileSizeLimit.h"
#include "tests/app/RecordingFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>

#include <ostream>

namespace {

// Box texts are compared whole against these. A failed write adds a line naming the stopped track.
const QString kCreateError = QStringLiteral("Error: File could not be created for recording.");
const QString kWriteError =
    QStringLiteral("Error: Data could not be written to file for recording.");

class TMainWindowRecordingTest : public RecordingFixture
{
protected:
    [[nodiscard]] QAction *Action(const char *pszName) const
    {
        return m_pWindow->findChild<QAction *>(QString::fromLatin1(pszName));
    }
    [[nodiscard]] int BoxesWith(const QString &strHtml) const
    {
        int nCount = 0;
        for (const auto &box : Boxes())
            nCount += box.strHtml == strHtml ? 1 : 0;
        return nCount;
    }
};

// One row of the naming table: pszName names the test case, vFiles are put in the track folder,
// and strExpected is what NextTrackName must give, empty when no name is free.
struct NamingCase
{
    const char *pszName;
    QStringList vFiles;
    QString strExpected;
};

// Lets gtest print a row by its name in test names and failure messages instead of as raw bytes.
void PrintTo(const NamingCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class TMainWindowNamingTest : public RecordingFixture,
                              public ::testing::WithParamInterface<NamingCase>
{ };

TEST_P(TMainWindowNamingTest, NextNameIsOneAboveTheHighestNumber)
{
    TMainWindow &window = Create();
    // Each file gets three bytes; only its name matters to NextTrackName.
    for (const QString &strFile : GetParam().vFiles)
        WriteBytes(TrackPath(strFile), { 1, 2, 3 });
    EXPECT_EQ(window.NextTrackName(), GetParam().strExpected);
}

// The highest number counts whatever the prefix, so Song017.wav gives Track018.wav. Take12.wav has
// "e12" as its last three characters before .wav and gives the default Track001.wav. 7.wav gives
// Track008.wav, Live.017.wav reads only 017, and .WAV counts as .wav while .mp3 does not. After
// Track999.wav the number wraps to Track000.wav; with both taken, in any letter case, no name is
// left.
INSTANTIATE_TEST_SUITE_P(Names, TMainWindowNamingTest,
    ::testing::Values(NamingCase { "EmptyFolder", {}, QStringLiteral("Track001.wav") },
        NamingCase { "AnyNameCounts",
            { QStringLiteral("Track001.wav"), QStringLiteral("Song017.wav") },
            QStringLiteral("Track018.wav") },
        NamingCase { "LastThreeNotANumber", { QStringLiteral("Take12.wav") },
            QStringLiteral("Track001.wav") },
        NamingCase { "ShortName", { QStringLiteral("7.wav") }, QStringLiteral("Track008.wav") },
        NamingCase {
            "DotInName", { QStringLiteral("Live.017.wav") }, QStringLiteral("Track018.wav") },
        NamingCase { "OtherExtensionsDoNotCount", { QStringLiteral("Track050.mp3") },
            QStringLiteral("Track001.wav") },
        NamingCase { "ExtensionInAnyCase", { QStringLiteral("SONG017.WAV") },
            QStringLiteral("Track018.wav") },
        NamingCase { "After999ComesTrack000", { QStringLiteral("Track999.wav") },
            QStringLiteral("Track000.wav") },
        NamingCase { "NoFreeName",
            { QStringLiteral("Track999.wav"), QStringLiteral("Track000.wav") }, QString() },
        NamingCase { "TakenInAnotherCase",
            { QStringLiteral("Track999.wav"), QStringLiteral("TRACK000.WAV") }, QString() }),
    [](const ::testing::TestParamInfo<NamingCase> &row) { return row.param.pszName; });

// With Track999.wav and Track000.wav present no name is free, so Record must leave the window idle
// and a fed buffer must create no third file.
TEST_F(TMainWindowRecordingTest, WithoutAFreeNameRecordDoesNothing)
{
    TMainWindow &window = Create();
    WriteBytes(TrackPath(QStringLiteral("Track999.wav")), { 0 });
    WriteBytes(TrackPath(QStringLiteral("Track000.wav")), { 0 });
    window.actToggleRecordExecute();
    EXPECT_FALSE(window.IsRecording());
    EXPECT_EQ(Action("actToggleRecord")->text(), QStringLiteral("Record"));
    Feed(KnownBytes(kBufferBytes, 1));
    EXPECT_EQ(QDir(window.TrackDir()).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(Boxes().empty());
}

// The file is created only with the first buffer, so stopping before one leaves neither a file nor
// a list row.
TEST_F(TMainWindowRecordingTest, StopBeforeAnyBufferWritesNoFile)
{
    TMainWindow &window = Create();
    window.actToggleRecordExecute();
    EXPECT_TRUE(window.IsRecording());
    EXPECT_EQ(window.RecordingName(), QStringLiteral("Track001.wav"));
    window.actToggleRecordExecute();
    EXPECT_FALSE(window.IsRecording());
    EXPECT_TRUE(window.RecordingName().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(TrackPath(QStringLiteral("Track001.wav"))));
    EXPECT_EQ(window.TrackList()->rowCount(), 0);
}

TEST_F(TMainWindowRecordingTest, PausedBuffersAreLeftOutAndTheHeaderCountsTheRest)
{
    TMainWindow &window = Create();
    const auto first = KnownBytes(kBufferBytes, 1);
    const auto paused = KnownBytes(kBufferBytes, 2);
    const auto last = KnownBytes(kBufferBytes, 3);

    window.actToggleRecordExecute();
    EXPECT_EQ(Action("actToggleRecord")->text(), QStringLiteral("Stop"));
    EXPECT_EQ(Action("actToggleRecord")->toolTip(), QStringLiteral("Stop Recording"));
    EXPECT_TRUE(Action("actPauseRecord")->isEnabled());
    EXPECT_FALSE(window.cbxAudioDevices()->isEnabled());
    EXPECT_EQ(window.StatusBarText()->text(), QStringLiteral("Recording to: Track001.wav"));
    Feed(first);
    // One buffer after the 44-byte header.
    EXPECT_EQ(window.BytesWritten(), 44 + 16384);

    window.actPauseRecordExecute();
    EXPECT_TRUE(window.IsPaused());
    EXPECT_EQ(Action("actPauseRecord")->text(), QStringLiteral("Resume"));
    EXPECT_EQ(Action("actPauseRecord")->toolTip(), QStringLiteral("Resume Recording"));
    EXPECT_EQ(window.StatusBarText()->text(), QStringLiteral("Paused: Recording to: Track001.wav"));
    Feed(paused);
    // A buffer fed while paused is dropped, and the count stays the same.
    EXPECT_EQ(window.BytesWritten(), 44 + 16384);

    window.actPauseRecordExecute();
    EXPECT_EQ(Action("actPauseRecord")->text(), QStringLiteral("Pause"));
    Feed(last);
    window.actToggleRecordExecute();

    EXPECT_FALSE(window.IsRecording());
    EXPECT_EQ(Action("actToggleRecord")->text(), QStringLiteral("Record"));
    EXPECT_FALSE(Action("actPauseRecord")->isEnabled());
    EXPECT_TRUE(window.cbxAudioDevices()->isEnabled());
    EXPECT_EQ(
        window.StatusBarText()->text(), QStringLiteral("Track Directory: ") + window.TrackDir());
    const auto bytes = TrackBytes(QStringLiteral("Track001.wav"));
    ASSERT_EQ(bytes.size(), 44u + 32768u);
    // The RIFF size at offset 4 is the data size plus 36, the rest of the 44-byte header; the data
    // size is at offset 40. Here two buffers give 32,768 bytes.
    EXPECT_EQ(Le32(bytes, 4), 32768u + 36u);
    EXPECT_EQ(Le32(bytes, 40), 32768u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 44, bytes.end()), Concat({ first, last }));
    // The stopped track is listed at once, still checked.
    ASSERT_EQ(window.TrackList()->rowCount(), 1);
    EXPECT_EQ(window.TrackList()->Name(0), QStringLiteral("Track001.wav"));
    EXPECT_TRUE(window.TrackList()->IsChecked(0));
}

TEST_F(TMainWindowRecordingTest, PauseWithoutRecordingStaysOff)
{
    TMainWindow &window = Create();
    window.actPauseRecordExecute();
    EXPECT_FALSE(window.IsPaused());
}

TEST_F(TMainWindowRecordingTest, BuffersQueuedAtStopAreNotWritten)
{
    TMainWindow &window = Create();
    const auto first = KnownBytes(kBufferBytes, 1);
    window.actToggleRecordExecute();
    Feed(first);
    // Filled but not yet handled when Stop comes.
    ASSERT_TRUE(m_pDevice->FillBuffer(KnownBytes(kBufferBytes, 2)));
    window.actToggleRecordExecute();
    // Delivers the pending buffer notice after Stop, showing that the buffer is dropped rather
    // than merely not yet handled.
    QCoreApplication::sendPostedEvents();
    const auto bytes = TrackBytes(QStringLiteral("Track001.wav"));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 44, bytes.end()), first);
    EXPECT_EQ(Le32(bytes, 40), 16384u);
}

// A recorder whose device failed to open records nothing: Record opens it again, and when that
// fails too the window stays idle with the recorder's error on screen.
TEST_F(TMainWindowRecordingTest, RecordOpensAFailedRecorderAgainOrStaysIdle)
{
    // Two Open failures are set up. One is met when the window is created (the first box), the
    // other when the first Record opens the device again (the second box). The second Record then
    // opens the device.
    m_pDevice->FailOn(MemoryCaptureDevice::Operation::Open, 0, CaptureBadDevice);
    m_pDevice->FailOn(MemoryCaptureDevice::Operation::Open, 0, CaptureBusy);
    TMainWindow &window = Create();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_FALSE(m_pDevice->IsOpen());

    window.actToggleRecordExecute();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].strHtml, QStringLiteral("Can't open WAVE In Device! -- 00000004"));
    EXPECT_EQ(Boxes()[1].strCaption, QStringLiteral("Notification"));
    EXPECT_FALSE(window.IsRecording());
    EXPECT_EQ(Action("actToggleRecord")->text(), QStringLiteral("Record"));
    EXPECT_EQ(window.StatusBarText()->text(),
        QStringLiteral("Track Directory: ") + window.TrackDir().toHtmlEscaped());

    // No failure is left for this Open, so Record starts the device and records.
    window.actToggleRecordExecute();
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_TRUE(m_pDevice->IsStarted());
    ASSERT_TRUE(window.IsRecording());
    EXPECT_EQ(window.StatusBarText()->text(), QStringLiteral("Recording to: Track001.wav"));
    EXPECT_EQ(Action("actToggleRecord")->statusTip(), QStringLiteral("Stop Recording"));
    const auto bytes = KnownBytes(kBufferBytes, 1);
    Feed(bytes);
    window.actPauseRecordExecute();
    EXPECT_EQ(Action("actPauseRecord")->toolTip(), QStringLiteral("Resume Recording"));
    EXPECT_EQ(Action("actPauseRecord")->statusTip(), QStringLiteral("Resume Recording"));
    window.actToggleRecordExecute();
    EXPECT_EQ(TrackBytes(QStringLiteral("Track001.wav")).size(), 44 + bytes.size());
}

TEST_F(TMainWindowRecordingTest, FolderThatCannotHoldTheFileEndsTheRecordingWithTheBox)
{
    TMainWindow &window = Create();
    // With the folder gone, Record still starts, but creating the file at the first buffer fails.
    ASSERT_TRUE(QDir(window.TrackDir()).removeRecursively());
    window.actToggleRecordExecute();
    ASSERT_TRUE(window.IsRecording());
    Feed(KnownBytes(kBufferBytes, 1));
    EXPECT_FALSE(window.IsRecording());
    EXPECT_TRUE(window.RecordingName().isEmpty());
    EXPECT_EQ(Action("actToggleRecord")->text(), QStringLiteral("Record"));
    const auto vBoxes = Boxes();
    ASSERT_EQ(vBoxes.size(), 1u);
    EXPECT_EQ(vBoxes[0].strHtml, kCreateError);
    EXPECT_EQ(vBoxes[0].strCaption, QStringLiteral("Notification"));
    EXPECT_EQ(vBoxes[0].vButtons, QList<int> { 1 });
    // Buffers after the stop are ignored and raise no second box.
    Feed(KnownBytes(kBufferBytes, 2));
    EXPECT_EQ(Boxes().size(), 1u);
}

// The first write that fails ends the recording: the whole frames written stay under their
// header, one box tells why, and the user is back at Record. A Record pressed on the full disk
// leaves no empty track behind and uses up no number.
TEST_F(TMainWindowRecordingTest, AFullDiskStopsTheRecordingWithOneBox)
{
    TMainWindow &window = Create();
    const auto first = KnownBytes(kBufferBytes, 1);
    const auto torn = KnownBytes(kBufferBytes, 2);
    const auto whileBoxOpen = KnownBytes(kBufferBytes, 3);
    window.actToggleRecordExecute();
    Feed(first);
    {
        // Room for one frame and a half of the next buffer.
        const FileSizeLimit limit(44 + kBufferBytes + 6);
        // The box's own message loop handles the next buffer.
        UtilFuncs::SetMessageBoxHook([&](const UtilFuncs::MessageBoxRequest &request) {
            // The hook records the request and feeds a buffer as the open box's loop would. The
            // single box counted below shows that this buffer is dropped, because the recording
            // has already stopped.
            m_vBoxes.push_back(request);
            Feed(whileBoxOpen);
            return 1;
        });
        Feed(torn);
    }
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].strHtml,
        kWriteError + QStringLiteral("<br>Recording to Track001.wav has stopped."));
    EXPECT_EQ(Boxes()[0].strCaption, QStringLiteral("Notification"));
    EXPECT_FALSE(window.IsRecording());
    EXPECT_EQ(Action("actToggleRecord")->text(), QStringLiteral("Record"));
    EXPECT_EQ(Action("actToggleRecord")->statusTip(), QStringLiteral("Record Track"));
    EXPECT_TRUE(window.StatusBarText()->text().startsWith(QStringLiteral("Track Directory: ")));

    const auto bytes = TrackBytes(QStringLiteral("Track001.wav"));
    // Stereo 16-bit frames take 4 bytes. Of the 6 bytes of room past the first buffer, one whole
    // frame is kept and the 2 bytes of the torn next frame are not.
    const std::vector<std::uint8_t> frame(torn.begin(), torn.begin() + 4);
    const auto expected = Concat({ first, frame });
    ASSERT_EQ(bytes.size(), 44 + expected.size());
    EXPECT_EQ(Le32(bytes, 40), expected.size());
    EXPECT_EQ(Le32(bytes, 4), expected.size() + 36);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 44));

    // Record again on the full disk: once without room for the header, once with room for the
    // header but not for one frame.
    const std::pair<rlim_t, QString> rows[] = {
        { 20, kCreateError },
        { 46, kWriteError + QStringLiteral("<br>Recording to Track002.wav has stopped.") },
    };
    // 20 bytes cannot hold the 44-byte header, so the create fails. 46 bytes leave 2 bytes after
    // the header, less than one 4-byte frame, so the first write fails. Either way no Track002.wav
    // remains and that name stays next.
    for (const auto &[nRoom, strBox] : rows) {
        // Each row counts only its own boxes.
        m_vBoxes.clear();
        const FileSizeLimit limit(nRoom);
        window.actToggleRecordExecute();
        ASSERT_TRUE(window.IsRecording());
        Feed(KnownBytes(kBufferBytes, 4));
        EXPECT_FALSE(window.IsRecording()) << nRoom;
        ASSERT_EQ(Boxes().size(), 1u) << nRoom;
        EXPECT_EQ(Boxes()[0].strHtml, strBox) << nRoom;
        EXPECT_FALSE(QFileInfo::exists(TrackPath(QStringLiteral("Track002.wav")))) << nRoom;
        EXPECT_EQ(window.NextTrackName(), QStringLiteral("Track002.wav")) << nRoom;
    }
}

TEST_F(TMainWindowRecordingTest, TheTrackStopsGrowingAtTheLargestSizeAndTheUserIsTold)
{
    TMainWindow &window = Create();
    // The 2 GiB limit, brought down to one buffer and a half-frame-aligned bit.
    window.RecordingFile().SetMaxDataBytes(kBufferBytes + 402);
    const auto first = KnownBytes(kBufferBytes, 1);
    const auto second = KnownBytes(kBufferBytes, 2);
    window.actToggleRecordExecute();
    Feed(first);
    EXPECT_TRUE(window.IsRecording());
    Feed(second);

    EXPECT_FALSE(window.IsRecording());
    EXPECT_EQ(Action("actToggleRecord")->text(), QStringLiteral("Record"));
    const auto vBoxes = Boxes();
    ASSERT_EQ(vBoxes.size(), 1u);
    EXPECT_EQ(vBoxes[0].strCaption, QStringLiteral("Notification"));
    EXPECT_TRUE(vBoxes[0].strHtml.contains(QStringLiteral("Track001.wav")));
    const auto bytes = TrackBytes(QStringLiteral("Track001.wav"));
    const std::vector<std::uint8_t> part(second.begin(), second.begin() + 400);
    const auto expected = Concat({ first, part });
    ASSERT_EQ(bytes.size(), 44 + expected.size());
    EXPECT_EQ(Le32(bytes, 40), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 44));

    // Later buffers add nothing to the stopped track.
    Feed(KnownBytes(kBufferBytes, 3));
    EXPECT_EQ(TrackBytes(QStringLiteral("Track001.wav")).size(), 44 + expected.size());
}

TEST_F(TMainWindowRecordingTest, ClosingTheWindowWhileRecordingFinishesTheTrack)
{
    TMainWindow &window = Create();
    const auto first = KnownBytes(kBufferBytes, 1);
    window.actToggleRecordExecute();
    Feed(first);
    // Closing finishes the header, so the data size counts the one buffer written.
    EXPECT_TRUE(window.close());
    const auto bytes = TrackBytes(QStringLiteral("Track001.wav"));
    ASSERT_EQ(bytes.size(), 44 + first.size());
    EXPECT_EQ(Le32(bytes, 40), first.size());
}

TEST_F(TMainWindowRecordingTest, SeparateWindowsKeepSeparateRecordings)
{
    TMainWindow &window = Create();
    window.actToggleRecordExecute();
    Feed(KnownBytes(kBufferBytes, 1));
    ASSERT_TRUE(window.RecordingFile().IsOpen());
    // A second window of the same process finds no recording of its own.
    auto pDevice = std::make_shared<MemoryCaptureDevice>();
    // A second window with its own device. Its buffer handler finds no recording and must leave
    // the first window's file open and untouched.
    TMainWindow other([pDevice] { return pDevice; });
    EXPECT_FALSE(other.RecordingFile().IsOpen());
    other.OnWaverInBufferReady();
    EXPECT_TRUE(window.RecordingFile().IsOpen());
    window.actToggleRecordExecute();
    // Only the first window's single buffer is counted.
    EXPECT_EQ(Le32(TrackBytes(QStringLiteral("Track001.wav")), 40), kBufferBytes);
}

} // namespace
