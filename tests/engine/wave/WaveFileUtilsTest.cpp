/*
 * Checks the WAV header helpers against hand-built byte images and against files made by the sox
 * program. MakeWav assembles a PCM header chunk by chunk, so each reader row can vary one field.
 * WriteWavHeader output is compared byte for byte with a fixed 44-byte image, including a rewrite
 * over samples already written. A parameterised table drives ReadWavHeader through accepted,
 * too-short and malformed inputs and checks which outputs it sets in each case. The ReadFormatTag
 * test and the sox frame-count test need sox on the path.
 */
#include "engine/wave/WaveFileUtils.h"

#include "engine/base/FileStream.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/engine/wave/WavTestBytes.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace WavTestBytes;

// A PCM header as other programs write it: format chunk of nFormatSize bytes, an optional
// chunk before "data", the given data size field, then nDataBytes of sample bytes.
Bytes MakeWav(std::uint32_t nChannels, std::uint32_t nBits, std::uint32_t nFormatSize,
    std::uint32_t nExtraChunk, std::uint32_t nDataSizeField, std::size_t nDataBytes)
{
    Bytes bytes;
    Append(bytes, "RIFF");
    // The RIFF size is left at 0 in every built image, so the accepted rows show that the reader
    // gets its result without this field.
    Append32(bytes, 0);
    Append(bytes, "WAVE");
    Append(bytes, "fmt ");
    Append32(bytes, nFormatSize);
    Append16(bytes, 1);
    Append16(bytes, nChannels);
    Append32(bytes, 44100);
    // Byte rate and block align follow from the arguments: 2 channels of 16 bits give 4 bytes a
    // frame and 176,400 bytes a second.
    Append32(bytes, 44100 * nChannels * (nBits / 8));
    Append16(bytes, nChannels * (nBits / 8));
    Append16(bytes, nBits);
    // Zero-fills the format chunk up to nFormatSize, so the caller must pass at least 16. With 18,
    // the two extra bytes are zero.
    bytes.resize(bytes.size() + nFormatSize - 16);
    // A non-zero nExtraChunk puts a LIST chunk of 8 header bytes plus nExtraChunk zero bytes
    // between the format and data chunks. This moves the data chunk header from offset 36 to 44 +
    // nExtraChunk.
    if (nExtraChunk) {
        Append(bytes, "LIST");
        Append32(bytes, nExtraChunk);
        bytes.resize(bytes.size() + nExtraChunk);
    }
    Append(bytes, "data");
    Append32(bytes, nDataSizeField);
    for (std::size_t i = 0; i < nDataBytes; ++i)
        bytes.push_back(std::uint8_t(i * 7));
    return bytes;
}

// Sizes the data field to match the bytes, so the header is exactly 44 bytes.
Bytes TrackWav(std::size_t nDataBytes)
{
    return MakeWav(2, 16, 16, 0, std::uint32_t(nDataBytes), nDataBytes);
}

// 100 frames of the track format.
const Bytes s_golden100Frames = {
    'R', 'I', 'F', 'F', 0xB4, 0x01, 0x00, 0x00, // 436
    'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', //
    0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, // 16, PCM, 2 channels
    0x44, 0xAC, 0x00, 0x00, 0x10, 0xB1, 0x02, 0x00, // 44,100 Hz, 176,400 bytes/s
    0x04, 0x00, 0x10, 0x00, 'd', 'a', 't', 'a', // block align 4, 16 bits
    0x90, 0x01, 0x00, 0x00, // 400
};

TEST(WaveFileUtils, HeaderSizeIs44)
{
    EXPECT_EQ(WaveFileUtils::GetWavHeaderSize(), 44);
}

TEST(WaveFileUtils, WriteWavHeaderGoldenBytesFor100Frames)
{
    TempDir dir;
    FileStream stream(dir.file("t.wav"), FileStream::Mode::Create);
    // Data offset 44, 100 frames, 44,100 Hz, 2 channels, 16 bits: 100 frames of 4 bytes give the
    // data size 400 and the RIFF size 400 + 36 = 436 in the golden bytes.
    WaveFileUtils::WriteWavHeader(stream, 44, 100, 44100, 2, 16);
    EXPECT_EQ(stream.Position(), 44);

    EXPECT_EQ(Contents(dir.file("t.wav")), s_golden100Frames);
}

TEST(WaveFileUtils, HeaderRewrittenInPlaceKeepsTheSamples)
{
    TempDir dir;
    const std::string strPath = dir.file("rec.wav");
    {
        FileStream stream(strPath, FileStream::Mode::Create);
        // Writes the first header with 0 frames before any sample exists. The second, after 400
        // sample bytes, must go back and overwrite only the 44 header bytes, leaving 444 in all.
        WaveFileUtils::WriteWavHeader(stream, 44, 0, 44100, 2, 16);
        const Bytes samples(400, 0x5A);
        stream.Write(samples.data(), samples.size());
        WaveFileUtils::WriteWavHeader(stream, 44, 100, 44100, 2, 16);
    }
    const Bytes bytes = Contents(strPath);
    ASSERT_EQ(bytes.size(), 444u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 44), s_golden100Frames);
    EXPECT_EQ(Bytes(bytes.begin() + 44, bytes.end()), Bytes(400, 0x5A));
}

TEST(WaveFileUtils, WriteWavHeaderAtALaterDataOffset)
{
    TempDir dir;
    const std::string strPath = dir.file("t.wav");
    // 46 filler bytes stand for a header whose format chunk is 2 bytes longer; the writer must set
    // only its own fields within them.
    Store(strPath, Bytes(46, 0xEE));
    FileStream stream(strPath, FileStream::Mode::ReadWrite);
    // Offset 46 with 3 frames of mono 8-bit gives data size 3 and RIFF size 39. The data chunk
    // header takes the 8 bytes just before the offset, starting at 38.
    WaveFileUtils::WriteWavHeader(stream, 46, 3, 8000, 1, 8);
    EXPECT_EQ(stream.Position(), 46);

    const Bytes bytes = Contents(strPath);
    ASSERT_EQ(bytes.size(), 46u);
    EXPECT_EQ(bytes[4], 39) << "RIFF size is the data size + 36 whatever the offset";
    EXPECT_EQ(bytes[36], 0xEE) << "bytes between the format and data chunks are kept";
    EXPECT_EQ(bytes[37], 0xEE);
    EXPECT_EQ(std::memcmp(&bytes[38], "data", 4), 0);
    EXPECT_EQ(bytes[42], 3);
}

TEST(WaveFileUtils, WriteWavHeaderOnAFullDiskThrows)
{
    TempDir dir;
    FileStream stream(dir.file("full.wav"), FileStream::Mode::Create);
    // A 20-byte limit is below the 44 bytes of a header, so the write cannot complete and must
    // surface as FileStreamError.
    TaskTestFiles::FileSizeLimit limit(20);
    EXPECT_THROW(WaveFileUtils::WriteWavHeader(stream, 44, 0, 44100, 2, 16), FileStreamError);
}

enum class Outcome
{
    Read,
    TooShort,
    Bad,
};

struct ReadCase
{
    const char *pszName;
    Bytes bytes;
    Outcome outcome;
    std::int64_t nDataOffset = 0;
    std::int64_t nFrames = 0;
    std::uint32_t nChannels = 0;
    std::uint32_t nBits = 0;
};

Bytes With(Bytes bytes, std::size_t nAt, const char *pszId)
{
    std::memcpy(&bytes[nAt], pszId, 4);
    return bytes;
}

// A chunk that other programs put behind the sound: 8 bytes of chunk header and nSize more.
Bytes WithListChunk(Bytes bytes, std::uint32_t nSize)
{
    Append(bytes, "LIST");
    Append32(bytes, nSize);
    bytes.insert(bytes.end(), nSize, 'i');
    return bytes;
}

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const ReadCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class ReadWavHeaderCases : public ::testing::TestWithParam<ReadCase>
{ };

// Each row is stored in a file and read back. In the DataAt rows, a 40-byte LIST chunk puts the
// data chunk header at 84 and the samples at 92, giving 10 frames of 4 bytes. Four more LIST bytes
// push the header to 88, and the file is refused as bad. The last such row cuts the file at 88,
// right after the data ID, and still reads with 0 frames.
TEST_P(ReadWavHeaderCases, Reads)
{
    const ReadCase &row = GetParam();
    TempDir dir;
    Store(dir.file("in.wav"), row.bytes);
    FileStream stream(dir.file("in.wav"), FileStream::Mode::ReadOnly);

    // The outputs start at values the reader never produces. The checks after the switch can then
    // tell which outputs a failed read reset and which it left alone.
    std::int64_t nDataOffset = -1, nFrames = -1;
    std::uint32_t nRate = 1, nChannels = 77, nBits = 77;
    const auto read = [&] {
        return WaveFileUtils::ReadWavHeader(&stream, nDataOffset, nFrames, nRate, nChannels, nBits);
    };
    switch (row.outcome) {
    case Outcome::Read:
        EXPECT_TRUE(read());
        EXPECT_EQ(nDataOffset, row.nDataOffset);
        EXPECT_EQ(nFrames, row.nFrames);
        EXPECT_EQ(nRate, 44100u);
        EXPECT_EQ(nChannels, row.nChannels);
        EXPECT_EQ(nBits, row.nBits);
        return;
    case Outcome::TooShort:
        EXPECT_FALSE(read());
        break;
    case Outcome::Bad:
        EXPECT_THROW((void)read(), WaveFileUtils::BadFileFormat);
        break;
    }
    // A failed read, by false return or by exception, zeroes offset, frame count and rate but
    // leaves channels and bits untouched.
    EXPECT_EQ(nDataOffset, 0);
    EXPECT_EQ(nFrames, 0);
    EXPECT_EQ(nRate, 0u);
    EXPECT_EQ(nChannels, 77u) << "written only on success";
    EXPECT_EQ(nBits, 77u);
}

// TrackFormat's 400 bytes of 4-byte frames give 100 frames, and TrailingPartialFrame's 403 bytes
// still give 100 because the partial frame is dropped. With a size field of 0 or 99,999 over 4,000
// bytes, the count comes from the bytes in the file: 1,000 frames. With a field of 400 and a LIST
// chunk behind the data, the field is used. The odd 8-bit row counts 11,025 frames, not its 11,026
// bytes.
INSTANTIATE_TEST_SUITE_P(All, ReadWavHeaderCases,
    ::testing::Values(ReadCase { "Canonical44Bytes", TrackWav(0), Outcome::Read, 44, 0, 2, 16 },
        ReadCase { "Only43Bytes", Shortened(TrackWav(0), 43), Outcome::TooShort },
        ReadCase { "TrackFormat", TrackWav(400), Outcome::Read, 44, 100, 2, 16 },
        ReadCase { "TrailingPartialFrame", TrackWav(403), Outcome::Read, 44, 100, 2, 16 },
        ReadCase {
            "HeaderSaysNoData", MakeWav(2, 16, 16, 0, 0, 4000), Outcome::Read, 44, 1000, 2, 16 },
        ReadCase { "HeaderSaysMoreThanTheFileHolds", MakeWav(2, 16, 16, 0, 99999, 4000),
            Outcome::Read, 44, 1000, 2, 16 },
        ReadCase { "ListChunkAfterTheData", WithListChunk(MakeWav(2, 16, 16, 0, 400, 400), 26),
            Outcome::Read, 44, 100, 2, 16 },
        ReadCase { "PadByteOfOdd8BitData", MakeWav(1, 8, 16, 0, 11025, 11026), Outcome::Read, 44,
            11025, 1, 8 },
        ReadCase {
            "FormatChunkOf18", MakeWav(2, 16, 18, 0, 400, 402), Outcome::Read, 46, 100, 2, 16 },
        ReadCase { "Mono8Bit", MakeWav(1, 8, 16, 0, 8000, 8000), Outcome::Read, 44, 8000, 1, 8 },
        ReadCase { "Mono16Bit", MakeWav(1, 16, 16, 0, 8000, 8000), Outcome::Read, 44, 4000, 1, 16 },
        ReadCase { "DataAt84", MakeWav(2, 16, 16, 40, 40, 40), Outcome::Read, 92, 10, 2, 16 },
        ReadCase { "DataAt88", MakeWav(2, 16, 16, 44, 40, 40), Outcome::Bad },
        ReadCase { "DataIdAtTheEndOfAShortFile", Shortened(MakeWav(1, 8, 16, 40, 0, 0), 88),
            Outcome::Read, 92, 0, 1, 8 },
        ReadCase { "NoRiff", With(TrackWav(40), 0, "RIFX"), Outcome::Bad },
        ReadCase { "NoWave", With(TrackWav(40), 8, "AVI "), Outcome::Bad },
        ReadCase { "NoFormatChunk", With(TrackWav(40), 12, "LIST"), Outcome::Bad },
        ReadCase { "NoChannels", MakeWav(0, 16, 16, 0, 40, 40), Outcome::Bad },
        ReadCase { "SamplesNarrowerThanAByte", MakeWav(2, 4, 16, 0, 40, 40), Outcome::Bad }),
    [](const auto &row) { return std::string(row.param.pszName); });

TEST(WaveFileUtils, ReadFormatTagNamesTheSampleFormat)
{
    struct Row
    {
        const char *pszFormat;
        std::uint32_t nTag;
    };
    const Row rows[] = {
        { "-c 2 -b 16", 1 },
        { "-c 2 -b 24", 1 }, // extensible, carrying PCM
        { "-c 6 -b 16", 1 }, // extensible, carrying PCM
        { "-c 2 -b 32 -e floating-point", 3 },
    };
    TempDir dir;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszFormat);
        const std::string strPath = dir.file("sox.wav");
        // sox synthesises a 0.1-second 440 Hz tone from no input in the row's format; the path is
        // single-quoted for the shell.
        ASSERT_EQ(std::system(("sox -R -n -r 44100 " + std::string(row.pszFormat) + " '" + strPath
                      + "' synth 0.1 sine 440")
                                  .c_str()),
            0);
        FileStream stream(strPath, FileStream::Mode::ReadOnly);
        EXPECT_EQ(WaveFileUtils::ReadFormatTag(stream), row.nTag);
    }

    // The extensible tag in a format chunk too short to carry a sub-format names none.
    Bytes shortExtensible = MakeWav(2, 16, 18, 0, 40, 40);
    // Bytes 20 and 21 are the format tag, little-endian, right after the 12-byte RIFF header and
    // the 8-byte format chunk header.
    shortExtensible[20] = 0xFE;
    shortExtensible[21] = 0xFF;
    Store(dir.file("short.wav"), shortExtensible);
    FileStream shortStream(dir.file("short.wav"), FileStream::Mode::ReadOnly);
    EXPECT_EQ(WaveFileUtils::ReadFormatTag(shortStream), 0u);
    Store(dir.file("tiny.wav"), Shortened(TrackWav(0), 43));
    FileStream tinyStream(dir.file("tiny.wav"), FileStream::Mode::ReadOnly);
    EXPECT_EQ(WaveFileUtils::ReadFormatTag(tinyStream), 0u);
}

TEST(WaveFileUtils, ReadWavHeaderOfNoStreamThrowsFileOperation)
{
    std::int64_t nDataOffset = 0, nFrames = 0;
    std::uint32_t nRate = 0, nChannels = 0, nBits = 0;
    EXPECT_THROW(
        (void)WaveFileUtils::ReadWavHeader(nullptr, nDataOffset, nFrames, nRate, nChannels, nBits),
        WaveFileUtils::FileOperation);
}

TEST(WaveFileUtils, ReadWavHeaderLeavesTheStreamAfterWhatItRead)
{
    TempDir dir;
    Store(dir.file("in.wav"), TrackWav(400));
    FileStream stream(dir.file("in.wav"), FileStream::Mode::ReadOnly);
    std::int64_t nDataOffset = 0, nFrames = 0;
    std::uint32_t nRate = 0, nChannels = 0, nBits = 0;
    ASSERT_TRUE(
        WaveFileUtils::ReadWavHeader(&stream, nDataOffset, nFrames, nRate, nChannels, nBits));
    // The position ends at 128 in this 444-byte file, not at the data offset 44, so a caller seeks
    // to nDataOffset before reading samples.
    EXPECT_EQ(stream.Position(), 128);
}

TEST(WaveFileUtils, ReadWavHeaderCountsTheFramesOfFilesWrittenBySox)
{
    struct Row
    {
        const char *pszFormat;
        std::int64_t nDataOffset, nFrames;
        std::uint32_t nRate, nChannels, nBits;
    };
    // One second of tone gives as many frames as the rate. The 24-bit data starts at 80: 12 RIFF
    // bytes, a 40-byte extensible format chunk plus its 8-byte header, a 4-byte fact chunk plus
    // its header, then the 8-byte data chunk header.
    const Row rows[] = {
        { "-r 8000 -c 1 -b 8 -e unsigned-integer", 44, 8000, 8000, 1, 8 },
        { "-r 44100 -c 2 -b 16", 44, 44100, 44100, 2, 16 },
        { "-r 44100 -c 2 -b 24", 80, 44100, 44100, 2, 24 }, // extensible, with a "fact" chunk
    };
    TempDir dir;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszFormat);
        const std::string strPath = dir.file("sox.wav");
        ASSERT_EQ(std::system(("sox -R -n " + std::string(row.pszFormat) + " '" + strPath
                      + "' synth 1 sine 440")
                                  .c_str()),
            0);
        FileStream stream(strPath, FileStream::Mode::ReadOnly);
        std::int64_t nDataOffset = 0, nFrames = 0;
        std::uint32_t nRate = 0, nChannels = 0, nBits = 0;
        ASSERT_TRUE(
            WaveFileUtils::ReadWavHeader(&stream, nDataOffset, nFrames, nRate, nChannels, nBits));
        EXPECT_EQ(nDataOffset, row.nDataOffset);
        EXPECT_EQ(nFrames, row.nFrames);
        EXPECT_EQ(nRate, row.nRate);
        EXPECT_EQ(nChannels, row.nChannels);
        EXPECT_EQ(nBits, row.nBits);
    }
}

} // namespace
