/*
 * Runs the track editor's sound effects and Insert Silence on small WAV files and checks what each
 * command leaves behind. It looks at the bytes of the frame's current sound, the positions, the
 * undo history and the dialogs the command opens. Dialogs are answered through WhenModal, which is
 * armed just before the command that opens the modal dialog; each handler checks the values the
 * dialog opens with and clicks OK or Cancel. Expected sounds are assembled with Header, Frames,
 * Bytes and Concat, using a 44-byte header and 4 bytes a frame, as the 4,044-byte, 1,000-frame
 * track shows. Further tests cover refused oversized silence, Export As and the screenshot layout
 * toggle.
 */
#include "editor/TBufferPaint.h"
#include "engine/effects/TBandPassFilterDlg.h"
#include "engine/effects/TChangeVolumeDlg.h"
#include "engine/effects/TExactSpinEdit.h"
#include "engine/effects/TInsertSilenceDlg.h"
#include "engine/effects/TSidePassFilterDlg.h"
#include "engine/effects/TSoftEdgePanel.h"
#include "engine/formats/TExportTrackDlg.h"
#include "engine/tasks/TTaskDoerDisplay.h"
#include "tests/app/ModalDriver.h"
#include "tests/editor/EditorFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using TaskTestFiles::Bytes;
using TaskTestFiles::Concat;
using TaskTestFiles::Frames;
using TaskTestFiles::Header;
using WavTestBytes::Contents;

class TrackEditFrameEffects : public FrameFixture
{
protected:
    // Reads every byte of the frame's current sound file, header included.
    static Bytes Sound(const TestFrame &frame)
    {
        return Contents(frame.GetCurrentSoundFile().toStdString());
    }

    // A track of nFrames frames, every sample nValue.
    std::string ConstantTrack(std::uint32_t nFrames, std::int16_t nValue)
    {
        // Writes two samples a frame, each stored low byte then high byte, after a header for
        // nFrames frames; for example, 100 frames give 44 + 400 bytes.
        const std::string path = dir.file("tracks/Constant.wav");
        Bytes bytes = Header(nFrames);
        for (std::uint32_t i = 0; i < 2 * nFrames; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(nValue & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>((nValue >> 8) & 0xFF));
        }
        WavTestBytes::Store(path, bytes);
        return path;
    }

    // The Insert Silence dialog that the next command opens: it offers h:m:s and is accepted.
    static void AcceptSilenceAsOffered(int nHours, int nMinutes, double dSeconds)
    {
        // Only arms the handler, so it must be called just before the command that opens the
        // dialog; the seconds are compared exactly.
        WhenModal<TInsertSilenceDlg>([=](TInsertSilenceDlg &dialog) {
            EXPECT_EQ(dialog.GetHours(), nHours);
            EXPECT_EQ(dialog.GetMinutes(), nMinutes);
            EXPECT_EQ(dialog.GetSeconds(), dSeconds);
            dialog.OK()->click();
        });
    }
};

// A selection, and the soft edge lengths in samples that the volume dialog must offer for it.
struct SoftCase
{
    std::int64_t nSelFirst;
    std::int64_t nSelLast;
    std::int32_t nSoftStart;
    std::int32_t nSoftEnd;
};

// Every volume command on three selections, each dialog cancelled; 4,410 samples are a tenth of a
// second at the 44,100 frames a second used in this file.
TEST_F(TrackEditFrameEffects, VolumeDialogsOpenWithTheCommandsLevelsAndSoftDefaults)
{
    const std::string path = dir.file("tracks/Long.wav");
    TaskTestFiles::WriteTrack(path, 441000, 3);
    TestFrame &frame = Open(path, 441000);
    // A selection inside the sound gets 4,410 samples at each end. One that starts at frame 0 gets
    // no soft start. One that ends at the last frame, 440,999, gets no soft end and 4,409 at its
    // start.
    const SoftCase cases[] = { { 88200, 176400, 4410, 4410 }, { 0, 88200, 0, 4410 },
        { 352800, 440999, 4409, 0 } };
    // Each command paired with the start and end levels its dialog must open with: fade in 0 to
    // 100, fade out 100 to 0, decrease 50 at both ends and increase 200 at both ends.
    const std::pair<void (TTrackEditFrame::*)(), std::pair<int, int>> commands[] = {
        { &TTrackEditFrame::actFadeInExecute, { 0, 100 } },
        { &TTrackEditFrame::actFadeOutExecute, { 100, 0 } },
        { &TTrackEditFrame::actDecreaseVolExecute, { 50, 50 } },
        { &TTrackEditFrame::actIncreaseVolExecute, { 200, 200 } },
    };
    for (const auto &[pCommand, levels] : commands) {
        for (const SoftCase &row : cases) {
            Select(frame, row.nSelFirst, row.nSelLast);
            WhenModal<TChangeVolumeDlg>([&](TChangeVolumeDlg &dialog) {
                EXPECT_EQ(dialog.GetStartLevel(), levels.first);
                EXPECT_EQ(dialog.GetEndLevel(), levels.second);
                EXPECT_EQ(dialog.GetSoftStartSamples(), row.nSoftStart) << row.nSelFirst;
                EXPECT_EQ(dialog.GetSoftEndSamples(), row.nSoftEnd) << row.nSelFirst;
                // The soft-start box is ticked exactly when a soft start is offered.
                EXPECT_EQ(dialog.SoftEdges()->ckbSoftStart()->isChecked(), row.nSoftStart > 0);
                dialog.Cancel()->click();
            });
            (frame.*pCommand)();
        }
    }
    // Twelve cancelled dialogs, four commands on three selections each, leave the single history
    // entry and no change.
    EXPECT_EQ(frame.m_pUndoList->size(), 1) << "a cancelled dialog changes nothing";
    EXPECT_FALSE(frame.GetSomeChange());
}

// Every effect with its dialog accepted as it opens: the selection changes, the frames around
// it do not, and Undo brings back the sound byte for byte.
TEST_F(TrackEditFrameEffects, EveryEffectReplacesOnlyTheSelectionAndUndoes)
{
    TestFrame &frame = Open(track, 1000);
    const Bytes original = Contents(track);
    // The volume dialogs are accepted with the levels they open with.
    const auto acceptChangeVolume = [] {
        WhenModal<TChangeVolumeDlg>([](TChangeVolumeDlg &dialog) { dialog.OK()->click(); });
    };
    const auto acceptSidePass = [] {
        WhenModal<TSidePassFilterDlg>([](TSidePassFilterDlg &dialog) {
            // A cutoff of 4,410, a tenth of the rate, is used for both side-pass filters.
            dialog.spinCutOffFreq()->setValue(4410);
            dialog.OK()->click();
        });
    };
    const auto acceptBand = [] {
        WhenModal<TBandPassFilterDlg>([](TBandPassFilterDlg &dialog) {
            dialog.spinLowFreq()->setValue(1000);
            dialog.spinHighFreq()->setValue(5000);
            dialog.OK()->click();
        });
    };
    // An effect and the handler to arm before it; normalize and second derivative have no handler
    // to arm.
    struct Row
    {
        const char *name;
        void (TTrackEditFrame::*pCommand)();
        std::function<void()> fnAnswer;
    };
    const Row rows[] = {
        { "fade in", &TTrackEditFrame::actFadeInExecute, acceptChangeVolume },
        { "fade out", &TTrackEditFrame::actFadeOutExecute, acceptChangeVolume },
        { "decrease", &TTrackEditFrame::actDecreaseVolExecute, acceptChangeVolume },
        { "increase", &TTrackEditFrame::actIncreaseVolExecute, acceptChangeVolume },
        { "normalize", &TTrackEditFrame::actNormalizeExecute, {} },
        { "low pass", &TTrackEditFrame::actFilterLowPassExecute, acceptSidePass },
        { "high pass", &TTrackEditFrame::actFilterHighPassExecute, acceptSidePass },
        { "band pass", &TTrackEditFrame::actFilterBandPassExecute, acceptBand },
        { "band reject", &TTrackEditFrame::actFilterBandRejectExecute, acceptBand },
        { "second derivative", &TTrackEditFrame::actSecondDerivExecute, {} },
    };
    for (const Row &row : rows) {
        // Frames 100..899, which leaves 100 untouched frames, 400 bytes, at each end.
        Select(frame, 100, 899);
        if (row.fnAnswer)
            row.fnAnswer();
        (frame.*row.pCommand)();
        // Each effect adds exactly one entry to the one the track opened with.
        ASSERT_EQ(frame.m_pUndoList->size(), 2) << row.name;
        const Bytes changed = Sound(frame);
        ASSERT_EQ(changed.size(), original.size()) << row.name;
        // The header and the first 400 data bytes must match; the header can stay equal byte for
        // byte because the length does not change.
        EXPECT_TRUE(std::equal(original.begin(), original.begin() + 44 + 400, changed.begin()))
            << row.name << ": the head";
        EXPECT_TRUE(std::equal(original.end() - 400, original.end(), changed.end() - 400))
            << row.name << ": the tail";
        // The selected bytes must differ, which shows the effect did act.
        EXPECT_NE(changed, original) << row.name;
        EXPECT_EQ(frame.m_nSelFirst, 100) << row.name;
        EXPECT_EQ(frame.m_nSelLast, 899) << row.name;
        EXPECT_TRUE(WaitForDigest(frame, 1000));

        // Undo goes back to the opened track, byte for byte.
        frame.actUndoClick();
        EXPECT_EQ(Sound(frame), original) << row.name;
        EXPECT_TRUE(WaitForDigest(frame, 1000));
        // The next command drops the undone sound from the history.
        frame.m_pUndoList->removeLast();
    }
    EXPECT_TRUE(vBoxes.empty());
}

// A track whose every sample is 16,384, normalized in full, must peak at 32,767.
TEST_F(TrackEditFrameEffects, NormalizeBringsThePeakToFullScale)
{
    TestFrame &frame = Open(ConstantTrack(100, 16384), 100);
    Select(frame, 0, 99);
    frame.actNormalizeExecute();
    const Bytes sound = Sound(frame);
    ASSERT_EQ(sound.size(), 44u + 400);
    std::int16_t nSample = 0;
    // Reads the 58th 16-bit value after the header, the second channel of frame 28, which lies
    // inside the selection.
    std::memcpy(&nSample, sound.data() + 44 + 2 * 57, 2);
    EXPECT_EQ(nSample, 32767) << "16,384 at 199.993896484375 %";
}

TEST_F(TrackEditFrameEffects, InsertSilenceReplacesTheSelectionAndPlacesTheCursorAfterIt)
{
    const std::string path = dir.file("tracks/Long.wav");
    TaskTestFiles::WriteTrack(path, 100000, 4);
    TestFrame &frame = Open(path, 100000);
    // Selects 66,151 frames, 1,000 through 67,150; the dialog offers their span of 66,150 frames
    // as 1.5 s at 44,100 frames a second.
    Select(frame, 1000, 1000 + 66150);
    // 66,150 frames: 0 h, 0 min, 1.5 s; accepted as offered.
    AcceptSilenceAsOffered(0, 0, 1.5);
    frame.actInsertSilenceExecute();
    // The frames after the selection: 100,000 - 67,151 = 32,849.
    const std::uint32_t nTail = 100000 - 67151;
    // The selection is replaced by 66,150 silent frames, and the track's frames from 67,151 on
    // follow them.
    EXPECT_EQ(Sound(frame),
        Concat(
            Concat(Concat(Header(1000 + 66150 + nTail), Frames(4, 0, 1000)), Bytes(4 * 66150, 0)),
            Frames(4, 67151, nTail)));
    // The cursor and a collapsed selection land right after the silence, at 67,150.
    EXPECT_EQ(frame.m_nCursor, 1000 + 66150);
    EXPECT_EQ(frame.m_nSelFirst, 1000 + 66150);
    EXPECT_EQ(frame.m_nSelLast, 1000 + 66150);
    EXPECT_TRUE(WaitForDigest(frame, 1000 + 66150 + nTail));

    // A collapsed selection opens at nothing; two seconds replace the frame at the cursor.
    Select(frame, 10, 10);
    WhenModal<TInsertSilenceDlg>([](TInsertSilenceDlg &dialog) {
        EXPECT_EQ(dialog.GetSeconds(), 0.0);
        dialog.spinSeconds()->setValue(2.0);
        dialog.OK()->click();
    });
    frame.actInsertSilenceExecute();
    // Two seconds are 88,200 frames; they replace the one frame at 10, so the sound grows by
    // 88,199 and the cursor lands on 88,210.
    EXPECT_EQ(frame.m_nCursor, 10 + 88200);
    EXPECT_TRUE(WaitForDigest(frame, 1000 + 66150 + nTail - 1 + 88200));

    // Nothing to insert: nothing happens.
    const int nHistory = static_cast<int>(frame.m_pUndoList->size());
    // The handler is armed before Select; only the command itself opens the dialog, which is
    // accepted at zero.
    WhenModal<TInsertSilenceDlg>([](TInsertSilenceDlg &dialog) { dialog.OK()->click(); });
    Select(frame, 10, 10);
    frame.actInsertSilenceExecute();
    EXPECT_EQ(frame.m_pUndoList->size(), nHistory);
}

// 2,712,150 frames are 1 min 1.5 s.
TEST_F(TrackEditFrameEffects, InsertSilenceOverAMinuteAndAHalfSecond)
{
    const std::string path = dir.file("tracks/Long.wav");
    // The selection 1,000..2,713,150 runs to the last frame, so no tail follows: the sound becomes
    // 1,000 frames of the track, then 2,712,150 silent frames.
    TaskTestFiles::WriteTrack(path, 2713151, 7);
    TestFrame &frame = Open(path, 2713151);
    Select(frame, 1000, 2713150);
    AcceptSilenceAsOffered(0, 1, 1.5);
    frame.actInsertSilenceExecute();
    const Bytes sound = Sound(frame);
    // 44 + 4 × 2,713,150 bytes.
    ASSERT_EQ(sound.size(), 44u + 4 * (1000u + 2712150u));
    EXPECT_EQ(Bytes(sound.begin(), sound.begin() + 44 + 4000),
        Concat(Header(1000 + 2712150), Frames(7, 0, 1000)));
    // Every byte after the kept head is zero.
    EXPECT_TRUE(std::all_of(sound.begin() + 44 + 4000, sound.end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(frame.m_nCursor, 1000 + 2712150);
    EXPECT_TRUE(WaitForDigest(frame, 1000 + 2712150));
}

// A sine at 8,820 Hz through the low pass at 4,410 Hz: with fc = width = 0.1 its gain is
// exp(-((0.2 - 0.1) / 0.1)^2) = exp(-1).
TEST_F(TrackEditFrameEffects, LowPassAt4410HzFiltersAtATenthOfTheRate)
{
    constexpr std::uint32_t nFrames = 10000;
    const std::string path = dir.file("tracks/Sine.wav");
    Bytes bytes = Header(nFrames);
    const double dPi = std::acos(-1.0);
    for (std::uint32_t i = 0; i < nFrames; ++i) {
        const auto nValue =
            static_cast<std::int16_t>(std::lround(10000.0 * std::sin(2.0 * dPi * 0.2 * i)));
        for (int nChannel = 0; nChannel < 2; ++nChannel) {
            bytes.push_back(static_cast<std::uint8_t>(nValue & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>((nValue >> 8) & 0xFF));
        }
    }
    WavTestBytes::Store(path, bytes);
    TestFrame &frame = Open(path, nFrames);
    // The first 8,192 frames; the frames after them stay unfiltered.
    Select(frame, 0, 8191);
    WhenModal<TSidePassFilterDlg>([](TSidePassFilterDlg &dialog) {
        EXPECT_EQ(dialog.GetSoftStartSamples(), 0) << "nothing before the selection";
        EXPECT_FALSE(dialog.SoftEdges()->ckbSoftStart()->isChecked());
        EXPECT_GT(dialog.GetSoftEndSamples(), 0);
        dialog.spinCutOffFreq()->setValue(4410);
        dialog.OK()->click();
    });
    frame.actFilterLowPassExecute();
    const Bytes sound = Sound(frame);
    ASSERT_EQ(sound.size(), bytes.size());
    // RMS of the first channel over frames 2,000..5,999, read at 4 bytes a frame after the header.
    const auto rms = [](const Bytes &b) {
        double dSum = 0.0;
        // Away from the block's ends and from the soft end.
        for (std::size_t i = 2000; i < 6000; ++i) {
            std::int16_t nSample = 0;
            std::memcpy(&nSample, b.data() + 44 + 4 * i, 2);
            dSum += double(nSample) * nSample;
        }
        return std::sqrt(dSum / 4000.0);
    };
    // The ratio of the output RMS to the input RMS is the filter's gain at 8,820 Hz, expected to
    // be exp(-1), about 0.368.
    EXPECT_NEAR(rms(sound) / rms(bytes), std::exp(-1.0), 0.02);
}

// The dialog carries the Band Reject caption, while the single progress window shown is captioned
// Band Pass Filter; one history entry is still added.
TEST_F(TrackEditFrameEffects, BandRejectAsksAsBandRejectAndRunsAsBandPass)
{
    TestFrame &frame = Open(track, 1000);
    Select(frame, 100, 899);
    QString strDialogCaption;
    // Records the caption of each progress window shown while it lives.
    const ShownWindows<TTaskDoerDisplay> progress;
    WhenModal<TBandPassFilterDlg>([&](TBandPassFilterDlg &dialog) {
        strDialogCaption = dialog.windowTitle();
        dialog.spinLowFreq()->setValue(1000);
        dialog.spinHighFreq()->setValue(5000);
        dialog.OK()->click();
    });
    frame.actFilterBandRejectExecute();
    EXPECT_EQ(strDialogCaption, QStringLiteral("Band Reject Filter"));
    EXPECT_EQ(progress.Captions(), QStringList { QStringLiteral("Band Pass Filter") });
    EXPECT_EQ(frame.m_pUndoList->size(), 2);
}

TEST_F(TrackEditFrameEffects, InsertSilenceIntoAnEmptyDocumentGivesSilence)
{
    // A frame with no file and an empty path, built directly instead of through Open and owned by
    // the fixture's pFrame.
    pFrame = std::make_unique<TestFrame>(nullptr, QString(), &player);
    pFrame->show();
    WhenModal<TInsertSilenceDlg>([](TInsertSilenceDlg &dialog) {
        dialog.spinSeconds()->setValue(1.0);
        dialog.OK()->click();
    });
    pFrame->actInsertSilenceExecute();
    // One second becomes 44,100 zero frames of 4 bytes each behind a fresh header, and the
    // document keeps the name Untitled.
    EXPECT_EQ(Sound(*pFrame), Concat(Header(44100), Bytes(4 * 44100, 0)));
    EXPECT_EQ(pFrame->GetFilePath(), QStringLiteral("Untitled"));
    EXPECT_TRUE(WaitForDigest(*pFrame, 44100));
}

TEST_F(TrackEditFrameEffects, SilenceBeyondTwoGigabytesIsRefusedWithANotification)
{
    TestFrame &frame = Open(track, 1000);
    Select(frame, 10, 20);
    WhenModal<TInsertSilenceDlg>([](TInsertSilenceDlg &dialog) {
        dialog.spinHours()->setValue(4); // 635,040,000 frames: 2.54 GB
        dialog.OK()->click();
    });
    frame.actInsertSilenceExecute();
    ASSERT_EQ(vBoxes.size(), 1u);
    EXPECT_EQ(vBoxes[0].strCaption, QStringLiteral("Notification"));
    // The request is refused before anything is written: one history entry, and the sound is
    // unchanged.
    EXPECT_EQ(frame.m_pUndoList->size(), 1);
    EXPECT_EQ(Sound(frame), Contents(track));
}

// After frames 0..499 are deleted, the dialog proposes a file named Track001.wav. The test picks
// the first tab, points it at a new path and checks the written file equals the edited 500-frame
// sound.
TEST_F(TrackEditFrameEffects, ExportAsWritesTheSoundOnScreen)
{
    TestFrame &frame = Open(track, 1000);
    Select(frame, 0, 499);
    frame.actDeleteClick();
    ASSERT_TRUE(WaitForDigest(frame, 500));
    const std::string target = dir.file("exported.wav");
    WhenModal<TExportTrackDlg>([&](TExportTrackDlg &dialog) {
        EXPECT_EQ(dialog.editSaveAsFile()->text().section(QLatin1Char('/'), -1),
            QStringLiteral("Track001.wav"));
        dialog.PageControl()->setCurrentIndex(0);
        dialog.editSaveAsFile()->setText(QString::fromStdString(target));
        dialog.OK()->click();
    });
    frame.actExportAsExecute();
    EXPECT_EQ(Contents(target), Sound(frame)) << "the edited sound at the track format";
    // 4,044 bytes: the 1,000 frames as they were opened.
    EXPECT_EQ(Contents(track).size(), 44u + 4000) << "the track itself is untouched";
    EXPECT_TRUE(frame.GetSomeChange());
}

// The first call hides the toolbar and paints the window white; the second restores both, with a
// background of 234, 234, 234.
TEST_F(TrackEditFrameEffects, ScreenshotLayoutTogglesBack)
{
    TestFrame &frame = Open(track, 1000);
    frame.actPrepForMenuCaptureExecute();
    EXPECT_TRUE(frame.TBXToolbar()->isHidden());
    EXPECT_EQ(frame.palette().color(QPalette::Window), QColor(Qt::white));
    frame.actPrepForMenuCaptureExecute();
    EXPECT_FALSE(frame.TBXToolbar()->isHidden());
    EXPECT_EQ(frame.palette().color(QPalette::Window), QColor(234, 234, 234));
}

} // namespace
