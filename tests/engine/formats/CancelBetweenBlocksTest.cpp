// On a disk that keeps up, the wait for the disk after each block is where an encoding export or
// an Ogg import hears a stop: nothing else in their loops looks at it. Each row stops its task
// just after the first progress and bounds what the task adds to its output afterwards by what
// the block under way can add, whatever the pace. A task deaf to the stop would encode on to
// the end of the sound, which every row makes many blocks long.

#include "engine/base/FileStream.h"
#include "engine/formats/TTaskExportMp3.h"
#include "engine/formats/TTaskExportOgg.h"
#include "engine/formats/TTaskImportOgg.h"
#include "engine/tasks/TWriteBehind.h"
#include "tests/engine/effects/RandomValues.h"
#include "tests/engine/formats/OggWavTestTools.h"
#include "tests/engine/tasks/ChainRunner.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

using TaskTestFiles::Bytes;

// The task's hidden temporary output, found and held open at the stop, so that its size can be
// read after the task has removed it.
struct StopRecord
{
    explicit StopRecord(std::filesystem::path folder, int nStopAtCall)
        : m_folder(std::move(folder))
        , m_nStopAtCall(nStopAtCall)
    { }

    // Called on the worker before each of the task's reads or writes.
    void Reached(TTask &task)
    {
        if (++m_nCalls != m_nStopAtCall)
            return;
        for (const auto &entry : std::filesystem::directory_iterator(m_folder))
            if (entry.path().filename().string().starts_with("."))
                m_pOutput = FileStream::Open(entry.path().string(), FileStream::Mode::ReadOnly);
        if (m_pOutput) {
            m_nSizeAtStop = m_pOutput->Size();
            struct stat status
            { };
            if (::stat(m_folder.c_str(), &status) == 0)
                m_nCStreamBuffer = status.st_blksize;
        }
        task.Stop();
    }

    const std::filesystem::path m_folder;
    const int m_nStopAtCall;
    int m_nCalls = 0;
    std::unique_ptr<FileStream> m_pOutput;
    std::int64_t m_nSizeAtStop = 0;
    // What a C stream on this file system may still hold back, flushed when it closes.
    std::int64_t m_nCStreamBuffer = 0;
};

template <class TBase> class StoppedAfterFirstProgress : public TBase
{
public:
    template <class... TArgs>
    explicit StoppedAfterFirstProgress(StopRecord &record, TArgs &&...args)
        : TBase(std::forward<TArgs>(args)...)
        , m_record(record)
    { }

protected:
    std::int32_t ReadFrames(FileStream &stream, std::int64_t nDataOffset, std::int64_t nFrame,
        std::uint8_t *pBuffer, std::int32_t nByteCount) override
    {
        m_record.Reached(*this);
        return TBase::ReadFrames(stream, nDataOffset, nFrame, pBuffer, nByteCount);
    }
    std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset, std::int64_t nFrame,
        const std::uint8_t *pBuffer, std::int32_t nByteCount) override
    {
        m_record.Reached(*this);
        return TBase::WriteFrames(stream, nDataOffset, nFrame, pBuffer, nByteCount);
    }

private:
    StopRecord &m_record;
};

constexpr std::uint32_t s_nRate = 44100;

// Seeded noise: the encoders give it their highest rates, so each block adds much.
std::vector<std::int16_t> Noise(std::uint32_t nSeconds)
{
    const std::vector<double> values =
        RandomValues(std::size_t(2) * s_nRate * nSeconds, 1234, 20000);
    return std::vector<std::int16_t>(values.begin(), values.end());
}

void WriteNoiseTrack(const std::string &path, std::uint32_t nSeconds)
{
    Bytes bytes = TaskTestFiles::Header(s_nRate * nSeconds);
    for (const std::int16_t value : Noise(nSeconds))
        WavTestBytes::Append16(bytes, static_cast<std::uint16_t>(value));
    WavTestBytes::Store(path, bytes);
}

void WriteNoiseOgg(const std::string &path, std::uint32_t nSeconds)
{
    const std::vector<std::int16_t> samples = Noise(nSeconds);
    std::vector<std::vector<float>> channels(2, std::vector<float>(samples.size() / 2));
    for (std::size_t i = 0; i < samples.size(); ++i)
        channels[i % 2][i / 2] = float(samples[i]) / 32768.0f;
    WavTestBytes::Store(path, OggWavTestTools::EncodeOgg(channels, s_nRate));
}

// The largest Ogg page: a 27-byte header, 255 lacing values and 255 segments of 255 bytes.
constexpr std::int64_t s_nMaxOggPage = 27 + 255 + 255 * 255;

struct StopRow
{
    const char *name;
    const char *pszSource;
    const char *pszDestination;
    std::function<void(const std::string &)> writeSource;
    std::function<TTask *(StopRecord &)> makeTask;
    // The read of the second block comes after the first progress; the Ogg import's first
    // write gathers many blocks, so it comes after it too.
    int nStopAtCall;
    // The most that the block under way when the stop came can still add.
    std::int64_t nBlockBytes;
    bool bThroughCStream;
};

void PrintTo(const StopRow &row, std::ostream *pOut)
{
    *pOut << row.name;
}

// Every row's whole output stays under the least that the writer may leave unflushed, so the
// writer is never held for the disk: the look at the stop before that wait is the only one.
const StopRow s_rows[] = {
    { "Mp3Export", "track.wav", "out.mp3",
        [](const std::string &path) { WriteNoiseTrack(path, 30); },
        [](StopRecord &record) {
            return new StoppedAfterFirstProgress<TTaskExportMp3>(
                record, "SrcFile", "DstFile", 320, true);
        },
        2,
        // The encoder's output buffer: one block never gives more.
        16384, true },
    { "OggExport", "track.wav", "out.ogg",
        [](const std::string &path) { WriteNoiseTrack(path, 30); },
        [](StopRecord &record) {
            return new StoppedAfterFirstProgress<TTaskExportOgg>(
                record, "SrcFile", "DstFile", 1.0f, true);
        },
        2,
        // The page the stream held back from earlier blocks and the pages of this one.
        TTaskExportOgg::s_nPcmBytes + 2 * s_nMaxOggPage, false },
    { "OggImport", "song.ogg", "Track001.wav",
        [](const std::string &path) { WriteNoiseOgg(path, 20); },
        [](StopRecord &record) {
            return new StoppedAfterFirstProgress<TTaskImportOgg>(record, "SrcFile", "DstFile");
        },
        1,
        // The gathered write under way and one decoded piece of 44,100 Hz stereo, which is
        // written as it is.
        TTaskImportOgg::s_nWriteBytes + TTaskImportOgg::s_nPcmBytes, false },
};

class CancelBetweenBlocks : public ::testing::TestWithParam<StopRow>
{
protected:
    ~CancelBetweenBlocks() override { TWriteBehind::SetHeldHookForTests({}); }
};

TEST_P(CancelBetweenBlocks, AStopAfterTheFirstProgressEndsTheRunWithinOneBlock)
{
    const StopRow &row = GetParam();
    TempDir dir;
    ChainRunner chain;
    const std::string source = dir.file(row.pszSource);
    const std::string destination = dir.file(row.pszDestination);
    chain.Store().SetString("SrcFile", source);
    chain.Store().SetString("DstFile", destination);
    row.writeSource(source);
    std::atomic<bool> bHeld { false };
    TWriteBehind::SetHeldHookForTests([&bHeld] { bHeld = true; });

    StopRecord record(dir.path(), row.nStopAtCall);
    const TTaskPtr pTask = row.makeTask(record);
    chain.Add(pTask.get());
    EXPECT_EQ(chain.Run(), "") << "a stop sets no status";

    ASSERT_TRUE(record.m_pOutput) << "the task was not stopped while it wrote its output";
    EXPECT_FALSE(bHeld) << "the disk kept up: nothing held the writer";
    const std::int64_t nAdded = record.m_pOutput->Size() - record.m_nSizeAtStop;
    const std::int64_t nBound =
        row.nBlockBytes + (row.bThroughCStream ? record.m_nCStreamBuffer : 0);
    EXPECT_LE(nAdded, nBound) << "the run went on past the block under way at the stop ("
                              << record.m_nSizeAtStop << " bytes written then)";
    EXPECT_FALSE(pTask->IsDone());
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                  std::filesystem::directory_iterator()),
        1)
        << "only the source is left";
}

INSTANTIATE_TEST_SUITE_P(Tasks, CancelBetweenBlocks, ::testing::ValuesIn(s_rows),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
