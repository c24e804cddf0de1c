/*
 * Checks StagedAudioTrack, built from a declared block count and block size, e.g. 3 blocks of 8
 * hold 24 bytes. Appended bytes are kept up to that size, Close pads the rest with zeros, and the
 * data is read back by offset or through a file descriptor. Each test points TMPDIR at its own
 * empty folder, so the staging file's place can be inspected or made to fail.
 */
#include "platform/burn/StagedAudioTrack.h"

#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Bytes byFirst, byFirst + 1 and so on, wrapping past 255, so every byte's position can be told
// from its value.
std::vector<std::uint8_t> Counting(std::size_t nBytes, std::uint8_t byFirst)
{
    std::vector<std::uint8_t> vBytes(nBytes);
    std::iota(vBytes.begin(), vBytes.end(), byFirst);
    return vBytes;
}

// Points the temporary folder at a fresh one (the test main points it back for the next test).
class StagedAudioTrackTest : public ::testing::Test
{
protected:
    // Runs before each test body builds its track; the last argument lets it overwrite a TMPDIR
    // that is already set.
    void SetUp() override { ::setenv("TMPDIR", m_tmp.path().c_str(), 1); }

    TempDir m_tmp;
};

TEST_F(StagedAudioTrackTest, KeepsTheAddedBytesAndPadsToTheDeclaredBlocksWithSilence)
{
    StagedAudioTrack track(3, 8);
    ASSERT_EQ(track.Error(), DiscMasterResult::Ok);
    const auto vFirst = Counting(8, 1);
    const auto vSecond = Counting(5, 100);
    EXPECT_EQ(track.Append(vFirst), DiscMasterResult::Ok);
    EXPECT_EQ(track.Append(vSecond), DiscMasterResult::Ok);
    // 8 + 5 bytes were added, fewer than the 24 declared.
    EXPECT_EQ(track.BytesAdded(), 13);
    EXPECT_EQ(track.Close(), DiscMasterResult::Ok);
    // Close pads to the full 3 × 8 bytes, so the 11 missing bytes read back as zero.
    EXPECT_EQ(track.Size(), 24);

    // Filled with 0xEE so that zero padding cannot pass for a buffer the read left untouched.
    std::vector<std::uint8_t> vRead(24, 0xEE);
    ASSERT_EQ(track.ReadAt(0, vRead), DiscMasterResult::Ok);
    std::vector<std::uint8_t> vExpected = vFirst;
    vExpected.insert(vExpected.end(), vSecond.begin(), vSecond.end());
    vExpected.resize(24, 0);
    EXPECT_EQ(vRead, vExpected);

    std::vector<std::uint8_t> vPastEnd(1);
    // Offset 24 is the end of the track, so even a one-byte read there is refused.
    EXPECT_NE(track.ReadAt(24, vPastEnd), DiscMasterResult::Ok);
}

TEST_F(StagedAudioTrackTest, RefusesMoreBytesThanTheDeclaredBlocksHoldAndKeepsWhatItHas)
{
    StagedAudioTrack track(1, 4);
    EXPECT_EQ(track.Append(Counting(3, 1)), DiscMasterResult::Ok);
    // 3 + 2 bytes exceed the 4 declared: the whole call is refused and none of its bytes are kept.
    EXPECT_EQ(track.Append(Counting(2, 9)), DiscMasterResult::InvalidArgument);
    EXPECT_EQ(track.BytesAdded(), 3);
    EXPECT_EQ(track.Close(), DiscMasterResult::Ok);
    std::vector<std::uint8_t> vRead(4);
    ASSERT_EQ(track.ReadAt(0, vRead), DiscMasterResult::Ok);
    EXPECT_EQ(vRead, (std::vector<std::uint8_t> { 1, 2, 3, 0 }));
}

TEST_F(StagedAudioTrackTest, TheStagingFileIsInvisibleAndAReaderStartsAtTheBeginning)
{
    StagedAudioTrack track(1, 4);
    ASSERT_EQ(track.Append(Counting(4, 7)), DiscMasterResult::Ok);
    // The folder stays empty although bytes were written: the staging file has no name in it.
    EXPECT_TRUE(std::filesystem::is_empty(m_tmp.path())) << "no other process can open it";

    // The caller owns and closes this descriptor; it reads from offset 0 although the track was
    // appended to.
    const int fd = track.OpenReader();
    ASSERT_GE(fd, 0);
    std::uint8_t abyRead[4] = {};
    EXPECT_EQ(::read(fd, abyRead, sizeof abyRead), 4);
    ::close(fd);
    EXPECT_EQ(abyRead[0], 7);
    EXPECT_EQ(abyRead[3], 10);
}

TEST_F(StagedAudioTrackTest, AMissingTemporaryFolderIsAStagingError)
{
    ::setenv("TMPDIR", (m_tmp.path() / "missing").c_str(), 1);
    StagedAudioTrack track(1, 4);
    EXPECT_EQ(track.Error(), DiscMasterResult::StagingAccessError);
    EXPECT_EQ(track.Append(Counting(4, 0)), DiscMasterResult::StagingAccessError);
    EXPECT_EQ(track.Close(), DiscMasterResult::StagingAccessError);
}

} // namespace
