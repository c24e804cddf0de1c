/*
 * Checks how the main window reads its settings at start and writes them on close. The values
 * covered are the input level, the automatic reduction box, the chosen device and source
 * positions, the folders, the target percent and the input panel's height. Values are stored
 * before Create and read back with Stored after close, while Values reads the levels the fixture's
 * mixer model received. The last tests cover the close query sent to editor windows, where the
 * first refusal keeps the main window open and editors whose widget is gone are skipped.
 */
#include "tests/app/MainWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QWidget>

namespace {

// Section names: most values sit under Settings, while the track folder and the target sit under
// Options.
const QString kSettings = QStringLiteral("Settings");
const QString kOptions = QStringLiteral("Options");

class TMainWindowSettingsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // One card with three sources; the device list then holds two entries, as the out-of-range
        // test shows.
        AddCard(L"Card A", { L"Microphone", L"Line In", L"Stereo Mix" });
    }
};

TEST_F(TMainWindowSettingsTest, StoredLevelsAreClampedAndReachTheMixer)
{
    // 150 is above the slider's range and is clamped to 100, which reaches the mixer as 65,535 on
    // both channels.
    Store(kSettings, QStringLiteral("InputLevel"), QStringLiteral("150"));
    TMainWindow &window = Create();
    EXPECT_EQ(window.InputLevel()->value(), 100);
    EXPECT_EQ(window.lblLevelValue()->text(), QStringLiteral("100%"));
    EXPECT_EQ(Values(0, 2, 1), (std::vector<uint32_t> { 65535, 65535 }));
}

TEST_F(TMainWindowSettingsTest, NegativeStoredLevelBecomesZero)
{
    // Below the range, so clamped to 0, which the mixer also receives as 0 on both channels.
    Store(kSettings, QStringLiteral("InputLevel"), QStringLiteral("-5"));
    TMainWindow &window = Create();
    EXPECT_EQ(window.InputLevel()->value(), 0);
    EXPECT_EQ(window.lblLevelValue()->text(), QStringLiteral("0%"));
    EXPECT_EQ(Values(0, 2, 1), (std::vector<uint32_t> { 0, 0 }));
}

TEST_F(TMainWindowSettingsTest, StoredValuesAreRestoredByListPosition)
{
    // A second card whose sources come in another order than Card A's, so restoring position 1
    // picks "Mic" on this card.
    AddCard(L"Card B", { L"Line In", L"Mic", L"CD" });
    const QString strTrackDir = QDir(Home()).filePath(QStringLiteral("Elsewhere"));
    Store(kSettings, QStringLiteral("InputLevel"), QStringLiteral("30"));
    Store(kSettings, QStringLiteral("AutoReduceLevel"), QStringLiteral("1"));
    // Device position 2 is Card B, the second card, which the window opens as device 1.
    Store(kSettings, QStringLiteral("AudioDevice"), QStringLiteral("2"));
    Store(kSettings, QStringLiteral("AudioSource"), QStringLiteral("1"));
    Store(kSettings, QStringLiteral("ImportTrackInitDir"), QStringLiteral("/some/import"));
    Store(kOptions, QStringLiteral("TrackDir"), strTrackDir);
    Store(kOptions, QStringLiteral("TargetPercent"), QStringLiteral("150"));

    TMainWindow &window = Create();
    EXPECT_EQ(window.InputLevel()->value(), 30);
    EXPECT_TRUE(window.ckbAutoSetLevel()->isChecked());
    EXPECT_EQ(window.cbxAudioDevices()->currentIndex(), 2);
    EXPECT_EQ(window.cbxAudioSources()->currentIndex(), 1);
    EXPECT_EQ(window.GetSourceName(1), L"Mic");
    EXPECT_EQ(window.ImportTrackInitDir(), QStringLiteral("/some/import"));
    EXPECT_EQ(window.TrackDir(), strTrackDir);
    EXPECT_TRUE(QFileInfo(strTrackDir).isDir());
    // The target is not clamped.
    EXPECT_EQ(window.TargetPercent(), 150);
    // Monitoring runs on Card B, whose "Mic" line got the level.
    EXPECT_EQ(m_pDevice->OpenedDevice(), 1);
    EXPECT_EQ(Values(1, 1, 0), (std::vector<uint32_t> { 0, 0 }));
    // 30 % of 65,535 is 19,660.5, which the mixer holds as 19,660.
    EXPECT_EQ(Values(1, 1, 1), (std::vector<uint32_t> { 19660, 19660 }));
}

TEST_F(TMainWindowSettingsTest, PositionsOutsideTheListsAreIgnored)
{
    // 3 is past both lists: the device box falls back to 0 and opens no card, while the source box
    // shows position 2.
    Store(kSettings, QStringLiteral("AudioDevice"), QStringLiteral("3"));
    Store(kSettings, QStringLiteral("AudioSource"), QStringLiteral("3"));
    TMainWindow &window = Create();
    EXPECT_EQ(window.cbxAudioDevices()->count(), 2);
    EXPECT_EQ(window.cbxAudioDevices()->currentIndex(), 0);
    EXPECT_EQ(window.cbxAudioSources()->currentIndex(), 2);
    EXPECT_EQ(m_pDevice->OpenedDevice(), -1);
}

TEST_F(TMainWindowSettingsTest, AnUnreadableValueEndsTheReading)
{
    Store(kSettings, QStringLiteral("InputLevel"), QStringLiteral("70"));
    // "yes" is not a number, so reading stops here: the level read before it stays, and the device
    // and target after it are not applied.
    Store(kSettings, QStringLiteral("AutoReduceLevel"), QStringLiteral("yes"));
    Store(kSettings, QStringLiteral("AudioDevice"), QStringLiteral("1"));
    Store(kOptions, QStringLiteral("TargetPercent"), QStringLiteral("40"));
    TMainWindow &window = Create();
    EXPECT_EQ(window.InputLevel()->value(), 70);
    EXPECT_FALSE(window.ckbAutoSetLevel()->isChecked());
    EXPECT_EQ(window.cbxAudioDevices()->currentIndex(), 0);
    // The stored 40 was never read, so the target keeps its default.
    EXPECT_EQ(window.TargetPercent(), 90);
}

TEST_F(TMainWindowSettingsTest, ClosingStopsMonitoringThenWritesTheSettingsAsTexts)
{
    // The documents folder becomes the default import folder and the parent of the default track
    // folder, both written on close.
    const QString strDocuments = MakeDocuments();
    TMainWindow &window = Create();
    window.show();
    window.cbxAudioDevices()->setCurrentIndex(1);
    // The change handlers are called directly after each setCurrentIndex, so the window acts on
    // the new positions before it closes.
    window.cbxAudioDevicesChange();
    window.cbxAudioSources()->setCurrentIndex(1);
    window.cbxAudioSourcesChange();
    window.InputLevel()->setValue(42);
    window.ckbAutoSetLevel()->setChecked(true);
    int nClosed = 0;
    QObject::connect(&window, &TMainWindow::Closed, [&nClosed] { ++nClosed; });

    // close returns true only when the close went ahead; Closed must then fire exactly once.
    EXPECT_TRUE(window.close());

    EXPECT_EQ(nClosed, 1);
    // The device is closed and the timer stopped: monitoring does not outlive the close.
    EXPECT_FALSE(m_pDevice->IsOpen());
    EXPECT_FALSE(window.UpdateTimer()->isActive());
    EXPECT_EQ(Stored(kSettings, QStringLiteral("InputLevel")), QStringLiteral("42"));
    EXPECT_EQ(Stored(kSettings, QStringLiteral("AutoReduceLevel")), QStringLiteral("1"));
    EXPECT_EQ(Stored(kSettings, QStringLiteral("AudioDevice")), QStringLiteral("1"));
    EXPECT_EQ(Stored(kSettings, QStringLiteral("AudioSource")), QStringLiteral("1"));
    EXPECT_EQ(Stored(kSettings, QStringLiteral("ImportTrackInitDir")), strDocuments);
    EXPECT_EQ(Stored(kOptions, QStringLiteral("TrackDir")),
        QDir(strDocuments).filePath(QStringLiteral("KorvantelTracks")));
    // The default target is written even though it was never changed.
    EXPECT_EQ(Stored(kOptions, QStringLiteral("TargetPercent")), QStringLiteral("90"));
    // The panel's height is stored as its pixel count, read back at the next start.
    EXPECT_EQ(Stored(QStringLiteral("MainWindowSettings"), QStringLiteral("Panel1.Height")),
        QString::number(window.Panel1()->height()));
}

TEST_F(TMainWindowSettingsTest, WrittenSettingsComeBackAtTheNextStart)
{
    {
        // This window is closed inside the block, so its settings are written before the second
        // Create reads them.
        TMainWindow &window = Create();
        window.InputLevel()->setValue(64);
        window.cbxAudioDevices()->setCurrentIndex(1);
        window.cbxAudioDevicesChange();
        window.cbxAudioSources()->setCurrentIndex(0);
        window.cbxAudioSourcesChange();
        ASSERT_TRUE(window.close());
    }
    TMainWindow &window = Create();
    EXPECT_EQ(window.InputLevel()->value(), 64);
    EXPECT_EQ(window.cbxAudioDevices()->currentIndex(), 1);
    EXPECT_EQ(window.cbxAudioSources()->currentIndex(), 0);
}

TEST_F(TMainWindowSettingsTest, WithoutDevicesTheChosenPositionsAreWrittenAsMinusOne)
{
    // An empty mixer model has no cards, so neither list has a current entry and both positions
    // are written as -1.
    Model() = MemoryMixerModel();
    TMainWindow &window = Create();
    ASSERT_TRUE(window.close());
    EXPECT_EQ(Stored(kSettings, QStringLiteral("AudioDevice")), QStringLiteral("-1"));
    EXPECT_EQ(Stored(kSettings, QStringLiteral("AudioSource")), QStringLiteral("-1"));
}

TEST_F(TMainWindowSettingsTest, TheInputPanelKeepsItsHeight)
{
    Store(QStringLiteral("MainWindowSettings"), QStringLiteral("Panel1.Height"),
        QStringLiteral("200"));
    TMainWindow &window = Create();
    window.show();
    EXPECT_EQ(window.Panel1()->height(), 200);
}

// An editor window that answers the close query and logs that it was asked.
struct EditorProbe
{
    // Stands in for an editor window; only its address is handed to the main window.
    QWidget window;
    bool bAnswer = true;
    int nAsked = 0;
    QWidget *pSender = nullptr;

    // The callback captures this, so the probe must outlive any close that may call it.
    TMainWindow::EditorCloseQuery Query()
    {
        return [this](QWidget *pFrom) {
            ++nAsked;
            pSender = pFrom;
            return bAnswer;
        };
    }
};

TEST_F(TMainWindowSettingsTest, TheFirstEditorThatRefusesKeepsTheWindowOpen)
{
    TMainWindow &window = Create();
    EditorProbe first;
    EditorProbe second;
    // The first editor refuses, so the close must stop at it.
    first.bAnswer = false;
    window.AddEditorWindow(&first.window, first.Query());
    window.AddEditorWindow(&second.window, second.Query());
    int nClosed = 0;
    QObject::connect(&window, &TMainWindow::Closed, [&nClosed] { ++nClosed; });

    // The refusal stops the close: the second editor is never asked, Closed is not sent,
    // monitoring keeps running and no setting is written.
    EXPECT_FALSE(window.close());

    EXPECT_EQ(first.nAsked, 1);
    EXPECT_EQ(first.pSender, &window);
    EXPECT_EQ(second.nAsked, 0);
    EXPECT_EQ(nClosed, 0);
    EXPECT_TRUE(m_pDevice->IsStarted());
    EXPECT_TRUE(window.UpdateTimer()->isActive());
    // "<missing>" is what Stored gives back for a key that was never written.
    EXPECT_EQ(Stored(kSettings, QStringLiteral("InputLevel")), QStringLiteral("<missing>"));
}

TEST_F(TMainWindowSettingsTest, EditorsAreAskedInTheOrderTheyWereOpened)
{
    TMainWindow &window = Create();
    std::vector<int> vOrder;
    // This editor's widget is deleted before the close, so its query is skipped and only editors 1
    // and 2 answer, in the order they were added.
    auto gone = std::make_unique<QWidget>();
    window.AddEditorWindow(gone.get(), [&](QWidget *) {
        vOrder.push_back(0);
        return true;
    });
    QWidget editor1;
    QWidget editor2;
    window.AddEditorWindow(&editor1, [&](QWidget *) {
        vOrder.push_back(1);
        return true;
    });
    window.AddEditorWindow(&editor2, [&](QWidget *) {
        vOrder.push_back(2);
        return true;
    });
    gone.reset();

    EXPECT_TRUE(window.close());
    EXPECT_EQ(vOrder, (std::vector<int> { 1, 2 }));
    // Once every live editor agreed, the close goes on and writes the default level of 50.
    EXPECT_EQ(Stored(kSettings, QStringLiteral("InputLevel")), QStringLiteral("50"));
}

} // namespace
