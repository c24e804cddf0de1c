/*
 * Drives the digest task through a real engine and checks its columns, its frame range, the
 * engine's status text and the messages posted to the counter's window. Each test makes one or
 * more requests, then delivers messages until the counter has seen as many ends as requests were
 * made. So every request has to end with its own message, even one that is replaced or refused.
 * Digest copies the columns into a vector pre-filled with a sentinel, so any slot the task did not
 * write still reads -7 as its first frame.
 */
#include "engine/wave/TTaskGetDigest.h"

#include "engine/tasks/TTaskDoer.h"
#include "tests/engine/tasks/MessageCounter.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Column = TSoundDigest::SampleDigest;

// The editor's arrangement: one engine whose only task is the digest task, posting to a window.
class TTaskGetDigestEngine : public ::testing::Test
{
protected:
    TTaskGetDigestEngine()
        : m_pDoer(new TTaskDoer(counter.handle()))
        , m_pTask(new TTaskGetDigest)
    {
        // Registering the task with the engine is the only wiring: after this, requests set on the
        // task are carried out by this engine and reported to the counter.
        m_pDoer->AddTask(m_pTask.get());
    }

    // Makes the request and delivers messages until the engine has ended every pass it owes.
    void Request(
        const std::string &path, std::int64_t nFirst, std::int64_t nLast, std::uint32_t nColumns)
    {
        // Counts requests so WaitForEnd knows how many end messages are owed; the count never
        // resets, so a later request waits for one more end than before.
        ++m_nPasses;
        m_pTask->SetRequest(path, nFirst, nLast, nColumns);
    }
    void WaitForEnd()
    {
        // The count is cumulative: after two back-to-back requests this waits for two ends, not
        // one. An ASSERT here returns only from this helper, so the test body goes on after a
        // timeout.
        ASSERT_TRUE(DeliverUntil([&] { return counter.nDone >= m_nPasses; }))
            << "the digest did not end";
    }
    [[nodiscard]] std::vector<Column> Digest(std::size_t nWidth) const
    {
        // No real column has these values: -7 as a first or last frame shows that the task left
        // that slot untouched.
        std::vector<Column> vColumns(nWidth, Column { -7, -7, 7, 7, 7, 7 });
        m_pTask->CopyDigest(vColumns);
        return vColumns;
    }

    TempDir dir;
    MessageCounter counter; // before the engine, so it outlives it
    TTTaskDoerPtr m_pDoer;
    TTaskGetDigestPtr m_pTask;
    int m_nPasses = 0;
};

TEST_F(TTaskGetDigestEngine, DigestsATrackAndReportsProgress)
{
    const std::string path = dir.file("Track001.wav");
    TaskTestFiles::WriteTrack(path, 441000, 1);
    Request(path, 0, -1, 800);
    WaitForEnd();

    EXPECT_EQ(m_pDoer->GetStatus(), "");
    EXPECT_EQ(m_pTask->GetFirstFrame(), 0);
    EXPECT_EQ(m_pTask->GetLastFrame(), 440999);
    EXPECT_EQ(m_pTask->GetFrameCount(), 441000);
    EXPECT_EQ(m_pTask->GetDone(), 800);
    EXPECT_TRUE(m_pTask->IsDone());
    const std::vector<Column> vColumns = Digest(800);
    // 441,000 frames over 800 columns is 551.25 frames a column, so column 0 covers 0 to 550, and
    // column 1 starts at 551 and ends at 1101, which is the floor of 2 × 551.25 less one.
    EXPECT_EQ(vColumns[0].m_nFirst, 0);
    EXPECT_EQ(vColumns[0].m_nLast, 550);
    EXPECT_EQ(vColumns[1].m_nFirst, 551);
    EXPECT_EQ(vColumns[1].m_nLast, 1101);
    EXPECT_LE(vColumns[799].m_nLast, 440999);
    // Progress for this task's id must arrive at least twice, not only once at the end.
    EXPECT_GE(std::count(counter.vProgressIds.begin(), counter.vProgressIds.end(),
                  WParam(m_pTask->GetId())),
        2);
}

TEST_F(TTaskGetDigestEngine, CopyDigestFillsNoMoreThanTheCallersWidth)
{
    const std::string path = dir.file("Track001.wav");
    TaskTestFiles::WriteTrack(path, 300, 1);
    Request(path, 0, -1, 800);
    WaitForEnd();
    const std::vector<Column> vShort = Digest(5);
    // A width of 5 copies the first five columns only; with 300 frames spread over 800 columns,
    // column 4 starts at frame 4.
    EXPECT_EQ(vShort.size(), 5u);
    EXPECT_EQ(vShort[4].m_nFirst, 4);
    // Index 800 lies past the 800 requested columns, so the wider copy must stop there.
    const std::vector<Column> vWide = Digest(900);
    EXPECT_EQ(vWide[799], (Column { 799, 299, 0, 0, 0, 0 }));
    EXPECT_EQ(vWide[800], (Column { -7, -7, 7, 7, 7, 7 })) << "beyond the digest: untouched";
}

struct FailureCase
{
    const char *pszName;
    int nKind; // 0 missing file, 1 not RIFF
    const char *pszStatus;
};

// Names the row in test output instead of dumping its fields.
void PrintTo(const FailureCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class DigestFailure : public TTaskGetDigestEngine, public ::testing::WithParamInterface<FailureCase>
{ };

TEST_P(DigestFailure, EndsWithTheStatusText)
{
    const std::string path = dir.file("x.wav");
    // Kind 0 writes nothing, so the request names a file that does not exist. Kind 1 writes a
    // TaskTestFiles header with its first byte replaced by 'X', padded with bytes of 1 up to 4,044
    // bytes.
    if (GetParam().nKind == 1) {
        TaskTestFiles::Bytes bytes = TaskTestFiles::Header(1000);
        bytes[0] = 'X';
        bytes.resize(4044, 1);
        WavTestBytes::Store(path, bytes);
    }
    Request(path, 0, -1, 800);
    WaitForEnd();
    EXPECT_EQ(m_pDoer->GetStatus(), GetParam().pszStatus);
    // A failed request leaves no frames, a first frame of -1 and no columns to copy.
    EXPECT_EQ(m_pTask->GetFrameCount(), 0);
    EXPECT_EQ(m_pTask->GetFirstFrame(), -1);
    EXPECT_EQ(Digest(3)[0].m_nFirst, -7) << "no columns";

    // The next good request clears the text.
    TaskTestFiles::WriteTrack(path, 1000, 2);
    // Same path as the failed request: 1,000 frames in 10 columns makes column 9 end on the last
    // frame, 999.
    Request(path, 0, -1, 10);
    WaitForEnd();
    EXPECT_EQ(m_pDoer->GetStatus(), "");
    EXPECT_EQ(Digest(10)[9].m_nLast, 999);
}

INSTANTIATE_TEST_SUITE_P(TTaskGetDigest, DigestFailure,
    ::testing::Values(FailureCase { "VanishedFile", 0, "Error opening file" },
        FailureCase { "NotRiff", 1, "Invalid file format" }),
    [](const ::testing::TestParamInfo<FailureCase> &row) { return row.param.pszName; });

TEST_F(TTaskGetDigestEngine, RequestsWithoutColumnsEndAtOnce)
{
    const std::string empty = dir.file("empty.wav");
    TaskTestFiles::WriteTrack(empty, 0, 1);
    const std::string track = dir.file("Track001.wav");
    TaskTestFiles::WriteTrack(track, 1000, 1);

    // A file with no frames still ends, with an empty status and no frame count.
    Request(empty, 0, -1, 800);
    WaitForEnd();
    EXPECT_EQ(m_pDoer->GetStatus(), "");
    EXPECT_EQ(m_pTask->GetFrameCount(), 0);

    // A range that starts beyond its end, after a complete digest of the same file.
    Request(track, 0, -1, 10);
    WaitForEnd();
    ASSERT_EQ(m_pTask->GetDone(), 10);
    // First frame 600 lies beyond last frame 100, so no column can be made, and the complete
    // 10-column digest before it must not survive.
    Request(track, 600, 100, 10);
    WaitForEnd();
    EXPECT_EQ(m_pDoer->GetStatus(), "");
    EXPECT_EQ(m_pTask->GetDone(), 0);
    EXPECT_TRUE(m_pTask->IsDone());
    EXPECT_EQ(Digest(1)[0].m_nFirst, -7);

    // What the editor asks before it deletes the sound being read.
    Request("", 0, 0, 0);
    // Even an empty path with zero columns must post its end, or this wait would time out.
    WaitForEnd();
    EXPECT_EQ(m_pDoer->GetStatus(), "");
    EXPECT_EQ(m_pTask->GetFrameCount(), 0);
}

TEST_F(TTaskGetDigestEngine, NewRequestReplacesTheRunningOne)
{
    const std::string a = dir.file("a.wav");
    const std::string b = dir.file("b.wav");
    TaskTestFiles::WriteTrack(a, 400000, 1);
    TaskTestFiles::WriteTrack(b, 2000, 2);
    // The second request arrives before the first can finish. WaitForEnd then waits for two ends,
    // so the replaced request also posts one.
    Request(a, 0, -1, 1000);
    Request(b, 0, -1, 20);
    WaitForEnd();
    EXPECT_EQ(m_pTask->GetFrameCount(), 2000);
    // 21 slots for a 20-column digest: slot 20 must keep the sentinel, even though the replaced
    // request asked for 1,000 columns.
    const std::vector<Column> vColumns = Digest(21);
    EXPECT_EQ(vColumns[0].m_nFirst, 0);
    // 2,000 frames in 20 columns is 100 frames each, so column 19 spans 1,900 to 1,999.
    EXPECT_EQ(vColumns[19].m_nFirst, 1900);
    EXPECT_EQ(vColumns[19].m_nLast, 1999);
    EXPECT_EQ(vColumns[20].m_nFirst, -7) << "nothing of the first request is left";
}

TEST(TTaskGetDigest, ReleasedWithItsEngineMidDigest)
{
    TempDir dir;
    const std::string path = dir.file("a.wav");
    TaskTestFiles::WriteTrack(path, 600000, 1);
    MessageCounter counter;
    TTTaskDoerPtr pDoer(new TTaskDoer(counter.handle()));
    TTaskGetDigestPtr pTask(new TTaskGetDigest);
    pDoer->AddTask(pTask.get());
    // A large file and many columns make it likely that the digest is still running when both
    // objects are released below.
    pTask->SetRequest(path, 0, -1, 100000);
    // The editor's destruction order: the task first, then the engine.
    pTask = nullptr;
    pDoer = nullptr;
    // Reaching this line without a crash or a hang is the whole check.
    SUCCEED();
}

} // namespace
