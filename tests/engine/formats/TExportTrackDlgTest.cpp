/*
 * Tests the export-track dialog: the file name it proposes, how it restores and stores its choices
 * under the "ExportTrackSettings" section, how OK checks the name and asks before overwriting, and
 * what RunExport writes. The fixture removes the program's settings file before and after each
 * test, so each test starts from defaults. It also swaps the message-box hook for one that records
 * every request and answers with m_nAnswer, so no box is shown and a test picks the answer.
 * TExportTrackDlgRun adds a source WAV and an Export helper that sets up the dialog, accepts it
 * with OK, then calls RunExport; the results are checked against lame, oggdec and WAV header
 * fields, and the cancel tests require an existing target to survive.
 */
#include "engine/formats/TExportTrackDlg.h"

#include "engine/base/TFileDialog.h"
#include "engine/base/UtilFuncsFolders.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "platform/settings/ComponentStateStore.h"
#include "platform/settings/RegistrySettings.h"
#include "tests/engine/formats/Mp3TestFiles.h"
#include "tests/engine/formats/OggWavTestTools.h"
#include "tests/engine/tasks/CancelUnderway.h"
#include "tests/engine/tasks/CancelWhileHeld.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using WavTestBytes::Bytes;
using WavTestBytes::Contents;

// The section the dialog reads its choices from and writes them to, as the tests read them back
// after an accepted dialog.
const QString s_strSection = QStringLiteral("ExportTrackSettings");

// Shorthand for turning TempDir's std::string paths into the QString the dialog takes.
QString Q(const std::string &str)
{
    return QString::fromStdString(str);
}

class TExportTrackDlgTest : public ::testing::Test
{
protected:
    // Removing the settings file first means every dialog in the test sees nothing stored unless
    // the test stores it; the hook keeps each request in m_vBoxes and returns m_nAnswer in place
    // of a user's click.
    void SetUp() override
    {
        QFile::remove(RegistrySettings::ProgramKey().FileName());
        m_previousBoxes = UtilFuncs::SetMessageBoxHook([this](const auto &request) {
            m_vBoxes.push_back(request);
            return m_nAnswer;
        });
    }
    // Puts back the hook saved in SetUp and clears any file-dialog hook a test set, then removes
    // the settings file again so no stored choice carries into the next test.
    void TearDown() override
    {
        UtilFuncs::SetMessageBoxHook(m_previousBoxes);
        TFileDialog::SetHook({});
        QFile::remove(RegistrySettings::ProgramKey().FileName());
    }

    // ASSERT_TRUE in a void helper ends only this helper on a failed write; the calling test goes
    // on.
    static void Store(const QString &strName, const QString &strValue)
    {
        ASSERT_TRUE(ComponentStateStore(s_strSection).WriteString(strName, strValue));
    }
    static QString Stored(const QString &strName)
    {
        return ComponentStateStore(s_strSection).ReadString(strName, QStringLiteral("<none>"));
    }

    TempDir dir;
    // Every message box the dialog asked for, in order, so a test can check the text and caption
    // of the last one.
    std::vector<UtilFuncs::MessageBoxRequest> m_vBoxes;
    // What the hook returns for each box; the tests use 6 to confirm an overwrite, while 7 and 2
    // leave the dialog open.
    int m_nAnswer = 1;

private:
    // The hook in place before SetUp, kept only to restore it in TearDown.
    UtilFuncs::MessageBoxHook m_previousBoxes;
};

// Pages 0, 1 and 2 give the extensions .wav, .mp3 and .ogg: the stored page 1 proposes
// Track007.mp3 in the stored folder, switching to page 2 swaps the extension, and a typed name
// without one, "/x/song", gets the new page's ".wav".
TEST_F(TExportTrackDlgTest, ProposesTheTrackNameInTheInitialFolderWithThePagesExtension)
{
    Store(QStringLiteral("InitialDir"), QStringLiteral("/media/Exports"));
    Store(QStringLiteral("ActivePage"), QStringLiteral("1"));
    TExportTrackDlg dialog(nullptr, QStringLiteral("/home/u/Tracks/Track007.wav"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Track"));
    EXPECT_FALSE(dialog.TBFileNameToExport()->isHidden());
    EXPECT_EQ(dialog.labelTrack()->text(), QStringLiteral("Track007.wav"));
    EXPECT_EQ(dialog.editSaveAsFile()->text(), QStringLiteral("/media/Exports/Track007.mp3"));
    dialog.PageControl()->setCurrentIndex(2);
    EXPECT_EQ(dialog.editSaveAsFile()->text(), QStringLiteral("/media/Exports/Track007.ogg"));
    EXPECT_EQ(dialog.editSaveAsFile()->toolTip(), dialog.editSaveAsFile()->text());

    dialog.editSaveAsFile()->setText(QStringLiteral("/x/song"));
    dialog.PageControl()->setCurrentIndex(0);
    EXPECT_EQ(dialog.editSaveAsFile()->text(), QStringLiteral("/x/song.wav"));
}

// A fixed border: the dialog keeps its size, with or without the track's bar.
TEST_F(TExportTrackDlgTest, TheDialogCannotBeResized)
{
    // The empty track path hides the track's bar, so both layouts are checked for a fixed size.
    for (const QString &strTrack : { QStringLiteral("/home/u/Tracks/Track007.wav"), QString() }) {
        TExportTrackDlg dialog(nullptr, strTrack);
        dialog.show();
        const QSize fixed = dialog.size();
        EXPECT_EQ(dialog.minimumSize(), fixed) << strTrack.toStdString();
        EXPECT_EQ(dialog.maximumSize(), fixed) << strTrack.toStdString();
        // A request to grow by 200 by 100 pixels must leave the size as it was.
        dialog.resize(fixed + QSize(200, 100));
        EXPECT_EQ(dialog.size(), fixed) << strTrack.toStdString();
    }
}

// With no track path the track's bar is hidden and the name becomes ExportedTrack with page 2's
// extension, placed in the documents folder.
TEST_F(TExportTrackDlgTest, UnsavedSoundGetsADefaultNameInTheDocumentsFolder)
{
    // An empty stored folder counts as none.
    Store(QStringLiteral("InitialDir"), QString());
    Store(QStringLiteral("ActivePage"), QStringLiteral("2"));
    const TExportTrackDlg dialog(nullptr, QString());
    EXPECT_TRUE(dialog.TBFileNameToExport()->isHidden());
    EXPECT_EQ(dialog.editSaveAsFile()->text(),
        UtilFuncs::GetMyDocumentsFolder() + QStringLiteral("/ExportedTrack.ogg"));
}

TEST_F(TExportTrackDlgTest, StoredPageOutsideTheThreeMeansWav)
{
    // Each row pairs a stored page text with the page expected: negative, past the last page and
    // non-numeric texts all fall back to page 0.
    const std::pair<const char *, int> rows[] = { { "-1", 0 }, { "3", 0 }, { "99", 0 }, { "x", 0 },
        { "1", 1 }, { "2", 2 } };
    for (const auto &[pszStored, nPage] : rows) {
        Store(QStringLiteral("ActivePage"), QString::fromLatin1(pszStored));
        const TExportTrackDlg dialog(nullptr, QStringLiteral("/t/a.wav"));
        EXPECT_EQ(dialog.PageControl()->currentIndex(), nPage) << pszStored;
    }
}

TEST_F(TExportTrackDlgTest, DefaultsThenStoredValues)
{
    {
        // Nothing is stored yet, so this dialog shows only the defaults; the block ends it before
        // the values below are stored.
        const TExportTrackDlg fresh(nullptr, QStringLiteral("/t/a.wav"));
        EXPECT_TRUE(fresh.ckbWavStereo()->isChecked());
        EXPECT_TRUE(fresh.ckbMp3Stereo()->isChecked());
        EXPECT_TRUE(fresh.ckbOggStereo()->isChecked());
        EXPECT_EQ(fresh.WavSampleRate()->currentText(), QStringLiteral("44100"));
        EXPECT_EQ(fresh.WavBitsPerSample()->currentText(), QStringLiteral("16"));
        EXPECT_EQ(fresh.Mp3BitRate()->currentText(), QStringLiteral("128"));
        EXPECT_EQ(fresh.spinOggQuality()->value(), 50);
        EXPECT_EQ(fresh.sliderOggQuality()->value(), 50);
    }
    Store(QStringLiteral("ckbWavMono.Checked"), QStringLiteral("1"));
    Store(QStringLiteral("ckbWavStereo.Checked"), QStringLiteral("0"));
    Store(QStringLiteral("WavSampleRate.Text"), QStringLiteral("37800"));
    Store(QStringLiteral("WavBitsPerSample.Text"), QStringLiteral("12")); // not an entry
    Store(QStringLiteral("Mp3BitRate.Text"), QStringLiteral("320"));
    // Only the slider's position is stored, yet the spin box shows 73 too, because the two are
    // linked.
    Store(QStringLiteral("sliderOggQuality.Position"), QStringLiteral("73"));
    const TExportTrackDlg restored(nullptr, QStringLiteral("/t/a.wav"));
    EXPECT_TRUE(restored.ckbWavMono()->isChecked());
    EXPECT_FALSE(restored.ckbWavStereo()->isChecked());
    EXPECT_TRUE(restored.ckbMp3Stereo()->isChecked()) << "nothing stored for it";
    EXPECT_EQ(restored.WavSampleRate()->currentText(), QStringLiteral("37800"));
    // The stored "12" is not among the entries, so the default 16 stays, while the stored rate
    // 37800 appears as stored.
    EXPECT_EQ(restored.WavBitsPerSample()->currentText(), QStringLiteral("16"));
    EXPECT_EQ(restored.Mp3BitRate()->currentText(), QStringLiteral("320"));
    EXPECT_EQ(restored.sliderOggQuality()->value(), 73);
    EXPECT_EQ(restored.spinOggQuality()->value(), 73);
}

TEST_F(TExportTrackDlgTest, QualitySliderAndSpinEditFollowEachOther)
{
    const TExportTrackDlg dialog(nullptr, QStringLiteral("/t/a.wav"));
    // Checked both ways: the slider drives the spin box and the spin box drives the slider.
    dialog.sliderOggQuality()->setValue(73);
    EXPECT_EQ(dialog.spinOggQuality()->value(), 73);
    dialog.spinOggQuality()->setValue(12);
    EXPECT_EQ(dialog.sliderOggQuality()->value(), 12);
}

TEST_F(TExportTrackDlgTest, OnlyAnAcceptedDialogStoresItsChoices)
{
    const QString strTarget = Q(dir.file("out/Song.mp3"));
    // Three ways to leave without OK: the Cancel button, the Escape key and close(); each must
    // give result 2 and store neither the page nor the folder.
    const std::function<void(TExportTrackDlg &)> ends[] = {
        [](TExportTrackDlg &dialog) { dialog.Cancel()->click(); },
        [](TExportTrackDlg &dialog) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &escape);
        },
        [](TExportTrackDlg &dialog) { dialog.close(); },
    };
    for (const auto &end : ends) {
        TExportTrackDlg dialog(nullptr, QStringLiteral("/t/a.wav"));
        dialog.PageControl()->setCurrentIndex(1);
        dialog.editSaveAsFile()->setText(strTarget);
        // open() shows the dialog and returns at once, so the clicks and key events below reach it
        // without a blocking modal loop.
        dialog.open();
        end(dialog);
        EXPECT_EQ(dialog.result(), 2);
        EXPECT_EQ(Stored(QStringLiteral("ActivePage")), QStringLiteral("<none>"));
        EXPECT_EQ(Stored(QStringLiteral("InitialDir")), QStringLiteral("<none>"));
    }

    TExportTrackDlg dialog(nullptr, QStringLiteral("/t/a.wav"));
    dialog.PageControl()->setCurrentIndex(1);
    dialog.ckbMp3Mono()->setChecked(true);
    dialog.Mp3BitRate()->setCurrentText(QStringLiteral("64"));
    dialog.editSaveAsFile()->setText(strTarget);
    dialog.open();
    dialog.OK()->click();
    EXPECT_EQ(dialog.result(), 1);
    // The target does not exist yet, so OK asks nothing.
    EXPECT_TRUE(m_vBoxes.empty());
    EXPECT_EQ(Stored(QStringLiteral("ActivePage")), QStringLiteral("1"));
    // The folder stored is the target's folder "out", not the track's.
    EXPECT_EQ(Stored(QStringLiteral("InitialDir")), Q(dir.file("out")));
    EXPECT_EQ(Stored(QStringLiteral("ckbMp3Mono.Checked")), QStringLiteral("1"));
    EXPECT_EQ(Stored(QStringLiteral("ckbMp3Stereo.Checked")), QStringLiteral("0"));
    EXPECT_EQ(Stored(QStringLiteral("Mp3BitRate.Text")), QStringLiteral("64"));
    // The untouched Ogg quality is stored as well, so an accepted dialog writes its controls
    // whether or not they were changed.
    EXPECT_EQ(Stored(QStringLiteral("spinOggQuality.Value")), QStringLiteral("50"));

    const TExportTrackDlg next(nullptr, QStringLiteral("/t/b.wav"));
    // The next dialog joins the stored folder, the new track's name and the stored page's .mp3.
    EXPECT_EQ(next.editSaveAsFile()->text(), Q(dir.file("out/b.mp3")));
    EXPECT_TRUE(next.ckbMp3Mono()->isChecked());
}

TEST_F(TExportTrackDlgTest, OkRefusesPartialNamesAndAsksBeforeOverwriting)
{
    struct Row
    {
        const char *name;
        QString strName;
    };
    // "no folder" is a bare file name, "no file" is the temporary folder's path with an empty file
    // name; both must keep the dialog open after one notification.
    const Row rows[] = { { "no folder", QStringLiteral("song.wav") },
        { "no file", Q(dir.file("")) } };
    for (const Row &row : rows) {
        m_vBoxes.clear();
        TExportTrackDlg dialog(nullptr, QString());
        dialog.open();
        dialog.editSaveAsFile()->setText(row.strName);
        dialog.OK()->click();
        EXPECT_TRUE(dialog.isVisible()) << row.name;
        ASSERT_EQ(m_vBoxes.size(), 1u) << row.name;
        EXPECT_EQ(m_vBoxes[0].strHtml,
            QStringLiteral("Please specify a full path and file name to save as."));
        EXPECT_EQ(m_vBoxes[0].strCaption, QStringLiteral("Notification"));
    }

    // The "&" in the name checks that the path in the confirmation is HTML-escaped.
    const std::string existing = dir.file("a&b.wav");
    WavTestBytes::Store(existing, Bytes(10, 1));
    // Only the answer 6 accepts and hides the dialog; 7 and 2 leave it open.
    for (const int nAnswer : { 7, 2, 6 }) {
        m_vBoxes.clear();
        m_nAnswer = nAnswer;
        TExportTrackDlg dialog(nullptr, QString());
        dialog.open();
        dialog.editSaveAsFile()->setText(Q(existing));
        dialog.OK()->click();
        ASSERT_EQ(m_vBoxes.size(), 1u);
        EXPECT_EQ(m_vBoxes[0].strHtml,
            QStringLiteral("Are you sure you want to overwrite the file:<br><br>")
                + Q(existing).toHtmlEscaped());
        EXPECT_EQ(m_vBoxes[0].strCaption, QStringLiteral("Confirm"));
        EXPECT_EQ(dialog.isVisible(), nAnswer != 6) << nAnswer;
    }
    EXPECT_EQ(Contents(existing), Bytes(10, 1)) << "the dialog itself writes nothing";
}

TEST_F(TExportTrackDlgTest, NonPositiveSampleRateIsRefused)
{
    // A rate of "0" on the WAV page is refused with one notification and the dialog stays open.
    TExportTrackDlg dialog(nullptr, QString());
    dialog.open();
    dialog.PageControl()->setCurrentIndex(0);
    dialog.editSaveAsFile()->setText(Q(dir.file("x.wav")));
    dialog.WavSampleRate()->setCurrentText(QStringLiteral("0"));
    dialog.OK()->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(m_vBoxes.size(), 1u);
    EXPECT_EQ(m_vBoxes[0].strCaption, QStringLiteral("Notification"));
}

TEST_F(TExportTrackDlgTest, BrowseOffersTheFormatsAndAnyFile)
{
    std::vector<TFileDialog::Request> vRequests;
    // The hook stands in for the file dialog, records the request and picks a name with a .txt
    // extension.
    TFileDialog::SetHook([&](const TFileDialog::Request &request) -> std::optional<QString> {
        vRequests.push_back(request);
        return QStringLiteral("/chosen/place/name.txt");
    });
    Store(QStringLiteral("ActivePage"), QStringLiteral("2"));
    TExportTrackDlg dialog(nullptr, QStringLiteral("/t/Track001.wav"));
    dialog.Browse()->click();
    ASSERT_EQ(vRequests.size(), 1u);
    EXPECT_EQ(vRequests[0].strTitle, QStringLiteral("Save Track As..."));
    EXPECT_TRUE(vRequests[0].strFilter.endsWith(QStringLiteral("|All Files (*)|*")));
    // With page 2 active the filter index is 3 and the default extension "ogg", and the chosen
    // name comes back with ".ogg" in place of ".txt".
    EXPECT_EQ(vRequests[0].nFilterIndex, 3);
    EXPECT_EQ(vRequests[0].strDefaultExt, QStringLiteral("ogg"));
    EXPECT_EQ(dialog.editSaveAsFile()->text(), QStringLiteral("/chosen/place/name.ogg"));
}

// One exported file: the dialog set up by fnSetUp, accepted, and run on the source.
class TExportTrackDlgRun : public TExportTrackDlgTest
{
protected:
    // Uses the fixture's source unless trackPath is given; the target is set after fnSetUp because
    // a page switch there would rewrite the name's extension. The result check is non-fatal, so
    // RunExport still runs and its success is returned.
    bool Export(const std::string &target, const std::function<void(TExportTrackDlg &)> &fnSetUp,
        const std::string &trackPath = {})
    {
        TExportTrackDlg dialog(nullptr, Q(trackPath.empty() ? source : trackPath));
        fnSetUp(dialog);
        dialog.editSaveAsFile()->setText(Q(target));
        dialog.open();
        dialog.OK()->click();
        EXPECT_EQ(dialog.result(), 1);
        return dialog.RunExport(QString());
    }

    // Each run test writes the sound here before exporting it.
    std::string source = dir.file("Track001.wav");
};

TEST_F(TExportTrackDlgRun, WavInTheChosenFormats)
{
    // One second of stereo at 44100 Hz with the default tones and noise.
    Mp3TestFiles::WriteWav(source, 44100);
    struct Row
    {
        const char *pszRate;
        bool bMono;
        const char *pszBits;
        std::uint32_t nRate;
        std::uint32_t nChannels;
        std::uint32_t nBits;
    };
    // Each row gives the rate text, mono or stereo and the bits chosen, then the header values
    // expected; "fast" is not a number, and the export keeps the track's 44100 Hz for it.
    const Row rows[] = { { "22050", true, "8", 22050, 1, 8 },
        { "48000", false, "16", 48000, 2, 16 }, { "8000", false, "8", 8000, 2, 8 },
        { "44100", true, "16", 44100, 1, 16 }, { "fast", false, "16", 44100, 2, 16 } };
    for (const Row &row : rows) {
        // The rate text is in the name, so each row writes its own file.
        const std::string target = dir.file(std::string("out-") + row.pszRate + ".wav");
        ASSERT_TRUE(Export(target, [&](TExportTrackDlg &dialog) {
            dialog.PageControl()->setCurrentIndex(0);
            dialog.WavSampleRate()->setCurrentText(QString::fromLatin1(row.pszRate));
            (row.bMono ? dialog.ckbWavMono() : dialog.ckbWavStereo())->setChecked(true);
            dialog.WavBitsPerSample()->setCurrentText(QString::fromLatin1(row.pszBits));
        })) << row.pszRate;
        const Bytes wav = Contents(target);
        ASSERT_GE(wav.size(), 44u);
        // Offsets of the 44-byte header: channels at 22, rate at 24, bits per sample at 34.
        EXPECT_EQ(wav[22] | wav[23] << 8, row.nChannels) << row.pszRate;
        EXPECT_EQ(OggWavTestTools::Field32(wav, 24), row.nRate) << row.pszRate;
        EXPECT_EQ(wav[34] | wav[35] << 8, row.nBits) << row.pszRate;
        // One second of sound at the new rate, less at most a millisecond that the resampler
        // keeps back at the end.
        const std::size_t nFrames = (wav.size() - 44) / (row.nChannels * row.nBits / 8);
        // For 22050 Hz mono 8-bit one frame is one byte, so the frames must lie between 22028 and
        // 22050.
        EXPECT_LE(nFrames, row.nRate) << row.pszRate;
        EXPECT_GE(nFrames, row.nRate - row.nRate / 1000) << row.pszRate;
    }
}

TEST_F(TExportTrackDlgRun, Mp3AsLameMakesIt)
{
    // 30000 stereo frames, short enough to encode twice per row quickly.
    Mp3TestFiles::WriteWav(source, 30000);
    for (const bool bMono : { false, true }) {
        const std::string target = dir.file(bMono ? "mono.mp3" : "stereo.mp3");
        ASSERT_TRUE(Export(target, [&](TExportTrackDlg &dialog) {
            dialog.PageControl()->setCurrentIndex(1);
            dialog.Mp3BitRate()->setCurrentText(QStringLiteral("96"));
            (bMono ? dialog.ckbMp3Mono() : dialog.ckbMp3Stereo())->setChecked(true);
        }));
        const std::string reference = dir.file("lame.mp3");
        // lame encodes the same source at constant 96 kbps in the same mode without replay gain;
        // the dialog's file must match it byte for byte.
        ASSERT_TRUE(Mp3TestFiles::RunLame(
            { "--noreplaygain", "--cbr", "-b", "96", "-m", bMono ? "m" : "s", source, reference }));
        EXPECT_EQ(Contents(target), Contents(reference)) << (bMono ? "mono" : "stereo");
    }
}

// Mono at quality 73 must decode with oggdec to one channel and exactly 44100 16-bit frames.
TEST_F(TExportTrackDlgRun, OggThatOggdecReads)
{
    Mp3TestFiles::WriteWav(source, 44100);
    const std::string target = dir.file("song.ogg");
    ASSERT_TRUE(Export(target, [](TExportTrackDlg &dialog) {
        dialog.PageControl()->setCurrentIndex(2);
        dialog.ckbOggMono()->setChecked(true);
        dialog.sliderOggQuality()->setValue(73);
    }));
    const std::string decoded = dir.file("decoded.wav");
    ASSERT_TRUE(OggWavTestTools::RunTool({ "oggdec", "-Q", "-o", decoded, target }));
    const Bytes wav = Contents(decoded);
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav[22] | wav[23] << 8, 1) << "mono";
    EXPECT_EQ((wav.size() - 44) / 2, 44100u);
}

// On page 0 the target is the track itself; on pages 1 and 2 it is a symbolic link to the track
// made by QFile::link, so writing there would reach the track.
TEST_F(TExportTrackDlgRun, ExportOntoItselfFailsAndLeavesTheTrack)
{
    Mp3TestFiles::WriteWav(source, 5000);
    const Bytes before = Contents(source);
    for (const int nPage : { 0, 1, 2 }) {
        m_vBoxes.clear();
        // The overwrite is confirmed, so the failure must come from RunExport, not from the
        // dialog.
        m_nAnswer = 6; // yes, overwrite
        const std::string target = nPage == 0 ? source : dir.file(nPage == 1 ? "t.mp3" : "t.ogg");
        if (nPage != 0) {
            ASSERT_TRUE(QFile::link(Q(source), Q(target)));
        }
        EXPECT_FALSE(Export(target, [&](TExportTrackDlg &dialog) {
            dialog.PageControl()->setCurrentIndex(nPage);
            dialog.editSaveAsFile()->setText(Q(target));
        })) << nPage;
        // The track's bytes stay as they were for each page.
        EXPECT_EQ(Contents(source), before) << nPage;
        ASSERT_FALSE(m_vBoxes.empty());
        EXPECT_EQ(m_vBoxes.back().strHtml, QStringLiteral("Unable to export the file."));
    }
}

TEST_F(TExportTrackDlgRun, CancelUnderwayLeavesTheExistingFileAsItWas)
{
    // Two minutes of sound: the encoders take seconds for it, the Cancel comes at the first
    // percent.
    TaskTestFiles::WriteTrack(source, 120 * 44100, 5);
    m_nAnswer = 6; // yes, overwrite
    for (const int nPage : { 1, 2 }) {
        const std::string target = dir.file(nPage == 1 ? "old.mp3" : "old.ogg");
        // A fill byte per page tells the old files apart; they exist, so OK asks to overwrite.
        WavTestBytes::Store(target, Bytes(3000, std::uint8_t(nPage)));
        m_vBoxes.clear();
        const CancelUnderway canceller;
        EXPECT_FALSE(Export(target, [&](TExportTrackDlg &dialog) {
            dialog.PageControl()->setCurrentIndex(nPage);
        })) << nPage;
        EXPECT_TRUE(canceller.Pressed()) << nPage;
        ASSERT_FALSE(m_vBoxes.empty()) << nPage;
        EXPECT_EQ(m_vBoxes.back().strHtml, QStringLiteral("Unable to export the file."));
        // The folder must settle to the track and the untouched old target, with nothing left from
        // the write.
        EXPECT_TRUE(FolderSettlesTo(Q(dir.path().string()),
            { QStringLiteral("Track001.wav"),
                Q(std::filesystem::path(target).filename().string()) }))
            << nPage << ": " << AllNamesIn(Q(dir.path().string())).join(u',').toStdString();
        EXPECT_EQ(Contents(target), Bytes(3000, std::uint8_t(nPage))) << nPage;
        // Removing the target keeps the next page's expected listing to two names.
        std::filesystem::remove(target);
    }
}

// Cancel while the disk holds the write-out, mid-write or in the last flush before the rename,
// where the bar is full: nothing is put in place.
TEST_F(TExportTrackDlgRun, CancelDuringTheWriteOutLeavesTheExistingFileAsItWas)
{
    struct Row
    {
        const char *pszName;
        int nPage;
        // The row's name, page and rate text, plus the track's length in seconds, which is
        // rewritten for each row.
        const char *pszRate; // the WAV page's rate; the track's own where empty
        int nSeconds;
    };
    // The track format goes through the kernel's copy; the MP3 and Ogg files are smaller than
    // what may wait for the disk, so they are held in their last flush.
    const Row rows[] = { { "wav", 0, "", 10 }, { "wav-longer", 0, "", 40 },
        { "wav-22050", 0, "22050", 10 }, { "mp3", 1, "", 30 }, { "ogg", 2, "", 30 } };
    m_nAnswer = 6; // yes, overwrite
    for (const Row &row : rows) {
        TaskTestFiles::WriteTrack(source, row.nSeconds * 44100, 7);
        const char *const pszExtension = row.nPage == 0 ? ".wav" : row.nPage == 1 ? ".mp3" : ".ogg";
        const std::string target = dir.file(std::string("old-") + row.pszName + pszExtension);
        // A fill byte of page plus one, so each row's old file differs from the others'.
        const Bytes old(3000, std::uint8_t(row.nPage + 1));
        WavTestBytes::Store(target, old);
        m_vBoxes.clear();
        const CancelWhileHeld canceller;
        EXPECT_FALSE(Export(target, [&](TExportTrackDlg &dialog) {
            dialog.PageControl()->setCurrentIndex(row.nPage);
            // A rate from the row also selects mono, so the WAV written no longer has the track's
            // format.
            if (*row.pszRate != '\0') {
                dialog.WavSampleRate()->setCurrentText(QString::fromLatin1(row.pszRate));
                dialog.ckbWavMono()->setChecked(true);
            }
        })) << row.pszName;
        EXPECT_TRUE(canceller.Pressed()) << row.pszName;
        ASSERT_FALSE(m_vBoxes.empty()) << row.pszName;
        EXPECT_EQ(m_vBoxes.back().strHtml, QStringLiteral("Unable to export the file."));
        EXPECT_TRUE(FolderSettlesTo(Q(dir.path().string()),
            { QStringLiteral("Track001.wav"),
                Q(std::filesystem::path(target).filename().string()) }))
            << row.pszName << ": " << AllNamesIn(Q(dir.path().string())).join(u',').toStdString();
        // Even with the bar full, the cancel must leave the old bytes in place.
        EXPECT_EQ(Contents(target), old) << row.pszName;
        std::filesystem::remove(target);
    }
}

} // namespace
