/*
 * Checks GetWavFileInfo, which reads a WAV header and reports seconds, bits, channels and rate
 * through its four reference arguments. Most cases are files built byte by byte by Make from a
 * Header of defaults, with each row overriding only the fields it tests. The parameterised test
 * expects either the listed values or the exact text of the thrown UtilFuncs::Exception. Separate
 * tests cover a missing file and a FIFO, which both give zeros without throwing, and files written
 * by the sox command-line tool.
 */
#include "engine/wave/UtilFuncsWavInfo.h"

#include "engine/base/UtilFuncsException.h"
#include "tests/engine/wave/WavTestBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFifo.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace WavTestBytes;

// Defaults describe 16-bit stereo PCM at 44,100 Hz with a 16-byte format chunk. At these settings
// one second of data is 44,100 × 2 × 2 = 176,400 bytes.
struct Header
{
    const char *pszRiff = "RIFF";
    const char *pszWave = "WAVE";
    const char *pszFormat = "fmt ";
    std::uint32_t nFormatSize = 16;
    std::uint32_t nTag = 1;
    std::uint32_t nChannels = 2;
    std::uint32_t nRate = 44100;
    std::uint32_t nBits = 16;
    std::uint32_t nDataSize = 0; // what the chunk after the format chunk says
};

// Only the header: the reader trusts the size field, not the bytes that follow.
Bytes Make(const Header &header)
{
    Bytes bytes;
    Append(bytes, header.pszRiff);
    // The RIFF size counts everything after itself: 4 for WAVE, 24 for the format chunk with its
    // header and 8 for the data chunk header, 36 in all, plus the data, when the format chunk is
    // 16 bytes.
    Append32(bytes, header.nDataSize + 36);
    Append(bytes, header.pszWave);
    Append(bytes, header.pszFormat);
    Append32(bytes, header.nFormatSize);
    Append16(bytes, header.nTag);
    Append16(bytes, header.nChannels);
    Append32(bytes, header.nRate);
    // Byte rate and block align are written as zero, so the seconds the rows expect cannot come
    // from these two fields.
    Append32(bytes, 0);
    Append16(bytes, 0);
    Append16(bytes, header.nBits);
    // A format chunk declared larger than 16 bytes gets filler of 0xAB, which the reader has to
    // step over by the chunk's size.
    bytes.resize(bytes.size() + header.nFormatSize - 16, 0xAB);
    Append(bytes, "data");
    Append32(bytes, header.nDataSize);
    return bytes;
}

struct InfoCase
{
    const char *pszName;
    Bytes bytes;
    const char *pszError; // null: no exception
    std::int32_t nSeconds = 0;
    std::int32_t nBits = 0;
    std::int32_t nChannels = 0;
    std::int32_t nRate = 0;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const InfoCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class GetWavFileInfoCases : public ::testing::TestWithParam<InfoCase>
{ };

TEST_P(GetWavFileInfoCases, Reports)
{
    const InfoCase &row = GetParam();
    TempDir dir;
    Store(dir.file("in.wav"), row.bytes);
    // -1 in every output exposes any field the call did not write.
    std::int32_t nSeconds = -1, nBits = -1, nChannels = -1, nRate = -1;
    std::optional<std::string> error;
    try {
        UtilFuncs::GetWavFileInfo(dir.file("in.wav"), nSeconds, nBits, nChannels, nRate);
    } catch (const UtilFuncs::Exception &exception) {
        error = exception.what();
    }
    // Error rows check only the message; the outputs are not compared.
    if (row.pszError) {
        EXPECT_EQ(error, std::string(row.pszError));
        return;
    }
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(nSeconds, row.nSeconds);
    EXPECT_EQ(nBits, row.nBits);
    EXPECT_EQ(nChannels, row.nChannels);
    EXPECT_EQ(nRate, row.nRate);
}

// 3 × 176,400 + 5 bytes gives 3 seconds, with the remainder dropped. The 24-bit row's 2 × 176,400
// bytes is 2 seconds only if each sample counts as 2 bytes. Zero channels or a zero rate give 0
// seconds rather than a division. Tag 0xFFFE comes back as -2, read as a signed 16-bit value. Cut
// at 36 bytes, a file ends just after the format chunk, so the format is reported with 0 seconds.
// Cut at 4, 12 and 20 bytes, it ends after the RIFF id, after WAVE, and after the format chunk's
// id and size.
INSTANTIATE_TEST_SUITE_P(All, GetWavFileInfoCases,
    ::testing::Values(InfoCase { "TrackOfThreeSeconds", Make({ .nDataSize = 3 * 176400 + 5 }),
                          nullptr, 3, 16, 2, 44100 },
        InfoCase { "Mono8BitOneSecond",
            Make({ .nChannels = 1, .nRate = 8000, .nBits = 8, .nDataSize = 8000 }), nullptr, 1, 8,
            1, 8000 },
        InfoCase { "Stereo24BitCountsAs16", Make({ .nBits = 24, .nDataSize = 2 * 176400 }), nullptr,
            2, 24, 2, 44100 },
        InfoCase { "HeaderSaysNoData", Make({}), nullptr, 0, 16, 2, 44100 },
        InfoCase { "FormatChunkOf18", Make({ .nFormatSize = 18, .nDataSize = 176400 }), nullptr, 1,
            16, 2, 44100 },
        InfoCase {
            "NoChannels", Make({ .nChannels = 0, .nDataSize = 176400 }), nullptr, 0, 16, 0, 44100 },
        InfoCase { "NoRate", Make({ .nRate = 0, .nDataSize = 176400 }), nullptr, 0, 16, 2, 0 },
        InfoCase { "NoDataChunkHeader", Shortened(Make({ .nDataSize = 176400 }), 36), nullptr, 0,
            16, 2, 44100 },
        InfoCase { "NotRiff", Make({ .pszRiff = "RIFX" }), "Expected RIFF header." },
        InfoCase { "EmptyFile", Bytes(), "Expected RIFF header." },
        InfoCase { "NotWave", Make({ .pszWave = "AVI " }), "Expected RIFF format to be WAVE." },
        InfoCase { "OnlyRiffId", Shortened(Make({}), 4), "Expected RIFF format to be WAVE." },
        InfoCase { "ListBeforeFormat", Make({ .pszFormat = "LIST" }),
            "Expected the format chunk to be the first chunk." },
        InfoCase { "EndsAfterRiffChunk", Shortened(Make({}), 12),
            "Expected the format chunk to be the first chunk." },
        InfoCase {
            "FormatTag3", Make({ .nTag = 3 }), "Unexpected Wave format. Expected PCM. Got: 3" },
        InfoCase { "FormatTagFFFE", Make({ .nTag = 0xFFFE }),
            "Unexpected Wave format. Expected PCM. Got: -2" },
        InfoCase { "FormatEndsBeforeTag", Shortened(Make({}), 20),
            "Unexpected Wave format. Expected PCM. Got: 0" }),
    [](const auto &row) { return std::string(row.param.pszName); });

// A file that cannot be opened gives zeros rather than an exception.
TEST(GetWavFileInfo, FileThatCannotBeOpenedGivesZeros)
{
    TempDir dir;
    std::int32_t nSeconds = -1, nBits = -1, nChannels = -1, nRate = -1;
    UtilFuncs::GetWavFileInfo(dir.file("missing.wav"), nSeconds, nBits, nChannels, nRate);
    EXPECT_EQ(nSeconds, 0);
    EXPECT_EQ(nBits, 0);
    EXPECT_EQ(nChannels, 0);
    EXPECT_EQ(nRate, 0);
}

TEST(GetWavFileInfo, ReadsFilesWrittenBySox)
{
    TempDir dir;
    const std::string strTrack = dir.file("track.wav");
    const std::string strWide = dir.file("wide.wav");
    // Needs sox on the path. -R asks for repeatable output, and the single quotes keep the
    // temporary path as one shell argument.
    ASSERT_EQ(std::system(
                  ("sox -R -n -r 44100 -c 2 -b 16 '" + strTrack + "' synth 2.5 sine 440").c_str()),
        0);
    ASSERT_EQ(
        std::system(("sox -R -n -r 44100 -c 2 -b 24 '" + strWide + "' synth 1 sine 440").c_str()),
        0);

    std::int32_t nSeconds = -1, nBits = -1, nChannels = -1, nRate = -1;
    UtilFuncs::GetWavFileInfo(strTrack, nSeconds, nBits, nChannels, nRate);
    // 2.5 seconds of audio reports 2: whole seconds only.
    EXPECT_EQ(nSeconds, 2);
    EXPECT_EQ(nBits, 16);
    EXPECT_EQ(nChannels, 2);
    EXPECT_EQ(nRate, 44100);
    // sox writes samples wider than 16 bits in the extensible format.
    try {
        UtilFuncs::GetWavFileInfo(strWide, nSeconds, nBits, nChannels, nRate);
        // Reached only if the call returns without throwing, which the test counts as a failure.
        ADD_FAILURE() << "no exception";
    } catch (const UtilFuncs::Exception &exception) {
        EXPECT_STREQ(exception.what(), "Unexpected Wave format. Expected PCM. Got: -2");
    }
}

// The track list reads every "*.wav" of the track folder at start-up: a FIFO among them must
// neither hold up the main window nor be listed.
TEST(GetWavFileInfo, FifoGivesZerosWithoutWaiting)
{
    TempDir dir;
    TestFifo fifo(dir.file("Pipe.wav"));
    ASSERT_TRUE(fifo.Made());
    std::int32_t nSeconds = -1, nBits = -1, nChannels = -1, nRate = -1;
    UtilFuncs::GetWavFileInfo(fifo.Path(), nSeconds, nBits, nChannels, nRate);
    EXPECT_FALSE(fifo.Rescued()) << "the open waited for a writer";
    EXPECT_EQ(nSeconds, 0);
    EXPECT_EQ(nBits, 0);
    EXPECT_EQ(nChannels, 0);
    EXPECT_EQ(nRate, 0);
}

} // namespace
