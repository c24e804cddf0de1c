/*
 * Tests the Ogg Vorbis export task through the OggWavTaskTest fixture, which provides the
 * temporary folder, the source and destination paths, the key store and Run. Each test writes a
 * 16-bit WAV track, runs the export and inspects the result from outside. It parses the page
 * layout with ReadPages, reads stream facts back with vorbisfile and decodes samples with the
 * oggdec program. Failure rows check the status text and that the folder holds nothing but the
 * source. Further tests cover names that are not UTF-8, a destination that is the source, and a
 * write cut short by a file-size limit.
 */
#include "engine/formats/TTaskExportOgg.h"

#include "tests/engine/formats/OggWavTaskTest.h"
#include "tests/engine/formats/OggWavTestTools.h"
#include "tests/engine/tasks/ChainRunner.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <numbers>
#include <ostream>
#include <string>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace {

using OggWavTestTools::PageInfo;
using OggWavTestTools::RunTool;
using OggWavTestTools::Sample16;
using TaskTestFiles::Bytes;
using TaskTestFiles::Concat;
using TaskTestFiles::Header;
using WavTestBytes::Contents;

// A track of nFrames frames: a 440 Hz sine on the left, 660 Hz on the right (amplitude 10,000).
Bytes SineTrack(std::uint32_t nFrames, std::uint32_t nRate = 44100)
{
    // For example, frame 25 at 44100 Hz gives 10000·sin(2π·440·25/44100) = 10000·sin(1.567), about
    // 10000, on the left.
    Bytes bytes = Header(nFrames, nRate);
    for (std::uint32_t i = 0; i < nFrames; ++i) {
        for (double dHz : { 440.0, 660.0 }) {
            const double dValue = 10000 * std::sin(2 * std::numbers::pi * dHz * i / nRate);
            // Left sample first, then right; the cast keeps a negative value as its 16-bit
            // two's-complement pattern.
            WavTestBytes::Append16(bytes, static_cast<std::uint16_t>(std::lround(dValue)));
        }
    }
    return bytes;
}

// What vorbisfile reports of a file.
struct OggFacts
{
    bool bOpened = false;
    int nChannels = 0;
    long nRate = 0;
    std::int64_t nFrames = 0;
    std::vector<std::string> comments;
};

OggFacts ReadFacts(const std::string &path)
{
    OggFacts facts;
    OggVorbis_File file;
    // A file vorbisfile cannot open returns with bOpened false and every count zero, which the
    // tests check before trusting the rest.
    if (ov_fopen(path.c_str(), &file) != 0)
        return facts;
    facts.bOpened = true;
    // Link -1 asks for the whole file, so ov_pcm_total sums the frames over all logical streams.
    const vorbis_info *pInfo = ov_info(&file, -1);
    facts.nChannels = pInfo->channels;
    facts.nRate = pInfo->rate;
    facts.nFrames = ov_pcm_total(&file, -1);
    const vorbis_comment *pComment = ov_comment(&file, -1);
    for (int i = 0; i < pComment->comments; ++i)
        facts.comments.emplace_back(pComment->user_comments[i], pComment->comment_lengths[i]);
    // Frees the decoder state and closes the file ov_fopen opened.
    ov_clear(&file);
    return facts;
}

class TTaskExportOggTest : public OggWavTaskTest
{
protected:
    TTaskExportOggTest()
        : OggWavTaskTest("source.wav", "destination.ogg")
    { }

    std::string Export(float dQuality, bool bStereo)
    {
        // Kept in pTask so tests can read GetDone after Run.
        pTask = new TTaskExportOgg("SrcFile", "DstFile", dQuality, bStereo);
        return Run(pTask.get());
    }

    // oggdec's 16-bit little-endian signed samples of the destination.
    Bytes Decoded()
    {
        const std::string raw = dir.file("decoded.raw");
        // -R writes raw samples with no WAV header, so sample k sits at byte 2k of the result; -Q
        // keeps oggdec quiet.
        EXPECT_TRUE(RunTool(
            { "oggdec", "-Q", "-R", "-b", "16", "-e", "0", "-s", "1", "-o", raw, destination }));
        return Contents(raw);
    }

    TTaskExportOggPtr pTask;
};

TEST_F(TTaskExportOggTest, StereoStreamIsFramedAsOneLogicalStreamEndingAtTheLastFrame)
{
    constexpr std::uint32_t nFrames = 100000;
    WavTestBytes::Store(source, SineTrack(nFrames));
    EXPECT_EQ(Export(0.5f, true), "");
    EXPECT_EQ(pTask->GetDone(), 100);

    const std::vector<PageInfo> pages = OggWavTestTools::ReadPages(Contents(destination));
    // At least the identification page, one page for the other two headers, and audio.
    ASSERT_GE(pages.size(), 4u);
    for (const PageInfo &page : pages) {
        EXPECT_EQ(page.nSerial, pages.front().nSerial) << "one logical stream";
        EXPECT_EQ(page.bFirst, &page == &pages.front());
        EXPECT_EQ(page.bLast, &page == &pages.back());
    }
    EXPECT_GE(pages.front().nSerial, 0);
    EXPECT_LE(pages.front().nSerial, 32767);
    // The identification header alone on the first page, the other two on pages of their own.
    EXPECT_EQ(pages[0].nPacketsEnding, 1);
    EXPECT_EQ(pages[0].nGranule, 0);
    // Walks the pages after the first, each with granule 0, adding the packets that end on them
    // until the comment and setup headers are complete; nAudio then indexes the first audio page.
    std::size_t nAudio = 1;
    int nHeaders = 1;
    while (nAudio < pages.size() && nHeaders < 3) {
        EXPECT_EQ(pages[nAudio].nGranule, 0);
        nHeaders += pages[nAudio++].nPacketsEnding;
    }
    EXPECT_EQ(nHeaders, 3);
    ASSERT_LT(nAudio, pages.size());
    EXPECT_FALSE(pages[nAudio].bContinued) << "the audio begins on a page of its own";
    // The last granule position is the total frame count, so no padding frames are counted past
    // the end of the track.
    EXPECT_EQ(pages.back().nGranule, nFrames);

    const OggFacts facts = ReadFacts(destination);
    ASSERT_TRUE(facts.bOpened);
    EXPECT_EQ(facts.nChannels, 2);
    EXPECT_EQ(facts.nRate, 44100);
    EXPECT_EQ(facts.nFrames, nFrames);
    EXPECT_EQ(facts.comments, std::vector<std::string> { "ENCODER=Korvantel CD Recorder" });

    // oggdec hears the same sines.
    const Bytes decoded = Decoded();
    const Bytes original = Contents(source);
    ASSERT_EQ(decoded.size(), nFrames * 4);
    double dError = 0;
    double dSignal = 0;
    // Skips 4000 bytes (1000 stereo frames) at each end and steps 2 bytes so every left and right
    // sample is compared; the source samples sit 44 bytes later because of the WAV header.
    for (std::size_t nAt = 4000; nAt < decoded.size() - 4000; nAt += 2) {
        const double dWant = Sample16(original, 44 + nAt);
        dError += std::pow(Sample16(decoded, nAt) - dWant, 2);
        dSignal += dWant * dWant;
    }
    // For example, an error energy 1/400 of the signal gives 10·log10(400), about 26 dB, just
    // above the bound.
    EXPECT_GT(10 * std::log10(dSignal / dError), 25.0) << "signal to noise in dB";
}

TEST_F(TTaskExportOggTest, NamesThatAreNotUtf8Work)
{
    // Linux names are bytes: these are no text in any encoding.
    const std::string strFrom = dir.file("\xff\xfe track.wav");
    // std::string carries these bytes unchanged, so the test passes only if the task opens files
    // by exactly these byte names.
    const std::string strTo = dir.file("\xe9t\xe9.ogg");
    WavTestBytes::Store(strFrom, SineTrack(20000));
    chain.Store().SetString("SrcFile", strFrom);
    chain.Store().SetString("DstFile", strTo);
    EXPECT_EQ(Export(0.5f, true), "");
    // ReadFacts opens the destination by the same bytes.
    EXPECT_EQ(ReadFacts(strTo).nFrames, 20000);
}

TEST_F(TTaskExportOggTest, MonoCarriesTheMeanOfBothChannels)
{
    constexpr std::uint32_t nFrames = 44100;
    // Left 1000 and right 3000 in every frame, so their mean is a constant 2000.
    Bytes track = Header(nFrames);
    for (std::uint32_t i = 0; i < nFrames; ++i) {
        WavTestBytes::Append16(track, 1000);
        WavTestBytes::Append16(track, 3000);
    }
    WavTestBytes::Store(source, track);
    EXPECT_EQ(Export(1.0f, false), "");
    const OggFacts facts = ReadFacts(destination);
    ASSERT_TRUE(facts.bOpened);
    EXPECT_EQ(facts.nChannels, 1);
    EXPECT_EQ(facts.nFrames, nFrames);
    const Bytes decoded = Decoded();
    ASSERT_EQ(decoded.size(), nFrames * 2);
    // Checks 21 frames, 997 apart, in the steady middle, allowing 60 of error from lossy coding at
    // quality 1.
    for (std::size_t nAt = 10000; nAt < 30000; nAt += 997)
        EXPECT_NEAR(Sample16(decoded, 2 * nAt), 2000, 60) << "frame " << nAt;
}

TEST_F(TTaskExportOggTest, EveryQualityEncodesAtTheSourceRate)
{
    for (const float dQuality : { 0.0f, 1.0f }) {
        // Rates other than 44100, so the encoded rate can only come from the source header.
        for (const std::uint32_t nRate : { 22050u, 48000u }) {
            SCOPED_TRACE(testing::Message() << dQuality << " " << nRate);
            WavTestBytes::Store(source, SineTrack(20000, nRate));
            // A fresh chain for each combination; each run reads the rewritten source and
            // overwrites the same destination.
            ChainRunner single;
            single.Store().SetString("SrcFile", source);
            single.Store().SetString("DstFile", destination);
            TTaskExportOggPtr pExport = new TTaskExportOgg("SrcFile", "DstFile", dQuality, true);
            single.Add(pExport.get());
            EXPECT_EQ(single.Run(), "");
            const OggFacts facts = ReadFacts(destination);
            EXPECT_EQ(facts.nRate, long(nRate));
            EXPECT_EQ(facts.nFrames, 20000);
        }
    }
}

struct FailureCase
{
    const char *name;
    Bytes source; // empty: no source file
    float dQuality;
    // Exact status text the chain must return.
    const char *pszStatus;
};

void PrintTo(const FailureCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskExportOggFailure : public TTaskExportOggTest,
                              public ::testing::WithParamInterface<FailureCase>
{ };

TEST_P(TTaskExportOggFailure, StatusText)
{
    const FailureCase &row = GetParam();
    if (!row.source.empty())
        WavTestBytes::Store(source, row.source);
    EXPECT_EQ(Export(row.dQuality, true), row.pszStatus);
    EXPECT_FALSE(std::filesystem::exists(destination)) << "no failure leaves a destination";
    // Counting the folder's entries catches a leftover file whatever its name: the only allowed
    // entry is the source.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                  std::filesystem::directory_iterator()),
        row.source.empty() ? 0 : 1)
        << "nor a temporary file";
}

Bytes Short()
{
    // Header(0) cut short, giving fewer bytes than a header needs.
    return WavTestBytes::Shortened(Header(0), 40);
}

// Rates 0 and 0x80000000 fail the header checks as invalid format, while 1000000 passes them and
// only the encoder refuses it, as it refuses quality -0.5; each rate row adds 40 zero bytes, the
// 10 frames its header counts.
INSTANTIATE_TEST_SUITE_P(Cases, TTaskExportOggFailure,
    ::testing::Values(FailureCase { "NoSourceFile", {}, 0.5f, "Error reading source file" },
        FailureCase { "MalformedHeader", Bytes(100, 'x'), 0.5f, "Error reading source file" },
        FailureCase { "ShorterThanAHeader", Short(), 0.5f, "Invalid source file format" },
        FailureCase {
            "RateZero", Concat(Header(10, 0), Bytes(40, 0)), 0.5f, "Invalid source file format" },
        FailureCase { "RateBeyondSigned32Bits", Concat(Header(10, 0x80000000u), Bytes(40, 0)), 0.5f,
            "Invalid source file format" },
        FailureCase { "RateTheEncoderRefuses", Concat(Header(10, 1000000), Bytes(40, 0)), 0.5f,
            "Error initializing encoder" },
        FailureCase { "QualityBelowZero", SineTrack(100), -0.5f, "Error initializing encoder" }));

TEST_F(TTaskExportOggTest, NoDestinationPath)
{
    WavTestBytes::Store(source, SineTrack(100));
    // An empty string under DstFile counts as no destination.
    chain.Store().SetString("DstFile", "");
    EXPECT_EQ(Export(0.5f, true), "Error getting the destination file");
}

TEST_F(TTaskExportOggTest, DestinationThatIsTheSourceIsRefusedAndTheSourceKept)
{
    WavTestBytes::Store(source, SineTrack(5000));
    // A hard link names the same file under another path, so path strings alone cannot show that
    // it is the source.
    std::filesystem::create_hard_link(source, dir.file("link.wav"));
    const Bytes before = Contents(source);
    for (const std::string &path : { source, dir.file("link.wav") }) {
        SCOPED_TRACE(path);
        ChainRunner single;
        single.Store().SetString("SrcFile", source);
        single.Store().SetString("DstFile", path);
        TTaskExportOggPtr pExport = new TTaskExportOgg("SrcFile", "DstFile", 0.5f, true);
        single.Add(pExport.get());
        EXPECT_EQ(single.Run(), "Error creating or opening the destination file");
        EXPECT_EQ(Contents(source), before);
    }
}

TEST_F(TTaskExportOggTest, PageThatCannotBeWrittenIsAWriteError)
{
    // 441000 frames, 10 seconds at 44100 Hz, encode to far more than the 30000-byte limit, so a
    // page write fails partway.
    WavTestBytes::Store(source, SineTrack(441000));
    std::string status;
    {
        TaskTestFiles::FileSizeLimit limit(30000);
        status = Export(0.5f, true);
    }
    EXPECT_EQ(status, "Error writing data to destination");
    // Progress stops short of 100 when the write fails.
    EXPECT_LT(pTask->GetDone(), 100);
}

} // namespace
