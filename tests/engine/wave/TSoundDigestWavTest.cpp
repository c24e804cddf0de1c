/*
 * Tests the file-backed digest on WAV files built byte by byte by TaskTestFiles, so the expected
 * frames do not come from the reader. FrameOf rebuilds one frame as the packed 32-bit value
 * GetSample returns. The tests cover reads across window boundaries, trailing bytes shorter than a
 * frame, failed opens, what SetFileName does to the frame count and the cache, and GetSamples.
 */
#include "engine/wave/TSoundDigestWav.h"

#include "engine/base/FileStream.h"
#include "engine/wave/WaveFileUtils.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using TaskTestFiles::Bytes;

// Frame f of the sound nSeed as TaskTestFiles::Frames writes it.
std::uint32_t FrameOf(std::uint32_t nSeed, std::uint32_t nFrame)
{
    // The four bytes are little-endian as in a WAV file: left in the low 16 bits, right in the
    // high.
    const Bytes bytes = TaskTestFiles::Frames(nSeed, nFrame, 1);
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
        | std::uint32_t(bytes[3]) << 24;
}

TEST(TSoundDigestWav, ReadsFramesAcrossCacheWindows)
{
    TempDir dir;
    const std::string path = dir.file("a.wav");
    // Two spans of 131072 frames plus 10, so the frames read below sit on each side of 131072 and
    // 262144; frame 5, read after 131073, jumps back to an earlier span.
    const std::uint32_t nFrames = 131072 * 2 + 10;
    TaskTestFiles::WriteTrack(path, nFrames, 3);

    TSoundDigestWavPtr pReader(new TSoundDigestWav);
    pReader->SetFileName(path);
    EXPECT_EQ(pReader->GetFrameCount(), nFrames);
    for (std::uint32_t f : { 0u, 131071u, 131072u, 131073u, 5u, 262143u, 262144u, nFrames - 1 })
        EXPECT_EQ(pReader->GetSample(f), FrameOf(3, f)) << "frame " << f;
    // Frames at or past the end and negative ones, even far off, read as 0; frame 7 read
    // afterwards is still right.
    EXPECT_EQ(pReader->GetSample(nFrames), 0u);
    EXPECT_EQ(pReader->GetSample(-1), 0u);
    EXPECT_EQ(pReader->GetSample(-200000), 0u);
    EXPECT_EQ(pReader->GetSample(7), FrameOf(3, 7));
}

class TrailingBytes : public ::testing::TestWithParam<int>
{ };

// One to three extra bytes after the data are less than a four-byte frame; the count still comes
// from the header, and a digest of the whole file still completes all 100 columns.
TEST_P(TrailingBytes, PartialLastFrameEndsTheRead)
{
    TempDir dir;
    const std::string path = dir.file("odd.wav");
    const std::uint32_t nFrames = 140000;
    Bytes bytes =
        TaskTestFiles::Concat(TaskTestFiles::Header(nFrames), TaskTestFiles::Frames(5, 0, nFrames));
    bytes.insert(bytes.end(), std::size_t(GetParam()), 0x7F);
    WavTestBytes::Store(path, bytes);

    TSoundDigestWavPtr pReader(new TSoundDigestWav);
    pReader->SetFileName(path);
    EXPECT_EQ(pReader->GetFrameCount(), nFrames);
    EXPECT_EQ(pReader->GetSample(nFrames - 1), FrameOf(5, nFrames - 1));
    EXPECT_EQ(pReader->GetSample(nFrames), 0u);

    ASSERT_EQ(pReader->BeginDigest(0, -1, 100), 100u);
    std::uint32_t nDone = 0;
    std::vector<TSoundDigest::SampleDigest> vColumns;
    // DigestSome returns the running total, so the loop ends once every column is done.
    while (nDone < 100)
        nDone = pReader->DigestSome(vColumns);
    EXPECT_EQ(nDone, 100u);
}

INSTANTIATE_TEST_SUITE_P(TSoundDigestWav, TrailingBytes, ::testing::Values(1, 2, 3));

TEST(TSoundDigestWav, OpenNeedsANameAndAFileWithAHeader)
{
    TempDir dir;
    TSoundDigestWavPtr pReader(new TSoundDigestWav);
    // With no name set, Open returns false instead of throwing.
    EXPECT_FALSE(pReader->Open());

    // A missing file throws and leaves the frame count at 0; the name is kept, so later opens
    // through Open or BeginDigest throw the same way.
    EXPECT_THROW(pReader->SetFileName(dir.file("missing.wav")), FileStreamError);
    EXPECT_EQ(pReader->GetFrameCount(), 0);
    // Opening again fails the same way, through every entry that opens.
    EXPECT_THROW(pReader->Open(), FileStreamError);
    EXPECT_THROW(static_cast<void>(pReader->BeginDigest(0, -1, 10)), FileStreamError);
}

TEST(TSoundDigestWav, SetFileNameReportsWhatOpeningFinds)
{
    TempDir dir;
    const std::string notWav = dir.file("text.wav");
    Bytes bytes = TaskTestFiles::Header(100);
    // 'J' replaces the first letter of "RIFF"; the file is padded to 444 bytes, so only the
    // header's mark is wrong.
    bytes[0] = 'J';
    bytes.resize(444, 0);
    WavTestBytes::Store(notWav, bytes);
    const std::string tiny = dir.file("tiny.wav");
    // Twenty bytes are shorter than the 44-byte header; this gives no frames rather than an error.
    WavTestBytes::Store(tiny, Bytes(20, 0));

    const std::string good = dir.file("good.wav");
    TaskTestFiles::WriteTrack(good, 500, 1);

    TSoundDigestWavPtr pReader(new TSoundDigestWav);
    pReader->SetFileName(good);
    ASSERT_EQ(pReader->GetFrameCount(), 500);
    // A bad header throws BadFileFormat and resets the count that the good file had set.
    EXPECT_THROW(pReader->SetFileName(notWav), WaveFileUtils::BadFileFormat);
    EXPECT_EQ(pReader->GetFrameCount(), 0);
    pReader->SetFileName(tiny);
    EXPECT_EQ(pReader->GetFrameCount(), 0) << "shorter than a header: no frames";
    EXPECT_EQ(pReader->BeginDigest(0, -1, 10), 0u);
}

TEST(TSoundDigestWav, NewNameEmptiesTheCacheAndTheSameNameKeepsIt)
{
    TempDir dir;
    const std::string a = dir.file("a.wav");
    const std::string b = dir.file("b.wav");
    TaskTestFiles::WriteTrack(a, 1000, 1);
    TaskTestFiles::WriteTrack(b, 2000, 2);

    TSoundDigestWavPtr pReader(new TSoundDigestWav);
    pReader->SetFileName(a);
    ASSERT_EQ(pReader->GetSample(10), FrameOf(1, 10));
    // The cache outlives the file and a close; the same name does not reopen or refill.
    pReader->Close();
    std::filesystem::remove(a);
    // With the file closed and deleted, the same name again is still served from the cache, so it
    // neither reopens nor refills.
    pReader->SetFileName(a);
    EXPECT_EQ(pReader->GetSample(10), FrameOf(1, 10));

    // A new name empties the cache, so frame 10 now comes from the second file.
    pReader->SetFileName(b);
    EXPECT_EQ(pReader->GetFrameCount(), 2000);
    EXPECT_EQ(pReader->GetSample(10), FrameOf(2, 10));
    EXPECT_EQ(pReader->GetSample(1500), FrameOf(2, 1500));
}

TEST(TSoundDigestWav, GetSamplesOfAFile)
{
    TempDir dir;
    const std::string path = dir.file("s.wav");
    TaskTestFiles::WriteTrack(path, 3000, 4);
    TSoundDigestWavPtr pReader(new TSoundDigestWav);
    pReader->SetFileName(path);

    WaveFileUtils::t_vecSamples vSamples;
    // On 3000 frames, 1000..5000 gives 2000 samples, ending at frame 2999.
    pReader->GetSamples(vSamples, 1000, 5000);
    ASSERT_EQ(vSamples.size(), 2000u);
    const std::uint32_t nLast = FrameOf(4, 2999);
    // The packed frame is split as GetSample packs it: low 16 bits left, high 16 bits right.
    EXPECT_EQ(vSamples.back(),
        (WaveFileUtils::Sample { std::int16_t(nLast & 0xFFFF), std::int16_t(nLast >> 16) }));
    pReader->GetSamples(vSamples, 3000, 5000);
    EXPECT_TRUE(vSamples.empty());
}

} // namespace
