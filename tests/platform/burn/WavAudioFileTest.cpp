/*
 * Checks WavAudioFile, which opens the byte range a BurnJobTrack names by path, offset and size,
 * cuts it to whole 4-byte frames, and reads from it with zero padding. Open returns 0 or an errno
 * value.
 */
#include "platform/burn/WavAudioFile.h"

#include "tests/support/TempDir.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Write(const TempDir &dir, const std::string &strName, const Bytes &vBytes)
{
    const std::string strPath = dir.file(strName);
    std::ofstream(strPath, std::ios::binary)
        .write(reinterpret_cast<const char *>(vBytes.data()),
            static_cast<std::streamsize>(vBytes.size()));
    return strPath;
}

// The bytes the job track names are the audio, cut to whole 4-byte frames: whatever lies
// before or behind them (a header, a chunk after the data) is never burnt.
TEST(WavAudioFile, TheAudioIsExactlyTheJobTracksBytesInWholeFrames)
{
    TempDir dir;
    // Six bytes stand in front of the audio, the ten audio bytes 10 to 19 follow, and a six-byte
    // chunk comes after them.
    Bytes vFile(6, 0xAA);
    for (std::uint8_t n = 10; n < 20; ++n)
        vFile.push_back(n);
    vFile.insert(vFile.end(), { 'L', 'I', 'S', 'T', 0xBB, 0xBB });
    WavAudioFile audio;
    ASSERT_EQ(audio.Open({ Write(dir, "a.wav", vFile), 6, 10 }), 0);
    EXPECT_EQ(audio.DataOffset(), 6);
    // Ten bytes hold two whole 4-byte frames; bytes 18 and 19 are dropped.
    EXPECT_EQ(audio.DataBytes(), 8);
    // Eight bytes only partly fill a 2352-byte block, which still counts as one block.
    EXPECT_EQ(audio.Blocks(2352), 1);

    Bytes vBuffer(12, 0xEE);
    // Offset 4 of the trimmed audio is byte 14; after byte 17 comes zero padding, not the trailing
    // chunk.
    ASSERT_EQ(audio.ReadPadded(4, vBuffer), 0);
    EXPECT_EQ(vBuffer, (Bytes { 14, 15, 16, 17, 0, 0, 0, 0, 0, 0, 0, 0 }));
    // An offset past the audio is no error; it reads back as all zeros.
    ASSERT_EQ(audio.ReadPadded(100, vBuffer), 0);
    EXPECT_EQ(vBuffer, Bytes(12, 0));
}

TEST(WavAudioFile, FilesThatAreMissingOrNoLongerHoldTheirAudioAreRefusedWithTheirErrno)
{
    TempDir dir;
    const std::string strShort = Write(dir, "short.wav", Bytes(20, 1));
    const struct
    {
        const char *pName;
        BurnJobTrack track;
        int nError;
    } rows[] = {
        { "missing", { dir.file("missing.wav"), 0, 0 }, ENOENT },
        { "folder", { dir.path().string(), 0, 0 }, EINVAL },
        { "audio past the end", { strShort, 8, 16 }, EINVAL },
        { "offset past the end", { strShort, 24, 0 }, EINVAL },
        { "negative size", { strShort, 0, -4 }, EINVAL },
    };
    for (const auto &row : rows) {
        WavAudioFile audio;
        EXPECT_EQ(audio.Open(row.track), row.nError) << row.pName;
    }
    WavAudioFile whole;
    // 8 + 12 = 20 ends exactly at the end of the file, which is allowed.
    EXPECT_EQ(whole.Open({ strShort, 8, 12 }), 0) << "the audio ends with the file";
}

} // namespace
