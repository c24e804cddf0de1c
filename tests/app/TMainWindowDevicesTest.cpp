/*
 * Checks what the main window does with the audio devices at start-up and as the user changes
 * them. Each test describes sound cards with AddCard and creates the window over the fixture's
 * in-memory capture device. Values(card, line, control) reads back what the window wrote to a
 * line; as the comments note, control 0 carries the mute and control 1 the level. The tests cover
 * defaults from empty settings, the track folder, the missing-help notice and which input line is
 * picked. They also cover a start with no device, switching device and line, the level slider, and
 * returning filled capture buffers.
 */
#include "editor/TBufferPaint.h"
#include "tests/app/MainWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <ostream>

namespace {

class TMainWindowDevicesTest : public MainWindowFixture
{ };

TEST_F(TMainWindowDevicesTest, EmptySettingsGiveTheDefaultsAndMonitoringOnTheDefaultDevice)
{
    const QString strDocuments = MakeDocuments();
    AddCard(L"Card A", { L"Microphone", L"Line In", L"Stereo Mix", L"CD Audio" });
    TMainWindow &window = Create();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Korvantel CD Recorder and Editor"));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(234, 234, 234));
    EXPECT_EQ(window.font().pointSize(), 8);
    // With empty settings the level slider starts at 50 and the target percent at 90.
    EXPECT_EQ(window.InputLevel()->value(), 50);
    EXPECT_EQ(window.lblLevelValue()->text(), QStringLiteral("50%"));
    EXPECT_FALSE(window.ckbAutoSetLevel()->isChecked());
    EXPECT_EQ(window.TargetPercent(), 90);

    // Row 0 of the device list is the default device and each card follows it, so one card gives
    // two rows.
    ASSERT_EQ(window.cbxAudioDevices()->count(), 2);
    EXPECT_EQ(window.cbxAudioDevices()->itemText(0), QStringLiteral("Default Recording Device"));
    EXPECT_EQ(window.cbxAudioDevices()->itemText(1), QStringLiteral("Card A"));
    EXPECT_EQ(window.cbxAudioDevices()->currentIndex(), 0);
    EXPECT_EQ(window.GetDeviceName(0), L"Default Recording Device");
    // An index past the end or below zero yields an empty name.
    EXPECT_EQ(window.GetDeviceName(2), L"");
    EXPECT_EQ(window.GetDeviceName(-1), L"");
    ASSERT_EQ(window.cbxAudioSources()->count(), 4);
    // Stereo Mix, row 2, is picked as the only line whose name contains Mix, Wave or Hear.
    EXPECT_EQ(window.cbxAudioSources()->currentIndex(), 2);
    EXPECT_EQ(window.GetSourceName(2), L"Stereo Mix");

    // The chosen line is unmuted and set to 50 %: 32767 on 0..65535.
    EXPECT_EQ(Values(0, 2, 0), (std::vector<uint32_t> { 0, 0 }));
    EXPECT_EQ(Values(0, 2, 1), (std::vector<uint32_t> { 32767, 32767 }));
    // Only the chosen line is changed: the microphone's level stays 0.
    EXPECT_EQ(Values(0, 0, 1), (std::vector<uint32_t> { 0, 0 }));

    const QString strTrackDir = QDir(strDocuments).filePath(QStringLiteral("KorvantelTracks"));
    EXPECT_EQ(window.TrackDir(), strTrackDir);
    EXPECT_TRUE(QFileInfo(strTrackDir).isDir());
    // Importing starts in the documents folder, not in the track folder.
    EXPECT_EQ(window.ImportTrackInitDir(), strDocuments);
    EXPECT_EQ(window.StatusBarText()->text(), QStringLiteral("Track Directory: ") + strTrackDir);

    // -1 stands for the default device, row 0 of the list, which capture opens from empty
    // settings.
    EXPECT_EQ(m_pDevice->OpenedDevice(), -1);
    EXPECT_TRUE(m_pDevice->IsStarted());
    EXPECT_TRUE(window.UpdateTimer()->isActive());
    EXPECT_EQ(window.UpdateTimer()->interval(), 1000);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TMainWindowDevicesTest, WithoutDocumentsFolderTheTracksGoToTheHomeFolder)
{
    AddCard(L"Card A", { L"Microphone" });
    TMainWindow &window = Create();
    // MakeDocuments is not called here, so the track folder falls back to the home folder.
    EXPECT_EQ(window.TrackDir(), QDir(Home()).filePath(QStringLiteral("KorvantelTracks")));
    EXPECT_TRUE(QFileInfo(window.TrackDir()).isDir());
}

TEST_F(TMainWindowDevicesTest, MissingHelpIsReportedOnceWithTheNotice)
{
    AddCard(L"Card A", { L"Microphone" });
    Create();
    ASSERT_FALSE(m_vBoxes.empty());
    EXPECT_EQ(m_vBoxes.front().kind, UtilFuncs::MessageBoxKind::Notification);
    EXPECT_EQ(m_vBoxes.front().strCaption, QStringLiteral("Notification"));
    EXPECT_EQ(
        m_vBoxes.front().strHtml, QStringLiteral("HtmlHelp is not installed on this computer."));
    // Only one notice is raised during creation, not one per attempt.
    EXPECT_EQ(m_vBoxes.size(), 1u);
}

// One default-line case: a printable name, the card's line names, and the row expected to be
// chosen.
struct DefaultLineCase
{
    const char *pszName;
    std::vector<std::wstring> vLines;
    int nExpected;
};

// Lets gtest print the case by its name instead of dumping the struct's bytes.
void PrintTo(const DefaultLineCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class TMainWindowDefaultLineTest : public MainWindowFixture,
                                   public ::testing::WithParamInterface<DefaultLineCase>
{ };

TEST_P(TMainWindowDefaultLineTest, TheLastLineNamingWaveMixOrHearIsChosen)
{
    AddCard(L"Card A", GetParam().vLines);
    TMainWindow &window = Create();
    EXPECT_EQ(window.cbxAudioSources()->count(), static_cast<int>(GetParam().vLines.size()));
    EXPECT_EQ(window.cbxAudioSources()->currentIndex(), GetParam().nExpected);
}

// Traced: of Stereo Mix (2) and Wave Out Mix (3) the last, 3, wins; no match gives 0; "What U
// Hear" is row 1; "WAVE" matches despite case; "Remixer" matches Mix inside a word; a match only
// at row 0 gives 0; no lines leave no row, -1.
INSTANTIATE_TEST_SUITE_P(Lines, TMainWindowDefaultLineTest,
    ::testing::Values(DefaultLineCase { "LastMatchWins",
                          { L"Microphone", L"Line In", L"Stereo Mix", L"Wave Out Mix" }, 3 },
        DefaultLineCase { "NoMatchGivesTheFirst", { L"Microphone", L"Line In", L"CD Audio" }, 0 },
        DefaultLineCase { "Hear", { L"Line In", L"What U Hear", L"Microphone" }, 1 },
        DefaultLineCase { "WaveInAnyCase", { L"Mic", L"WAVE", L"Line" }, 1 },
        DefaultLineCase { "MixInsideAWord", { L"Mic", L"Remixer", L"Aux" }, 1 },
        DefaultLineCase { "MatchFirstThenNone", { L"Wave", L"Mic", L"Line" }, 0 },
        DefaultLineCase { "NoLines", {}, -1 }),
    [](const ::testing::TestParamInfo<DefaultLineCase> &row) { return row.param.pszName; });

TEST_F(TMainWindowDevicesTest, WithoutSoundCardTheRecorderErrorIsShownAndTheWindowWorks)
{
    // No recording device at all: the device list stays empty and the recorder cannot open.
    m_pDevice->FailOn(MemoryCaptureDevice::Operation::Open, 0, CaptureBadDevice);
    TMainWindow &window = Create();

    EXPECT_EQ(window.cbxAudioDevices()->count(), 0);
    EXPECT_EQ(window.cbxAudioSources()->count(), 0);
    const auto vBoxes = Boxes();
    ASSERT_EQ(vBoxes.size(), 1u);
    EXPECT_EQ(vBoxes[0].strCaption, QStringLiteral("Notification"));
    // The error box offers a single button and is owned by the main window.
    EXPECT_EQ(vBoxes[0].vButtons, QList<int> { 1 });
    EXPECT_EQ(vBoxes[0].strHtml, QStringLiteral("Can't open WAVE In Device! -- 00000002"));
    EXPECT_EQ(vBoxes[0].pOwner, &window);

    EXPECT_TRUE(window.UpdateTimer()->isActive());
    EXPECT_FALSE(m_pDevice->IsOpen());
    EXPECT_TRUE(QFileInfo(window.TrackDir()).isDir());
    EXPECT_EQ(window.lblLevelValue()->text(), QStringLiteral("50%"));
    window.InputLevel()->setValue(70);
    EXPECT_EQ(window.lblLevelValue()->text(), QStringLiteral("70%"));
    // A buffer-ready call and close still go through while no device is open.
    window.OnWaverInBufferReady();
    EXPECT_TRUE(window.close());
}

TEST_F(TMainWindowDevicesTest, ChoosingAnotherDeviceMovesTheRecorderAndListsItsLines)
{
    AddCard(L"Card A", { L"Microphone", L"Stereo Mix" });
    AddCard(L"Card B", { L"Line In", L"Mic", L"CD" });
    TMainWindow &window = Create();
    ASSERT_EQ(window.cbxAudioDevices()->count(), 3);

    window.cbxAudioDevices()->setCurrentIndex(2);
    // The change handler is called directly after the row is set.
    window.cbxAudioDevicesChange();

    // Row 2 is Card B; rows run one ahead of devices because row 0 is the default, so capture
    // reopens on device 1.
    EXPECT_EQ(m_pDevice->OpenedDevice(), 1);
    EXPECT_TRUE(m_pDevice->IsStarted());
    ASSERT_EQ(window.cbxAudioSources()->count(), 3);
    EXPECT_EQ(window.cbxAudioSources()->itemText(0), QStringLiteral("Line In"));
    // None of Card B's lines name Wave, Mix or Hear, so its first line, row 0, is chosen.
    EXPECT_EQ(window.cbxAudioSources()->currentIndex(), 0);
    // Card B's first line is unmuted and set to the level.
    EXPECT_EQ(Values(1, 0, 0), (std::vector<uint32_t> { 0, 0 }));
    EXPECT_EQ(Values(1, 0, 1), (std::vector<uint32_t> { 32767, 32767 }));
}

TEST_F(TMainWindowDevicesTest, TheLevelSliderSetsTheChosenLine)
{
    AddCard(L"Card A", { L"Microphone", L"Line In" });
    TMainWindow &window = Create();
    window.cbxAudioSources()->setCurrentIndex(1);
    window.cbxAudioSourcesChange();
    window.InputLevel()->setValue(100);
    EXPECT_EQ(window.lblLevelValue()->text(), QStringLiteral("100%"));
    // 100 % maps to the full 65535 on both channels, and 0 % below maps to 0.
    EXPECT_EQ(Values(0, 1, 1), (std::vector<uint32_t> { 65535, 65535 }));
    window.InputLevel()->setValue(0);
    EXPECT_EQ(Values(0, 1, 1), (std::vector<uint32_t> { 0, 0 }));
}

TEST_F(TMainWindowDevicesTest, BuffersOfTheRecorderAreTakenAndHandedBack)
{
    AddCard(L"Card A", { L"Microphone" });
    TMainWindow &window = Create();
    // Eight buffers of 16384 bytes each.
    const std::vector<std::uint8_t> bytes(16384, 7);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(m_pDevice->FillBuffer(bytes));
    // Filled buffers are held in events posted to the window, so none is returned until those
    // events are delivered.
    EXPECT_EQ(m_pDevice->QueuedHeaders(), 0);
    QCoreApplication::sendPostedEvents(&window);
    // Every buffer went back to the device, so capture goes on.
    EXPECT_EQ(m_pDevice->QueuedHeaders(), 8);
    // A ninth fill succeeds because the returned buffers are free again.
    EXPECT_TRUE(m_pDevice->FillBuffer(bytes));
}

} // namespace
