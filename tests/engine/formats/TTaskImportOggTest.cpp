/*
 * Tests the Ogg import task end to end. Sources come from sox and oggenc, or from the in-process
 * encoder. Each test runs a TTaskImportOgg through the base fixture's chain and checks either the
 * destination's 44-byte WAV header, its frames and the task's progress, or the exact error string.
 * Two parameterized suites cover source rates and channel counts that must come out as 44,100 Hz
 * 16-bit stereo, and byte sources that must be refused before any destination exists. Other
 * failures come from a subclass that overrides WriteFrames, a file-size limit, a damaged page, a
 * hard link, or empty path values in the chain's store.
 */
#include "engine/formats/TTaskImportOgg.h"

#include "tests/engine/formats/OggWavTaskTest.h"
#include "tests/engine/formats/OggWavTestTools.h"
#include "tests/engine/tasks/ChainRunner.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

using OggWavTestTools::Field32;
using OggWavTestTools::RunTool;
using OggWavTestTools::Sample16;
using TaskTestFiles::Bytes;
using WavTestBytes::Contents;

class TTaskImportOggTest : public OggWavTaskTest
{
protected:
    TTaskImportOggTest()
        : OggWavTaskTest("source.ogg", "destination.wav")
    { }

    std::string Import(TTaskImportOgg *pImport = nullptr)
    {
        // The task reads its paths from the chain store under these two keys. pTask keeps the task
        // after the run so tests can read GetDone.
        pTask = pImport ? pImport : new TTaskImportOgg("SrcFile", "DstFile");
        return Run(pTask.get());
    }

    // oggenc encodes a sine per channel, or noise, that sox makes. Both tools run with fixed
    // seeds (sox's repeatable mode, oggenc's serial number): the same bytes on every run.
    void MakeSource(
        const char *pszRate, const char *pszChannels, const char *pszSeconds, bool bNoise = false)
    {
        const std::string wav = dir.file("made.wav");
        if (bNoise)
            ASSERT_TRUE(RunTool({ "sox", "-R", "-n", "-r", pszRate, "-c", pszChannels, "-b", "16",
                wav, "synth", pszSeconds, "whitenoise", "vol", "0.3" }));
        else
            ASSERT_TRUE(RunTool({ "sox", "-R", "-n", "-r", pszRate, "-c", pszChannels, "-b", "16",
                wav, "synth", pszSeconds, "sine", "440", "sine", "660", "vol", "0.5" }));
        ASSERT_TRUE(RunTool({ "oggenc", "-Q", "-q", "3", "-s", "4242", "-o", source, wav }));
    }

    TTaskImportOggPtr pTask;
};

TEST_F(TTaskImportOggTest, TrackRateStereoEqualsWhatOggdecDecodes)
{
    MakeSource("44100", "2", "2.5");
    const std::string raw = dir.file("reference.raw");
    // -R writes headerless PCM, and -b 16, -e 0 and -s 1 ask for 16-bit little-endian signed
    // samples. The result is the byte layout the imported data must match: 2.5 s × 44,100 =
    // 110,250 frames of 4 bytes.
    ASSERT_TRUE(
        RunTool({ "oggdec", "-Q", "-R", "-b", "16", "-e", "0", "-s", "1", "-o", raw, source }));
    const Bytes expected = Contents(raw);
    ASSERT_EQ(expected.size(), 110250u * 4);

    EXPECT_EQ(Import(), "");
    const Bytes imported = Contents(destination);
    // The data must follow the header byte for byte, and the header must count the same 110,250
    // frames.
    ASSERT_EQ(imported.size(), 44 + expected.size());
    EXPECT_EQ(Bytes(imported.begin(), imported.begin() + 44), TaskTestFiles::Header(110250));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), imported.begin() + 44));
    EXPECT_EQ(pTask->GetDone(), 100);
}

struct RateCase
{
    const char *name;
    const char *pszRate;
    const char *pszChannels;
    std::uint32_t nExpectedFrames; // one second at 44,100 Hz
};

void PrintTo(const RateCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskImportOggRate : public TTaskImportOggTest, public ::testing::WithParamInterface<RateCase>
{ };

TEST_P(TTaskImportOggRate, OtherRatesAndMonoBecomeTheTrackFormat)
{
    const RateCase &row = GetParam();
    MakeSource(row.pszRate, row.pszChannels, "1");
    EXPECT_EQ(Import(), "");
    const Bytes imported = Contents(destination);
    ASSERT_GE(imported.size(), 44u);
    // Each stereo 16-bit frame is 4 bytes. The data chunk size at offset 40 must equal frames × 4,
    // and the sample rate at offset 24 must be 44,100.
    const std::uint32_t nFrames = (std::uint32_t(imported.size()) - 44) / 4;
    EXPECT_EQ(Field32(imported, 40), nFrames * 4);
    EXPECT_EQ(Field32(imported, 24), 44100u);
    // The resampler keeps its last few frames.
    EXPECT_LE(nFrames, row.nExpectedFrames);
    // Allows up to 64 frames short: for 44,100 expected, any count from 44,036 to 44,100 passes.
    EXPECT_GE(nFrames, row.nExpectedFrames - 64);
    // A mono source is written to both channels, so each frame's left and right samples must be
    // equal.
    if (std::string(row.pszChannels) == "1") {
        for (std::size_t nAt = 44; nAt + 4 <= imported.size(); nAt += 4)
            ASSERT_EQ(Sample16(imported, nAt), Sample16(imported, nAt + 2)) << "frame " << nAt;
    }
    // The sine of amplitude 16,384 arrives at about its level.
    int nPeak = 0;
    for (std::size_t nAt = 44; nAt + 2 <= imported.size(); nAt += 2)
        nPeak = std::max(nPeak, std::abs(int(Sample16(imported, nAt))));
    // "vol 0.5" scales full scale 32,768 down to 16,384. The tolerance of 1,500 absorbs lossy
    // coding and resampling.
    EXPECT_NEAR(nPeak, 16384, 1500);
    EXPECT_EQ(pTask->GetDone(), 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, TTaskImportOggRate,
    ::testing::Values(RateCase { "Stereo48000", "48000", "2", 44100 },
        RateCase { "Mono22050", "22050", "1", 44100 },
        RateCase { "Mono44100", "44100", "1", 44100 }));

struct RefusedCase
{
    const char *name;
    Bytes source;
};

void PrintTo(const RefusedCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskImportOggRefused : public TTaskImportOggTest,
                              public ::testing::WithParamInterface<RefusedCase>
{ };

TEST_P(TTaskImportOggRefused, NotAnOggFileAndNoDestination)
{
    // The case's bytes replace the source file. The refusal must come before the destination is
    // created.
    WavTestBytes::Store(source, GetParam().source);
    EXPECT_EQ(Import(), "Source file does not appear to be an Ogg file");
    EXPECT_FALSE(std::filesystem::exists(destination));
}

Bytes WithStoredRate(std::uint32_t nRate)
{
    // Each rate refused below is an extreme value: 0, 0x80000000 (just beyond signed 32 bits) and
    // 0xFFFFFFFF.
    return OggWavTestTools::EncodeOgg(OggWavTestTools::Sines(4000, 2, 8000, 300), 8000, nRate);
}

INSTANTIATE_TEST_SUITE_P(Cases, TTaskImportOggRefused,
    ::testing::Values(RefusedCase { "Text", Bytes(5000, 'x') }, RefusedCase { "Empty", Bytes() },
        RefusedCase { "WavFile",
            TaskTestFiles::Concat(TaskTestFiles::Header(1000), TaskTestFiles::Frames(1, 0, 1000)) },
        RefusedCase { "RateZero", WithStoredRate(0) },
        RefusedCase { "RateBeyondSigned32Bits", WithStoredRate(0x80000000u) },
        RefusedCase { "RateAllOnes", WithStoredRate(0xFFFFFFFFu) }));

TEST_F(TTaskImportOggTest, NamesThatAreNotUtf8Work)
{
    MakeSource("44100", "2", "1");
    // Linux names are bytes: these are no text in any encoding.
    const std::string strFrom = dir.file("\xff\xfe source.ogg");
    const std::string strTo = dir.file("\xe9t\xe9.wav");
    std::filesystem::rename(source, strFrom);
    // Both paths are set directly in the store, so the task must pass these bytes through
    // unchanged to open and create the files.
    chain.Store().SetString("SrcFile", strFrom);
    chain.Store().SetString("DstFile", strTo);
    EXPECT_EQ(Import(), "");
    const Bytes imported = Contents(strTo);
    ASSERT_GT(imported.size(), 44u);
    // One second at 44,100 Hz stereo gives 176,400 bytes of data.
    EXPECT_EQ(Field32(imported, 40), 44100u * 4);
}

TEST_F(TTaskImportOggTest, DamagedPageInTheMiddleIsAReadError)
{
    // Noise barely compresses, so 3 s yields well over 25,000 bytes. Its middle then falls among
    // audio pages rather than headers.
    MakeSource("44100", "2", "3", true);
    Bytes bytes = Contents(source);
    ASSERT_GT(bytes.size(), 25000u);
    // Overwrites 2,000 bytes from the midpoint with i × 13 truncated to a byte.
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 2000; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 13);
    WavTestBytes::Store(source, bytes);
    // A track already at the destination shows whether a failed import replaces it.
    TaskTestFiles::WriteTrack(destination, 10, 9);
    const Bytes before = Contents(destination);
    EXPECT_EQ(Import(), "Error reading data from source file");
    EXPECT_EQ(Contents(destination), before) << "the frames before the damage are not kept";
}

// Remembers the size of the first block it is given and fails it, which ends the import.
class FirstWriteFails : public TTaskImportOgg
{
public:
    using TTaskImportOgg::TTaskImportOgg;

    // Stays 0 until WriteFrames is first called.
    std::int32_t m_nFirstBlock = 0;

protected:
    std::int32_t WriteFrames(FileStream &, std::int64_t, std::int64_t, const std::uint8_t *,
        std::int32_t nByteCount) override
    {
        m_nFirstBlock = nByteCount;
        // The exception ends the run. The task reports it as "Error writing data to destination",
        // as the test below expects.
        throw std::runtime_error("enough");
    }
};

TEST_F(TTaskImportOggTest, OneHertzStreamIsResampledInBoundedBlocks)
{
    // The encoder takes a rate of 1; at once, the 2,000 frames of one decoded buffer would
    // become 88 million frames (353 MB).
    WavTestBytes::Store(
        source, OggWavTestTools::EncodeOgg(OggWavTestTools::Sines(2000, 2, 1, 0.01), 1));
    auto *pFirst = new FirstWriteFails("SrcFile", "DstFile");
    EXPECT_EQ(Import(pFirst), "Error writing data to destination");
    EXPECT_GT(pFirst->m_nFirstBlock, 0);
    // One block may hold at most 2^20 + 44,100 frames: (1,048,576 + 44,100) × 4 = 4,370,704 bytes.
    EXPECT_LE(pFirst->m_nFirstBlock, ((1 << 20) + 44100) * 4);
}

TEST_F(TTaskImportOggTest, DestinationThatIsTheSourceIsRefusedAndTheSourceKept)
{
    MakeSource("44100", "2", "1");
    // The hard link gives the same file a second name. The refusal must therefore compare files,
    // not path strings.
    std::filesystem::create_hard_link(source, dir.file("link.ogg"));
    const Bytes before = Contents(source);
    for (const std::string &path : { source, dir.file("link.ogg") }) {
        SCOPED_TRACE(path);
        // A fresh ChainRunner per path keeps the two runs independent of each other and of the
        // fixture's chain.
        ChainRunner single;
        single.Store().SetString("SrcFile", source);
        single.Store().SetString("DstFile", path);
        TTaskImportOggPtr pImport = new TTaskImportOgg("SrcFile", "DstFile");
        single.Add(pImport.get());
        // Both the source's own path and its link are refused, and the source bytes must be
        // unchanged afterwards.
        EXPECT_EQ(single.Run(), "Error creating or opening the destination file");
        EXPECT_EQ(Contents(source), before);
    }
}

TEST_F(TTaskImportOggTest, FullDiskIsAWriteError)
{
    MakeSource("44100", "2", "2");
    std::string status;
    {
        // Two seconds need 88,200 × 4 + 44 = 352,844 bytes, well above the 100,000-byte limit. The
        // limit applies only inside this block.
        TaskTestFiles::FileSizeLimit limit(100000);
        status = Import();
    }
    EXPECT_EQ(status, "Error writing data to destination");
}

TEST_F(TTaskImportOggTest, MissingSource)
{
    // No MakeSource call, so the source path names no file.
    EXPECT_EQ(Import(), "Error opening the source file");
    EXPECT_FALSE(std::filesystem::exists(destination));
}

TEST_F(TTaskImportOggTest, NoSourcePath)
{
    chain.Store().SetString("SrcFile", "");
    // An empty value under the key counts as no source path.
    EXPECT_EQ(Import(), "Error getting the source file");
}

TEST_F(TTaskImportOggTest, NoDestinationPath)
{
    // A valid source is made, so the failure can only come from the empty destination value.
    MakeSource("44100", "1", "1");
    chain.Store().SetString("DstFile", "");
    EXPECT_EQ(Import(), "Error getting the destination file");
    EXPECT_FALSE(std::filesystem::exists(destination));
}

} // namespace
