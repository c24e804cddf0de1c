/*
 * Verifies the WAVE recording writer against exact file bytes. Create writes a 44-byte header with
 * zero sizes. Append adds only whole 4-byte frames and reports the bytes written plus flags for a
 * failed write or a full file. Finish, or destroying an open writer, patches both size fields and
 * closes the file. The helpers build expected contents by reading a file back, making counting
 * byte runs, patching sizes into the empty header and joining vectors. FileSizeLimit is used
 * inside an inner scope, so its cap applies only to the calls made within that scope.
 */
#include "app/TRecordingFile.h"

#include "tests/app/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

namespace {

// The header of an empty track: 44,100 Hz, 2 channels, 16 bits, no data.
constexpr std::array<std::uint8_t, 44> kEmptyHeader = { 'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A',
    'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0,
    16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0 };

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector.
std::vector<std::uint8_t> ReadAll(const std::string &strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

// Returns nBytes values starting at nFirst and rising by one, wrapping past 255 because the
// elements are uint8_t. For example, Counting(4, 100) gives 100, 101, 102, 103.
std::vector<std::uint8_t> Counting(std::size_t nBytes, std::uint8_t nFirst)
{
    std::vector<std::uint8_t> bytes(nBytes);
    std::iota(bytes.begin(), bytes.end(), nFirst);
    return bytes;
}

// The header of a track holding nDataBytes: both sizes patched into the empty one.
std::vector<std::uint8_t> HeaderFor(std::uint32_t nDataBytes)
{
    std::vector<std::uint8_t> header(kEmptyHeader.begin(), kEmptyHeader.end());
    // Writes nDataBytes + 36 into bytes 4 to 7 and nDataBytes into bytes 40 to 43, lowest byte
    // first. For 8 data bytes these are 44, 0, 0, 0 and 8, 0, 0, 0.
    for (int i = 0; i < 4; ++i) {
        header[4 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>((nDataBytes + 36) >> (8 * i));
        header[40 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(nDataBytes >> (8 * i));
    }
    return header;
}

std::vector<std::uint8_t> Join(
    const std::vector<std::uint8_t> &first, const std::vector<std::uint8_t> &second)
{
    std::vector<std::uint8_t> all = first;
    all.insert(all.end(), second.begin(), second.end());
    return all;
}

TEST(TRecordingFile, CreateWritesTheEmptyHeaderAndFinishTheFrameCount)
{
    TempDir dir;
    const std::string strPath = dir.file("Track001.wav");
    TRecordingFile file;
    ASSERT_TRUE(file.Create(strPath));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(
        ReadAll(strPath), std::vector<std::uint8_t>(kEmptyHeader.begin(), kEmptyHeader.end()));

    // 16,384 bytes at 4 bytes per frame make 4,096 frames, all written, with neither the failed
    // nor the full flag set.
    const auto data = Counting(16384, 7);
    const auto result = file.Append(data.data(), data.size());
    EXPECT_EQ(result.nBytesAppended, 16384);
    EXPECT_FALSE(result.bFailed);
    EXPECT_FALSE(result.bFull);
    EXPECT_EQ(file.FramesWritten(), 4096u);
    file.Finish();
    EXPECT_FALSE(file.IsOpen());
    // 16,384 data bytes: RIFF size 0x4024, data size 0x4000.
    const std::vector<std::uint8_t> bytes = ReadAll(strPath);
    ASSERT_EQ(bytes.size(), 44u + 16384u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 4, bytes.begin() + 8),
        (std::vector<std::uint8_t> { 0x24, 0x40, 0, 0 }));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 40, bytes.begin() + 44),
        (std::vector<std::uint8_t> { 0, 0x40, 0, 0 }));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 44, bytes.end()), data);
}

TEST(TRecordingFile, AnExistingFileOfTheNameIsReplaced)
{
    TempDir dir;
    const std::string strPath = dir.file("Track001.wav");
    // A 5,000-byte file already sits at the path. After Create and Finish only the 44-byte empty
    // header remains, so Create truncates rather than appends.
    std::ofstream(strPath) << std::string(5000, 'x');
    TRecordingFile file;
    ASSERT_TRUE(file.Create(strPath));
    file.Finish();
    EXPECT_EQ(
        ReadAll(strPath), std::vector<std::uint8_t>(kEmptyHeader.begin(), kEmptyHeader.end()));
}

TEST(TRecordingFile, MissingFolderGivesNoFile)
{
    TempDir dir;
    TRecordingFile file;
    // Create fails when the folder is missing. Append on the unopened writer then writes nothing
    // and reports zero bytes.
    EXPECT_FALSE(file.Create(dir.file("missing/Track001.wav")));
    EXPECT_FALSE(file.IsOpen());
    const auto data = Counting(64, 0);
    EXPECT_EQ(file.Append(data.data(), data.size()).nBytesAppended, 0);
}

TEST(TRecordingFile, OnlyWholeFramesAreAppended)
{
    TempDir dir;
    const std::string strPath = dir.file("Track001.wav");
    TRecordingFile file;
    ASSERT_TRUE(file.Create(strPath));
    const auto first = Counting(6, 1);
    const auto second = Counting(4, 100);
    // Six bytes hold one whole frame, so 4 are taken and the trailing bytes 5 and 6 are dropped
    // rather than carried into the next call. The second call's data therefore starts cleanly with
    // 100.
    EXPECT_EQ(file.Append(first.data(), first.size()).nBytesAppended, 4);
    EXPECT_EQ(file.Append(second.data(), second.size()).nBytesAppended, 4);
    file.Finish();
    EXPECT_EQ(ReadAll(strPath), Join(HeaderFor(8), { 1, 2, 3, 4, 100, 101, 102, 103 }));
}

TEST(TRecordingFile, AShortWriteKeepsTheFramesThatFollowInPlace)
{
    TempDir dir;
    const std::string strPath = dir.file("Track001.wav");
    TRecordingFile file;
    ASSERT_TRUE(file.Create(strPath));
    const auto first = Counting(400, 0);
    const auto second = Counting(400, 50);
    const auto third = Counting(400, 150);
    ASSERT_EQ(file.Append(first.data(), first.size()).nBytesAppended, 400);
    {
        // Room for 6 more bytes: one whole frame and half of the next.
        const FileSizeLimit limit(44 + 400 + 6);
        // With room for only 6 more bytes, the writer reports a failure but keeps the one whole
        // frame that fit, so 404 data bytes are on disk, not 406.
        const auto result = file.Append(second.data(), second.size());
        EXPECT_TRUE(result.bFailed);
        EXPECT_EQ(result.nBytesAppended, 4);
        EXPECT_EQ(ReadAll(strPath).size(), 44u + 404u);
    }
    // Once the limit's scope ends, the next block lands directly after the 404 bytes. The frame
    // count becomes (400 + 4 + 400) / 4 = 201, and the half frame never appears in the file.
    const auto result = file.Append(third.data(), third.size());
    EXPECT_FALSE(result.bFailed);
    EXPECT_EQ(file.FramesWritten(), (400u + 4u + 400u) / 4u);
    file.Finish();

    std::vector<std::uint8_t> expected = HeaderFor(804);
    expected.insert(expected.end(), first.begin(), first.end());
    expected.insert(expected.end(), second.begin(), second.begin() + 4);
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(ReadAll(strPath), expected);
}

// A full disk: the file is created, but its header does not fit. No empty file stays behind.
TEST(TRecordingFile, AFileWhoseHeaderCannotBeWrittenIsRemoved)
{
    TempDir dir;
    const std::string strPath = dir.file("Track001.wav");
    TRecordingFile file;
    {
        // A 20-byte cap is smaller than the 44-byte header, so Create fails and the partly written
        // file is deleted.
        const FileSizeLimit limit(20);
        EXPECT_FALSE(file.Create(strPath));
    }
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(strPath));
}

TEST(TRecordingFile, DiscardClosesAndRemovesTheFile)
{
    TempDir dir;
    const std::string strPath = dir.file("Track001.wav");
    TRecordingFile file;
    ASSERT_TRUE(file.Create(strPath));
    file.Discard();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(strPath));
    // Nothing is open any more: a second discard or a finish touches no file.
    std::ofstream(strPath) << "another program's file";
    file.Discard();
    file.Finish();
    EXPECT_EQ(ReadAll(strPath).size(), 22u);
}

TEST(TRecordingFile, DataStopsAtTheLargestSizeInWholeFrames)
{
    // The data limit is 2,147,483,648 less the 44 header bytes, so header plus data never exceed
    // 2,147,483,648 bytes.
    EXPECT_EQ(TRecordingFile::s_nMaxDataBytes, 2147483648 - 44);

    TempDir dir;
    const std::string strPath = dir.file("Track001.wav");
    TRecordingFile file;
    // A 10-byte limit fits two whole frames (8 bytes). The second Append offers 12 bytes but
    // writes 4 and sets bFull, and any later Append writes nothing.
    file.SetMaxDataBytes(10);
    ASSERT_TRUE(file.Create(strPath));
    const auto data = Counting(16, 0);
    const auto first = file.Append(data.data(), 4);
    EXPECT_EQ(first.nBytesAppended, 4);
    EXPECT_FALSE(first.bFull);
    const auto second = file.Append(data.data() + 4, 12);
    EXPECT_EQ(second.nBytesAppended, 4);
    EXPECT_TRUE(second.bFull);
    EXPECT_EQ(file.Append(data.data(), 4).nBytesAppended, 0);
    file.Finish();
    EXPECT_EQ(ReadAll(strPath), Join(HeaderFor(8), Counting(8, 0)));
}

TEST(TRecordingFile, DestroyingAnOpenFileWritesItsHeader)
{
    TempDir dir;
    const std::string strPath = dir.file("Track001.wav");
    const auto data = Counting(40, 3);
    {
        TRecordingFile file;
        ASSERT_TRUE(file.Create(strPath));
        (void)file.Append(data.data(), data.size());
    }
    // Leaving scope without Finish still patches the sizes for 40 data bytes: RIFF size 76 and
    // data size 40.
    EXPECT_EQ(ReadAll(strPath), Join(HeaderFor(40), data));
}

} // namespace
