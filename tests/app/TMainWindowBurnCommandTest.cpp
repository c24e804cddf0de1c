/*
 * Sends the checked tracks through the main window's Burn command into a disc image file rather
 * than to a drive. SetUp uses an environment variable to point the image recorder at a temporary
 * folder. AddTrack writes a track whose audio bytes are known, and Check ticks its box in the
 * track list. The tests trigger the command and drive the modal burner dialog through WhenModal.
 * They then read the image back and compare it byte for byte with the padded audio.
 */
#include "app/TTrackListModel.h"
#include "burn/TBurnerForm.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/RecordingFixture.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// Bytes in one audio CD sector; the image holds each track rounded up to whole sectors of this
// size.
constexpr std::size_t kBlockBytes = 2352;

class TMainWindowBurnCommandTest : public RecordingFixture
{
protected:
    void SetUp() override
    {
        // Each test starts with the plan variable unset and the recorder aimed at m_discs, where
        // disc1.bin and disc1.cue are looked for afterwards.
        RecordingFixture::SetUp();
        ::unsetenv("KORVANTEL_IMAGE_RECORDER_PLAN");
        ::setenv("KORVANTEL_IMAGE_RECORDER", m_discs.path().c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("KORVANTEL_IMAGE_RECORDER");
        RecordingFixture::TearDown();
    }

    // A track of the track format whose audio is known bytes; returns the audio.
    std::vector<std::uint8_t> AddTrack(
        const QString &strName, std::size_t nAudioBytes, unsigned nSeed)
    {
        // WriteWav lays down a stereo 44.1 kHz 16-bit file of the given audio size. The bytes from
        // offset 44, where that header ends, are then overwritten with seeded data, so the image
        // can be checked exactly.
        WriteWav(TrackPath(strName), 2, 44100, 16, static_cast<std::uint32_t>(nAudioBytes));
        const std::vector<std::uint8_t> vAudio = KnownBytes(nAudioBytes, nSeed);
        QFile file(TrackPath(strName));
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(44);
        file.write(
            reinterpret_cast<const char *>(vAudio.data()), static_cast<qint64>(vAudio.size()));
        return vAudio;
    }

    void Check(const QString &strName)
    {
        TTrackListModel &model = *m_pWindow->TrackList();
        // Ticks the box through the model's check-state role on the checks column, and the test
        // fails if the model refuses the change.
        ASSERT_TRUE(model.setData(model.index(model.FindRow(strName), TTrackListModel::colmChecks),
            Qt::Checked, Qt::CheckStateRole));
    }

    TempDir m_discs;
};

TEST_F(TMainWindowBurnCommandTest, WithoutCheckedTracksTheUserIsToldToCheckSome)
{
    TMainWindow &window = Create();
    AddTrack(QStringLiteral("Track001.wav"), 4000, 1);
    window.UpdateControls();
    QAction *pBurn = window.findChild<QAction *>(QStringLiteral("actBurn"));
    ASSERT_NE(pBurn, nullptr);
    EXPECT_EQ(pBurn->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    pBurn->trigger();
    // With no checked tracks the command shows a single notice instead of the dialog, and
    // monitoring keeps running.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].strHtml,
        QStringLiteral("Some tracks must be checked in the list before you can burn a cd.<br>"
                       "Click the box next to a track to check it, or uncheck it."));
    EXPECT_EQ(Boxes()[0].strCaption, QStringLiteral("Notification"));
    EXPECT_TRUE(m_pDevice->IsStarted()) << "monitoring goes on";
}

TEST_F(TMainWindowBurnCommandTest, CheckedTracksAreBurntInTheListsOrderToTheImageOnDisk)
{
    TMainWindow &window = Create();
    const std::vector<std::uint8_t> vBig =
        AddTrack(QStringLiteral("A.wav"), kBlockBytes * 30 + 8, 2);
    AddTrack(QStringLiteral("B.wav"), 400, 3);
    const std::vector<std::uint8_t> vSmall = AddTrack(QStringLiteral("C.wav"), 1000, 4);
    window.UpdateControls();
    Check(QStringLiteral("A.wav"));
    Check(QStringLiteral("C.wav"));
    // Smallest first: C.wav is burnt before A.wav.
    emit window.gridFiles()->horizontalHeader()->sectionClicked(TTrackListModel::colmTrackSize);
    ASSERT_TRUE(m_pDevice->IsStarted());

    bool bShown = false;
    // The handler runs while the dialog is modal, so the window's state during the burn is checked
    // from inside it.
    WhenModal<TBurnerForm>([&](TBurnerForm &dialog) {
        bShown = true;
        EXPECT_EQ(dialog.Tracks(),
            (std::vector<std::string> { TrackPath(QStringLiteral("C.wav")).toStdString(),
                TrackPath(QStringLiteral("A.wav")).toStdString() }));
        EXPECT_FALSE(m_pDevice->IsStarted()) << "monitoring rests while the dialog shows";
        EXPECT_TRUE(m_pWindow->ScopeMax().empty());
        EXPECT_TRUE(m_pWindow->ScopeMin().empty());
        dialog.BurnCD()->click();
        EXPECT_TRUE(dialog.IsBusy());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // IsBusy is still true right after the click, so events are pumped with a 1 ms sleep until
        // the burn ends or 60 seconds pass.
        while (dialog.IsBusy() && std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(dialog.MemoLines(), QStringList { QStringLiteral("Exiting with success.") });
        dialog.Close()->click();
    });
    window.findChild<QAction *>(QStringLiteral("actBurn"))->trigger();
    EXPECT_TRUE(bShown);
    EXPECT_TRUE(m_pDevice->IsStarted()) << "monitoring starts again";

    // Expected image: C's 1000 bytes padded to one 2352-byte sector, then A's 30×2352+8 bytes
    // padded to 31 sectors, 32 sectors in all.
    std::vector<std::uint8_t> vExpected = vSmall;
    vExpected.resize(kBlockBytes, 0);
    vExpected.insert(vExpected.end(), vBig.begin(), vBig.end());
    vExpected.resize(kBlockBytes * 32, 0);
    QFile image(QString::fromStdString((m_discs.path() / "disc1.bin").string()));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    const QByteArray bytes = image.readAll();
    EXPECT_TRUE(std::vector<std::uint8_t>(bytes.begin(), bytes.end()) == vExpected)
        << "each track's audio padded to whole sectors, in the list's order";
    EXPECT_TRUE(std::filesystem::exists(m_discs.path() / "disc1.cue"));
}

} // namespace
