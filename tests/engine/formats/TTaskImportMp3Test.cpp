/*
 * Tests the MP3 import task, which decodes the file named under SourceFile into a stereo 16-bit
 * WAV named under SoundFile. Import runs one task in a ChainRunner of its own and returns its
 * status and progress. Encode writes a two-second tone and encodes it with lame. The cases compare
 * imports with lame's own decoding and check that encoder and decoder delay is dropped and that
 * leading tags, headers and junk leave the sound unchanged. They also check that sources with no
 * usable frame and same-file destinations are refused without touching either file, and cover
 * write failures, missing keys and two imports running at once.
 */
#include "engine/formats/TTaskImportMp3.h"

#include "engine/wave/WaveFileUtilsConvert.h"
#include "engine/wave/WaveFileUtilsResample.h"
#include "tests/engine/formats/Mp3TestFiles.h"
#include "tests/engine/tasks/ChainRunner.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Mp3TestFiles::Bytes;
using WavTestBytes::Contents;

// Two seconds at 44,100 Hz.
constexpr std::uint32_t kSoundFrames = 88200;
// The size of the canonical WAV header ahead of the sound.
constexpr std::size_t kHeaderSize = 44;

struct ImportResult
{
    std::string status;
    std::int32_t nDone = 0;
    std::int32_t nTotal = 0;
};

// Each call runs in a chain of its own, so calls never share a store.
ImportResult Import(const std::string &source, const std::string &destination)
{
    ChainRunner chain;
    chain.Store().SetString("SourceFile", source);
    chain.Store().SetString("SoundFile", destination);
    TTaskImportMp3Ptr pImport = new TTaskImportMp3("SourceFile", "SoundFile");
    chain.Add(pImport.get());
    ImportResult result;
    result.status = chain.Run();
    result.nDone = pImport->GetDone();
    // Progress is read after the run; a finished import reports 100 of 100.
    result.nTotal = pImport->GetTotal();
    return result;
}

std::size_t FramesOf(const Bytes &wav)
{
    // The bytes after the header, at 4 per stereo 16-bit frame.
    return (wav.size() - kHeaderSize) / 4;
}

Bytes Tail(const Bytes &bytes, std::size_t nFrom)
{
    // Clamping nFrom to the size gives an empty tail instead of an iterator past the end.
    return Bytes(bytes.begin() + std::ptrdiff_t(std::min(nFrom, bytes.size())), bytes.end());
}

class TTaskImportMp3Test : public ::testing::Test
{
protected:
    // Two seconds of stereo sound at 128 kbit/s, with or without the information tag.
    std::string Encode(const std::string &name, bool bTagged)
    {
        const std::string wav = dir.file(name + ".wav");
        const std::string mp3 = dir.file(name + ".mp3");
        Mp3TestFiles::WriteWav(wav, kSoundFrames);
        std::vector<std::string> arguments { "--noreplaygain", "-b", "128", "-m", "s" };
        // lame's -t option leaves out the information tag frame.
        if (!bTagged)
            arguments.push_back("-t");
        arguments.insert(arguments.end(), { wav, mp3 });
        // EXPECT rather than ASSERT, because the helper returns a path. A failed encode shows up
        // in the checks that read the file.
        EXPECT_TRUE(Mp3TestFiles::RunLame(arguments));
        return mp3;
    }

    TempDir dir;
};

// The tagged file is the untagged one behind a frame that holds the tag and makes no sound. The
// import drops the decoder's 528 frames from the untagged one and 576 + 529 from the tagged one,
// where the lame program's own decoder drops the same 1,105 frames (and the padding at the end).
TEST_F(TTaskImportMp3Test, DropsTheDecoderAndEncoderDelay)
{
    const std::string tagged = Encode("tagged", true);
    const std::string untagged = Encode("untagged", false);
    const Bytes taggedBytes = Contents(tagged);
    const Bytes untaggedBytes = Contents(untagged);
    const int nAudioFrames = Mp3TestFiles::CountFrames(untaggedBytes);
    ASSERT_GT(nAudioFrames, 0);
    ASSERT_EQ(Mp3TestFiles::CountFrames(taggedBytes), nAudioFrames + 1);
    ASSERT_EQ(Tail(taggedBytes, taggedBytes.size() - untaggedBytes.size()), untaggedBytes);

    const ImportResult taggedResult = Import(tagged, dir.file("tagged-import.wav"));
    EXPECT_EQ(taggedResult.status, "");
    EXPECT_EQ(taggedResult.nDone, 100);
    EXPECT_EQ(taggedResult.nTotal, 100);
    EXPECT_EQ(Import(untagged, dir.file("untagged-import.wav")).status, "");
    const Bytes taggedImport = Contents(dir.file("tagged-import.wav"));
    const Bytes untaggedImport = Contents(dir.file("untagged-import.wav"));

    // Each MPEG-1 frame decodes to 1,152 samples per channel, so N frames give N × 1,152 frames
    // before trimming.
    const std::size_t nDecoded = std::size_t(nAudioFrames) * 1152;
    EXPECT_EQ(FramesOf(untaggedImport), nDecoded - 528);
    EXPECT_EQ(FramesOf(taggedImport), nDecoded - 1105);
    EXPECT_EQ(Bytes(taggedImport.begin(), taggedImport.begin() + kHeaderSize),
        TaskTestFiles::Header(std::uint32_t(nDecoded - 1105)));
    // The tagged import drops 1,105 - 528 = 577 more frames at the start, so after its header it
    // equals the untagged import from frame 577 on.
    EXPECT_EQ(Tail(untaggedImport, kHeaderSize + 4 * 577), Tail(taggedImport, kHeaderSize));

    ASSERT_TRUE(Mp3TestFiles::RunLame({ "--decode", tagged, dir.file("tagged-lame.wav") }));
    const Bytes lamePcm = Mp3TestFiles::PcmOf(Contents(dir.file("tagged-lame.wav")));
    ASSERT_EQ(lamePcm.size(), std::size_t(kSoundFrames) * 4);
    // lame decodes exactly the 88,200 source frames, and those must open the tagged import.
    EXPECT_TRUE(std::equal(lamePcm.begin(), lamePcm.end(), taggedImport.begin() + kHeaderSize));
}

enum class Encoder
{
    Ffmpeg,
    Lame,
};

struct EncoderRow
{
    const char *name;
    Encoder encoder;
    std::vector<std::string> arguments;
    std::int32_t nRate;
    // What the stream is expected to hold, so that the table covers what it claims to.
    bool bId3;
    bool bInfo;
    // Samples per channel in each frame: 1,152 for the MPEG-1 rows, and 576 for the rows at
    // 24,000, 22,050 and 11,025 Hz.
    int nSamplesPerFrame;
};

void PrintTo(const EncoderRow &row, std::ostream *pOut)
{
    *pOut << row.name;
}

// The frames of a WAV file that the lame program wrote, mono widened to both channels.
WaveFileUtils::t_vecSamples LameFrames(const Bytes &wav)
{
    // Byte 22 of a WAV header is the low byte of the channel count. Any value other than 2 is read
    // as mono, and the size check keeps a short file from being indexed past its end.
    const bool bStereo = wav.size() > 22 && wav[22] == 2;
    const Bytes pcm = Mp3TestFiles::PcmOf(wav);
    // Two bytes per mono frame and four per stereo frame.
    WaveFileUtils::t_vecSamples vFrames(pcm.size() / (bStereo ? 4 : 2));
    WaveFileUtils::BytesToSamples(pcm.data(), vFrames.size(), true, bStereo, vFrames.data());
    return vFrames;
}

WaveFileUtils::t_vecSamples ResampledToTrackRate(
    std::int32_t nRate, const WaveFileUtils::t_vecSamples &vFrames)
{
    // The track rate needs no resampling, so the frames come back as given.
    if (nRate == 44100)
        return vFrames;
    WaveFileUtils::resample_struct state;
    // Uses the engine's WaveFileUtils resampler to go from nRate to 44,100.
    EXPECT_TRUE(state.SetRates(nRate, 44100));
    WaveFileUtils::t_vecSamples vOut;
    WaveFileUtils::Resample(state, vFrames.data(), vFrames.size(), vOut);
    return vOut;
}

class TTaskImportMp3EncoderTest : public TTaskImportMp3Test,
                                  public ::testing::WithParamInterface<EncoderRow>
{ };

// Files as other encoders write them import whole: every decoded frame but the encoder's and the
// decoder's delay, and the sound is that of the lame program's decoder.
TEST_P(TTaskImportMp3EncoderTest, KeepsEveryFrameButTheDelay)
{
    const EncoderRow &row = GetParam();
    const std::string wav = dir.file("source.wav");
    const std::string mp3 = dir.file("source.mp3");
    Mp3TestFiles::WriteWav(wav, 3 * 44100);
    if (row.encoder == Encoder::Ffmpeg) {
        ASSERT_TRUE(Mp3TestFiles::RunFfmpegLame(wav, row.arguments, mp3));
    } else {
        std::vector<std::string> arguments = row.arguments;
        arguments.insert(arguments.end(), { wav, mp3 });
        ASSERT_TRUE(Mp3TestFiles::RunLame(arguments));
    }
    const Mp3TestFiles::StreamLayout layout = Mp3TestFiles::WalkLayerIII(Contents(mp3));
    ASSERT_GT(layout.nAudioFrames, 0);
    ASSERT_EQ(layout.bId3, row.bId3);
    ASSERT_EQ(layout.bInfo, row.bInfo);
    ASSERT_EQ(layout.nSamplesPerFrame, row.nSamplesPerFrame);

    EXPECT_EQ(Import(mp3, dir.file("import.wav")).status, "");
    const Bytes import = Contents(dir.file("import.wav"));
    const std::size_t nFrames = FramesOf(import);
    ASSERT_EQ(Bytes(import.begin(), import.begin() + kHeaderSize),
        TaskTestFiles::Header(std::uint32_t(nFrames)));
    // Both encoders delay the sound by 576 frames and say so in the information tag.
    const std::size_t nKept = std::size_t(layout.nAudioFrames) * std::size_t(row.nSamplesPerFrame)
        - (row.bInfo ? 576 + 529 : 528);
    // A vector of nKept silent frames is resampled only for its length. For a 44,100 Hz row with
    // the information tag, the count is frames × 1,152 - 1,105.
    EXPECT_EQ(nFrames, ResampledToTrackRate(row.nRate, WaveFileUtils::t_vecSamples(nKept)).size());

    // The lame program drops the padding at the end as well, and one frame more at the start
    // of a stream without the tag.
    ASSERT_TRUE(Mp3TestFiles::RunLame({ "--decode", mp3, dir.file("lame.wav") }));
    const WaveFileUtils::t_vecSamples vExpected =
        ResampledToTrackRate(row.nRate, LameFrames(Contents(dir.file("lame.wav"))));
    // Without the tag, lame drops one frame more, so its first frame is the import's second.
    const std::size_t nOffset = row.bInfo ? 0 : 1;
    // lame's output, shifted by the offset, must cover at least three seconds less two frames'
    // worth of samples and must fit within the import.
    ASSERT_GE(vExpected.size() + nOffset, 3 * 44100 - 2 * row.nSamplesPerFrame);
    ASSERT_LE(vExpected.size() + nOffset, nFrames);
    WaveFileUtils::t_vecSamples vImported(vExpected.size());
    std::memcpy(vImported.data(), import.data() + kHeaderSize + 4 * nOffset, 4 * vImported.size());
    EXPECT_TRUE(vImported == vExpected);
}

// The rows cover ffmpeg and lame, constant and variable bit rates, MPEG-1, 2 and 2.5, mono
// streams, and streams with and without ID3 and information tags.
INSTANTIATE_TEST_SUITE_P(Encoders, TTaskImportMp3EncoderTest,
    ::testing::Values(EncoderRow { "FfmpegCbrMpeg1", Encoder::Ffmpeg, { "-b:a", "192k" }, 44100,
                          true, true, 1152 },
        EncoderRow { "FfmpegCbrMpeg2Mono", Encoder::Ffmpeg,
            { "-ar", "22050", "-ac", "1", "-b:a", "32k" }, 22050, true, true, 576 },
        EncoderRow { "FfmpegVbrMpeg1", Encoder::Ffmpeg, { "-q:a", "2" }, 44100, true, true, 1152 },
        EncoderRow { "FfmpegCbrMpeg1WithoutTags", Encoder::Ffmpeg,
            { "-b:a", "128k", "-id3v2_version", "0", "-write_xing", "0" }, 44100, false, false,
            1152 },
        EncoderRow { "FfmpegVbrMpeg2WithoutId3", Encoder::Ffmpeg,
            { "-ar", "24000", "-q:a", "5", "-id3v2_version", "0" }, 24000, false, true, 576 },
        EncoderRow { "LameCbrMpeg1Id3WithoutInfo", Encoder::Lame,
            { "-t", "-b", "128", "--id3v2-only", "--tt", "Tone" }, 44100, true, false, 1152 },
        EncoderRow { "LameVbrMpeg2Mono", Encoder::Lame,
            { "-V", "4", "--resample", "22.05", "-m", "m" }, 22050, false, true, 576 },
        EncoderRow { "LameCbrMpeg25Mono", Encoder::Lame,
            { "-b", "32", "--resample", "11.025", "-m", "m" }, 11025, false, true, 576 }),
    [](const auto &row) { return std::string(row.param.name); });

struct PrefixRow
{
    const char *name;
    Bytes prefix;
};

void PrintTo(const PrefixRow &row, std::ostream *pOut)
{
    *pOut << row.name;
}

// Filler full of Layer III frame headers: a search that looked into it would start there.
Bytes Filler(std::size_t nSize)
{
    Bytes bytes;
    for (std::size_t i = 0; i < nSize; ++i)
        bytes.push_back(std::array<std::uint8_t, 4> { 0xFF, 0xFB, 0x90, 0x64 }[i % 4]);
    return bytes;
}

Bytes Id3Tag()
{
    // Size bytes 00 00 02 01: 2 × 128 + 1 = 257 bytes behind the 10-byte tag header.
    return TaskTestFiles::Concat({ 'I', 'D', '3', 3, 0, 0, 0, 0, 2, 1 }, Filler(257));
}

Bytes AidHeader()
{
    // 150 bytes in all, its own six included.
    return TaskTestFiles::Concat({ 'A', 'i', 'D', 1, 150, 0 }, Filler(144));
}

class TTaskImportMp3PrefixTest : public TTaskImportMp3Test,
                                 public ::testing::WithParamInterface<PrefixRow>
{ };

TEST_P(TTaskImportMp3PrefixTest, ChangesNothing)
{
    const std::string plain = Encode("plain", false);
    const std::string prefixed = dir.file("prefixed.mp3");
    WavTestBytes::Store(prefixed, TaskTestFiles::Concat(GetParam().prefix, Contents(plain)));

    EXPECT_EQ(Import(plain, dir.file("plain.wav")).status, "");
    EXPECT_EQ(Import(prefixed, dir.file("prefixed.wav")).status, "");
    const Bytes expected = Contents(dir.file("plain.wav"));
    // The plain import must hold more than the 88,200 source frames, so an empty or short result
    // cannot pass.
    ASSERT_GT(expected.size(), kHeaderSize + 4 * kSoundFrames);
    // Whatever stands before the first frame, the import's bytes must equal those of the plain
    // file's import.
    EXPECT_EQ(Contents(dir.file("prefixed.wav")), expected);
}

INSTANTIATE_TEST_SUITE_P(Prefixes, TTaskImportMp3PrefixTest,
    ::testing::Values(PrefixRow { "Id3TagOf257Bytes", Id3Tag() },
        PrefixRow { "AidHeader", AidHeader() },
        PrefixRow { "Id3TagThenAidHeader", TaskTestFiles::Concat(Id3Tag(), AidHeader()) },
        // A lone header in other data: no second frame follows where its length says.
        PrefixRow { "FalseFrameHeader",
            TaskTestFiles::Concat({ 0xFF, 0xFB, 0x90, 0x64 }, Bytes(600, 0x11)) }),
    [](const auto &row) { return std::string(row.param.name); });

Bytes RandomBytesWithoutSync(std::size_t nSize)
{
    // The fixed seed gives the same bytes on every run. Replacing 0xFF with 0 leaves no byte that
    // can start a frame's sync.
    std::mt19937 generator(7);
    Bytes bytes;
    for (std::size_t i = 0; i < nSize; ++i) {
        const auto nByte = static_cast<std::uint8_t>(generator());
        bytes.push_back(nByte == 0xFF ? 0 : nByte);
    }
    return bytes;
}

Bytes LayerTwoFrames()
{
    // MPEG-1 Layer II headers at 128 kbit/s, 44,100 Hz, each behind silence.
    Bytes bytes;
    for (int i = 0; i < 20; ++i)
        bytes = TaskTestFiles::Concat(
            TaskTestFiles::Concat(bytes, { 0xFF, 0xFD, 0x90, 0x04 }), Bytes(413, 0));
    return bytes;
}

class TTaskImportMp3NoFrameTest : public TTaskImportMp3Test,
                                  public ::testing::WithParamInterface<PrefixRow>
{ };

TEST_P(TTaskImportMp3NoFrameTest, LeavesTheDestinationAsItWas)
{
    const std::string source = dir.file("source.mp3");
    WavTestBytes::Store(source, GetParam().prefix);
    const std::string destination = dir.file("destination.wav");
    // The destination exists beforehand, so the check below can see that it was left untouched.
    WavTestBytes::Store(destination, Bytes(5000, 0x55));

    EXPECT_EQ(Import(source, destination).status, "Error decoding mp3 header");
    EXPECT_EQ(Contents(destination), Bytes(5000, 0x55));
    EXPECT_EQ(Contents(source), GetParam().prefix);
}

INSTANTIATE_TEST_SUITE_P(Sources, TTaskImportMp3NoFrameTest,
    ::testing::Values(PrefixRow { "RandomBytes", RandomBytesWithoutSync(20000) },
        PrefixRow { "Empty", {} }, PrefixRow { "LayerTwo", LayerTwoFrames() },
        PrefixRow {
            "Id3TagReachingPastTheEnd", { 'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F } },
        PrefixRow { "HeaderWithoutFrame", { 0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0 } }),
    [](const auto &row) { return std::string(row.param.name); });

// Counts the reads that reach the source.
class CountingImport : public TTaskImportMp3
{
public:
    using TTaskImportMp3::TTaskImportMp3;

    int m_nReads = 0;

protected:
    std::int32_t ReadFrames(FileStream &stream, std::uint8_t *pBuffer, std::int32_t nCount) override
    {
        // Counts every call, whatever its size, before passing it on.
        ++m_nReads;
        return TTaskImportMp3::ReadFrames(stream, pBuffer, nCount);
    }
};

TEST_F(TTaskImportMp3Test, JunkBeforeTheFirstFrameIsSearchedInBlocks)
{
    const std::string plain = Encode("plain", false);
    const std::string junked = dir.file("junked.mp3");
    // 2 << 20 is 2,097,152 bytes of junk.
    constexpr std::size_t nJunk = 2 << 20;
    WavTestBytes::Store(
        junked, TaskTestFiles::Concat(RandomBytesWithoutSync(nJunk), Contents(plain)));
    EXPECT_EQ(Import(plain, dir.file("plain.wav")).status, "");

    ChainRunner chain;
    chain.Store().SetString("SourceFile", junked);
    chain.Store().SetString("SoundFile", dir.file("junked.wav"));
    // The typed pointer lets the test read m_nReads after the run.
    ZBaseObjectTypedPtr<CountingImport> pImport(new CountingImport("SourceFile", "SoundFile"));
    chain.Add(pImport.get());
    EXPECT_EQ(chain.Run(), "");
    EXPECT_EQ(Contents(dir.file("junked.wav")), Contents(dir.file("plain.wav")));
    // A byte at a time made two million reads; blocks of a few KiB make some hundreds, and the
    // decoding reads 1,024 bytes at a time.
    EXPECT_LT(pImport->m_nReads, int(nJunk / 2048 + Contents(plain).size() / 1024 + 100));
}

// Mono at 22,050 Hz: both channels carry the one, and a 1 kHz tone keeps its pitch at 44,100 Hz.
TEST_F(TTaskImportMp3Test, WidensAndResamplesMono)
{
    const std::string wav = dir.file("mono.wav");
    const std::string mp3 = dir.file("mono.mp3");
    constexpr std::uint32_t kMonoFrames = 44100;
    Mp3TestFiles::WriteWav(wav, kMonoFrames, 22050, 1, 1000.0, 0.0, false);
    ASSERT_TRUE(Mp3TestFiles::RunLame({ "--noreplaygain", "-b", "32", "-m", "m", wav, mp3 }));

    EXPECT_EQ(Import(mp3, dir.file("import.wav")).status, "");
    const Bytes import = Contents(dir.file("import.wav"));
    const std::size_t nFrames = FramesOf(import);
    ASSERT_EQ(Bytes(import.begin(), import.begin() + kHeaderSize),
        TaskTestFiles::Header(std::uint32_t(nFrames)));
    // Twice the source, give or take the encoder's padding and the resampler's filter.
    EXPECT_GE(nFrames, 2 * kMonoFrames - 64);
    EXPECT_LE(nFrames, 2 * (kMonoFrames + 1152));

    std::vector<int> vLeft;
    for (std::size_t f = 0; f < nFrames; ++f) {
        const std::uint8_t *pFrame = &import[kHeaderSize + 4 * f];
        // Bytes 0 and 1 hold the left sample and bytes 2 and 3 the right, and each pair must
        // match.
        ASSERT_EQ(pFrame[0], pFrame[2]) << "frame " << f;
        ASSERT_EQ(pFrame[1], pFrame[3]) << "frame " << f;
        // Rebuilds the left sample from its low and high bytes.
        vLeft.push_back(std::int16_t(pFrame[0] | pFrame[1] << 8));
    }
    // Rising zero crossings over one second in the middle: one per period.
    int nCrossings = 0;
    // The loop spans 0.5 s to 1.5 s at 44,100 Hz, where a 1 kHz tone rises through zero 1,000
    // times.
    for (std::size_t f = 22050; f < 22050 + 44100; ++f)
        nCrossings += vLeft[f - 1] < 0 && vLeft[f] >= 0;
    EXPECT_NEAR(nCrossings, 1000, 2);
}

class TTaskImportMp3SameFileTest : public TTaskImportMp3Test,
                                   public ::testing::WithParamInterface<Mp3TestFiles::SameFileRow>
{ };

TEST_P(TTaskImportMp3SameFileTest, IsRefusedAndLeavesTheSource)
{
    const std::string source = Encode("source", true);
    const Bytes before = Contents(source);
    // SameFileAs builds, under the temporary folder, a path that names the source in the way the
    // row gives.
    const std::string destination =
        Mp3TestFiles::SameFileAs(source, dir.path().string(), GetParam());

    EXPECT_EQ(Import(source, destination).status, "Error creating or opening the destination file");
    EXPECT_EQ(Contents(source), before);
}

INSTANTIATE_TEST_SUITE_P(Paths, TTaskImportMp3SameFileTest, Mp3TestFiles::kSameFileRows,
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TTaskImportMp3Test, FullDiskIsAWriteError)
{
    const std::string source = Encode("source", true);
    const std::string destination = dir.file("destination.wav");
    WavTestBytes::Store(destination, Bytes(5000, 0x55));
    ImportResult result;
    {
        // The limit leaves room for 10,000 sound bytes after the header. It ends with the block,
        // before the destination is read.
        TaskTestFiles::FileSizeLimit limit(kHeaderSize + 10000);
        result = Import(source, destination);
    }
    EXPECT_EQ(result.status, "Error writing data to destination");
    EXPECT_EQ(Contents(destination), Bytes(5000, 0x55)) << "not emptied, not half written";
}

// A write hook that takes fewer bytes than it was given fails the import like one that throws.
class ShortWritingImport : public TTaskImportMp3
{
public:
    using TTaskImportMp3::TTaskImportMp3;

protected:
    std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset, std::int64_t nFrame,
        const std::uint8_t *pBuffer, std::int32_t nByteCount) override
    {
        // Passes half the byte count to the base write, so the base write takes fewer bytes than
        // the hook was given.
        return TTaskImportMp3::WriteFrames(stream, nDataOffset, nFrame, pBuffer, nByteCount / 2);
    }
};

TEST_F(TTaskImportMp3Test, ShortWriteIsAWriteError)
{
    ChainRunner chain;
    chain.Store().SetString("SourceFile", Encode("source", true));
    chain.Store().SetString("SoundFile", dir.file("destination.wav"));
    chain.Add(new ShortWritingImport("SourceFile", "SoundFile"));
    EXPECT_EQ(chain.Run(), "Error writing data to destination");
}

struct KeyRow
{
    const char *name;
    bool bSource;
    bool bSourceExists;
    bool bDestination;
    const char *expectedStatus;
};

void PrintTo(const KeyRow &row, std::ostream *pOut)
{
    *pOut << row.name;
}

class TTaskImportMp3KeyTest : public TTaskImportMp3Test,
                              public ::testing::WithParamInterface<KeyRow>
{ };

TEST_P(TTaskImportMp3KeyTest, ReportsTheMissingFile)
{
    const KeyRow &row = GetParam();
    ChainRunner chain;
    if (row.bSource)
        chain.Store().SetString("SourceFile", dir.file("source.mp3"));
    // In two rows a 100-byte source file exists, so their failure comes from the missing key and
    // not from the file.
    if (row.bSourceExists)
        WavTestBytes::Store(dir.file("source.mp3"), Bytes(100, 0));
    if (row.bDestination)
        chain.Store().SetString("SoundFile", dir.file("destination.wav"));
    chain.Add(new TTaskImportMp3("SourceFile", "SoundFile"));
    EXPECT_EQ(chain.Run(), row.expectedStatus);
    // No row leaves a destination file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("destination.wav")));
}

INSTANTIATE_TEST_SUITE_P(Keys, TTaskImportMp3KeyTest,
    ::testing::Values(KeyRow { "NoSourceKey", false, true, true, "Error getting the source file" },
        KeyRow { "MissingSource", true, false, true, "Error opening the source file" },
        KeyRow { "NoDestinationKey", true, true, false, "Error getting the destination file" }),
    [](const auto &row) { return std::string(row.param.name); });

// The decoder library keeps its frame buffer in one static array; two imports at once must still
// each get their own sound.
TEST_F(TTaskImportMp3Test, TwoImportsAtOnceDecodeAlike)
{
    const std::string source = Encode("source", true);
    EXPECT_EQ(Import(source, dir.file("alone.wav")).status, "");

    ChainRunner first;
    ChainRunner second;
    for (ChainRunner *pChain : { &first, &second })
        pChain->Store().SetString("SourceFile", source);
    first.Store().SetString("SoundFile", dir.file("first.wav"));
    second.Store().SetString("SoundFile", dir.file("second.wav"));
    first.Add(new TTaskImportMp3("SourceFile", "SoundFile"));
    second.Add(new TTaskImportMp3("SourceFile", "SoundFile"));
    // Both chains start before either finishes, so their decodes may overlap.
    first.Doer().Start();
    second.Doer().Start();
    // Fails the test if the wait ends before both chains' done counters rise above zero.
    ASSERT_TRUE(DeliverUntil([&] { return first.counter.nDone > 0 && second.counter.nDone > 0; }));
    EXPECT_EQ(first.Doer().GetStatus(), "");
    EXPECT_EQ(second.Doer().GetStatus(), "");
    const Bytes alone = Contents(dir.file("alone.wav"));
    // Each concurrent import must equal the one run alone.
    EXPECT_EQ(Contents(dir.file("first.wav")), alone);
    EXPECT_EQ(Contents(dir.file("second.wav")), alone);
}

} // namespace
