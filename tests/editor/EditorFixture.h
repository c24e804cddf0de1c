#pragma once

#include "editor/TBufferPaint.h"
#include "editor/TTrackEditFrame.h"
#include "engine/base/TFileDialog.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "platform/memory/MemoryPlayer.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The frame with its fields in reach.
class TestFrame : public TTrackEditFrame
{
public:
    using TTrackEditFrame::TTrackEditFrame;

    using TTrackEditFrame::m_bCombined;
    using TTrackEditFrame::m_nCursor;
    using TTrackEditFrame::m_nFrameCount;
    using TTrackEditFrame::m_nSeekPos;
    using TTrackEditFrame::m_nSelFirst;
    using TTrackEditFrame::m_nSelLast;
    using TTrackEditFrame::m_nUndoIndex;
    using TTrackEditFrame::m_nViewFirst;
    using TTrackEditFrame::m_nViewLast;
    using TTrackEditFrame::m_pDigestTask;
    using TTrackEditFrame::m_pUndoList;
    using TTrackEditFrame::m_vDigest;
};

// Temporary files in a folder of the test's own, every message box and file dialog answered
// and logged, a 1,000-frame track in "tracks".
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir.file("tmp"));
        std::filesystem::create_directory(dir.file("tracks"));
        qputenv("TMPDIR", QByteArray::fromStdString(dir.file("tmp")));
        m_previousBoxHook =
            UtilFuncs::SetMessageBoxHook([this](const UtilFuncs::MessageBoxRequest &box) {
                vBoxes.push_back(box);
                if (fnOnBox)
                    fnOnBox(box);
                if (box.kind == UtilFuncs::MessageBoxKind::Notification || vAnswers.empty())
                    return 1;
                const int nAnswer = vAnswers.front();
                vAnswers.pop_front();
                return nAnswer;
            });
        m_previousFileHook = TFileDialog::SetHook([this](const TFileDialog::Request &) {
            std::optional<QString> choice;
            if (!vFileChoices.empty()) {
                choice = vFileChoices.front();
                vFileChoices.pop_front();
            }
            return choice;
        });
        track = dir.file("tracks/Track001.wav");
        TaskTestFiles::WriteTrack(track, 1000, 1);
    }

    void TearDown() override
    {
        TFileDialog::SetHook(m_previousFileHook);
        UtilFuncs::SetMessageBoxHook(m_previousBoxHook);
    }

    // Lets events through until the condition holds; false after a minute, which only a
    // broken build comes near.
    static bool WaitFor(const std::function<bool()> &fnDone)
    {
        QElapsedTimer timer;
        timer.start();
        while (!fnDone()) {
            if (timer.elapsed() > 60000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // The frame's overview has settled on a sound of nFrames frames.
    static bool WaitForDigest(const TTrackEditFrame &frame, std::int64_t nFrames)
    {
        return WaitFor([&] { return frame.GetFrameCount() == nFrames && frame.IsOverviewDone(); });
    }

    TempDir dir;
    std::string track;
    MemoryPlayer player;
    std::deque<int> vAnswers;
    std::vector<UtilFuncs::MessageBoxRequest> vBoxes;
    std::function<void(const UtilFuncs::MessageBoxRequest &)> fnOnBox;
    std::deque<std::optional<QString>> vFileChoices;

private:
    UtilFuncs::MessageBoxHook m_previousBoxHook;
    TFileDialog::Hook m_previousFileHook;
};

// A frame of the test's own on a file, shown, its waveform of a given width.
class FrameFixture : public EditorFixture
{
protected:
    void TearDown() override
    {
        pFrame.reset();
        EditorFixture::TearDown();
    }

    // A frame on the file, its waveform nWidth pixels wide, shown and with its overview done.
    TestFrame &Open(const std::string &path, std::int64_t nFrames, int nWidth = 1000)
    {
        pFrame = std::make_unique<TestFrame>(nullptr, QString::fromStdString(path), &player);
        pFrame->WavDisplay()->setFixedSize(nWidth, 100);
        pFrame->show();
        EXPECT_TRUE(WaitForDigest(*pFrame, nFrames));
        return *pFrame;
    }

    static void Select(TestFrame &frame, std::int64_t nFirst, std::int64_t nLast)
    {
        frame.m_nSelFirst = nFirst;
        frame.m_nSelLast = nLast;
        frame.m_nCursor = nLast;
    }

    std::unique_ptr<TestFrame> pFrame;
};
