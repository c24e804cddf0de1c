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

void Put32(Bytes &vBytes, std::uint32_t nValue)
{
    for (int n = 0; n < 4; ++n)
        vBytes.push_back(static_cast<std::uint8_t>(nValue >> (8 * n)));
}

void Chunk(Bytes &vBytes, const char *pId, const Bytes &vBody, std::uint32_t nDeclared)
{
    vBytes.insert(vBytes.end(), pId, pId + 4);
    Put32(vBytes, nDeclared);
    vBytes.insert(vBytes.end(), vBody.begin(), vBody.end());
}

std::string Write(const TempDir &dir, const std::string &strName, const Bytes &vBytes)
{
    const std::string strPath = dir.file(strName);
    std::ofstream(strPath, std::ios::binary)
        .write(reinterpret_cast<const char *>(vBytes.data()),
            static_cast<std::streamsize>(vBytes.size()));
    return strPath;
}

Bytes Riff(const std::vector<Bytes> &vChunks)
{
    Bytes vFile { 'R', 'I', 'F', 'F' };
    Put32(vFile, 0);
    vFile.insert(vFile.end(), { 'W', 'A', 'V', 'E' });
    for (const Bytes &vChunk : vChunks)
        vFile.insert(vFile.end(), vChunk.begin(), vChunk.end());
    return vFile;
}

TEST(WavAudioFile, TheAudioRunsFromTheDataChunkToTheLastWholeFrame)
{
    TempDir dir;
    Bytes vFormat(16, 0);
    Bytes vFmt;
    Chunk(vFmt, "fmt ", vFormat, 16);
    // An odd-sized chunk is followed by a pad byte.
    Bytes vList;
    Chunk(vList, "LIST", { 1, 2, 3, 0 }, 3);
    Bytes vData;
    // The declared size is wrong; the file's end counts, cut to whole 4-byte frames.
    Chunk(vData, "data", { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 }, 4);
    WavAudioFile audio;
    ASSERT_EQ(audio.Open(Write(dir, "a.wav", Riff({ vFmt, vList, vData }))), 0);
    EXPECT_EQ(audio.DataOffset(), 12 + 24 + 12 + 8);
    EXPECT_EQ(audio.DataBytes(), 8);
    EXPECT_EQ(audio.Blocks(2352), 1);

    Bytes vBuffer(12, 0xEE);
    ASSERT_EQ(audio.ReadPadded(4, vBuffer), 0);
    EXPECT_EQ(vBuffer, (Bytes { 14, 15, 16, 17, 0, 0, 0, 0, 0, 0, 0, 0 }));
    ASSERT_EQ(audio.ReadPadded(100, vBuffer), 0);
    EXPECT_EQ(vBuffer, Bytes(12, 0));
}

TEST(WavAudioFile, FilesThatAreNoWaveOrMissingAreRefusedWithTheirErrno)
{
    TempDir dir;
    Bytes vNoData;
    Chunk(vNoData, "fmt ", Bytes(16, 0), 16);
    Bytes vRifx = Riff({});
    vRifx[3] = 'X';
    const struct
    {
        const char *pName;
        std::string strPath;
        int nError;
    } rows[] = {
        { "missing", dir.file("missing.wav"), ENOENT },
        { "folder", dir.path().string(), EINVAL },
        { "empty", Write(dir, "empty.wav", {}), EINVAL },
        { "not riff", Write(dir, "rifx.wav", vRifx), EINVAL },
        { "no data chunk", Write(dir, "nodata.wav", Riff({ vNoData })), EINVAL },
    };
    for (const auto &row : rows) {
        WavAudioFile audio;
        EXPECT_EQ(audio.Open(row.strPath), row.nError) << row.pName;
    }
}

} // namespace
