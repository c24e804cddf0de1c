/*
 * Tests the WAV import and export task. A fixture stores a source file and runs the task in a
 * chain that is given the paths under the keys SrcFile and DstFile. It then compares the
 * destination's bytes with headers and frames built by the test helpers. Parameter tables cover
 * narrowing the 44,100 Hz stereo 16-bit track format, widening other formats into it, and which
 * inputs take the kernel's plain copy, measured by the kernel's copied-byte counter. Subclasses
 * override the read and write hooks to force the block loop, to make a read fail, or to stop after
 * the first block. Further cases cover destination kinds, refused formats, same-file destinations,
 * a full disk, missing files and agreement with sox.
 */
#include "engine/formats/TTaskImportExportWav.h"

#include "engine/tasks/KernelCopy.h"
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
#include <string>

namespace {

using OggWavTestTools::Field32;
using OggWavTestTools::RunTool;
using OggWavTestTools::Sample16;
using TaskTestFiles::Bytes;
using TaskTestFiles::Concat;
using TaskTestFiles::Header;
using WavTestBytes::Contents;

// Fixture whose base names the files source.wav and destination.wav and provides source,
// destination, dir, chain and Run. Convert keeps the task in pTask so a test can read its progress
// after the run.
class TTaskImportExportWavTest : public OggWavTaskTest
{
protected:
    TTaskImportExportWavTest()
        : OggWavTaskTest("source.wav", "destination.wav")
    { }

    // Runs one conversion of the source to the format given; the engine's status.
    std::string Convert(std::int32_t nRate, std::int32_t nChannels, std::int32_t nBits)
    {
        // The task reads both paths from the chain's store under the keys SrcFile and DstFile. An
        // empty returned status means success, as the successful cases below expect.
        pTask = new TTaskImportExportWav("SrcFile", "DstFile", nRate, nChannels, nBits);
        return Run(pTask.get());
    }

    TTaskImportExportWavPtr pTask;
};

// Packs 16-bit samples in the order given with WavTestBytes::Append16, so a stereo list alternates
// left and right.
Bytes Frames16(std::initializer_list<std::int16_t> samples)
{
    Bytes bytes;
    for (std::int16_t nSample : samples)
        WavTestBytes::Append16(bytes, static_cast<std::uint16_t>(nSample));
    return bytes;
}

struct NarrowCase
{
    const char *name;
    std::int32_t nChannels;
    std::int32_t nBits;
    Bytes expected;
};

// Lets gtest name a row by its name in failure messages instead of printing its fields.
void PrintTo(const NarrowCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskImportExportWavNarrow : public TTaskImportExportWavTest,
                                   public ::testing::WithParamInterface<NarrowCase>
{ };

// Frames: (-32768, 0), (32767, -1), (3, 4), (-3, -4), (32767, -32768).
TEST_P(TTaskImportExportWavNarrow, ExportsTheTrackFormatInTheChosenWidthAndChannels)
{
    const NarrowCase &row = GetParam();
    WavTestBytes::Store(
        source, Concat(Header(5), Frames16({ -32768, 0, 32767, -1, 3, 4, -3, -4, 32767, -32768 })));
    // The rate stays at 44,100, so only width and channel count change. The header must state the
    // row's channels and bits for the same five frames.
    EXPECT_EQ(Convert(44100, row.nChannels, row.nBits), "");
    EXPECT_EQ(Contents(destination),
        Concat(Header(5, 44100, std::uint32_t(row.nChannels), std::uint32_t(row.nBits)),
            row.expected));
    EXPECT_EQ(pTask->GetDone(), 100);
    EXPECT_TRUE(pTask->IsDone());
}

// Mono keeps the mean, truncated toward zero: (3 + 4) / 2 = 3.5 gives 3, (-3 - 4) / 2 gives -3,
// and (32767 - 32768) / 2 gives 0. Eight bits keep the high byte with its top bit flipped: 32767
// is 0x7FFF and gives 255, and -1 is 0xFFFF and gives 127. Eight-bit mono takes the left samples
// -32768, 32767, 3, -3 and 32767, which give 0, 255, 128, 127 and 255.
INSTANTIATE_TEST_SUITE_P(Cases, TTaskImportExportWavNarrow,
    ::testing::Values(NarrowCase { "SixteenBitStereoUnchanged", 2, 16,
                          Frames16({ -32768, 0, 32767, -1, 3, 4, -3, -4, 32767, -32768 }) },
        NarrowCase {
            "SixteenBitMonoMeanTruncatedTowardZero", 1, 16, Frames16({ -16384, 16383, 3, -3, 0 }) },
        NarrowCase { "EightBitStereoHighByteSignInverted", 2, 8,
            Bytes { 0, 128, 255, 127, 128, 128, 127, 127, 255, 0 } },
        NarrowCase { "EightBitMonoLeftChannelAlone", 1, 8, Bytes { 0, 255, 128, 127, 255 } }));

struct WidenCase
{
    const char *name;
    std::uint32_t nChannels;
    std::uint32_t nBits;
    Bytes source;
    Bytes expected;
};

void PrintTo(const WidenCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskImportExportWavWiden : public TTaskImportExportWavTest,
                                  public ::testing::WithParamInterface<WidenCase>
{ };

TEST_P(TTaskImportExportWavWiden, ImportsIntoTheTrackFormat)
{
    const WidenCase &row = GetParam();
    // The frame count is the byte count over the bytes per frame. The 8-bit stereo row's 4 bytes
    // at 2 per frame give 2 frames, and the 16-bit mono row's 4 bytes also give 2.
    const std::uint32_t nFrames =
        std::uint32_t(row.source.size()) / (row.nChannels * row.nBits / 8);
    WavTestBytes::Store(
        source, Concat(Header(nFrames, 44100, row.nChannels, row.nBits), row.source));
    // Every row converts into the track format, so the destination header is the default
    // Header(nFrames).
    EXPECT_EQ(Convert(44100, 2, 16), "");
    EXPECT_EQ(Contents(destination), Concat(Header(nFrames), row.expected));
}

// Unsigned 8-bit samples become (byte - 128) × 256: 0 gives -32768, 128 gives 0, 255 gives 32512
// and 1 gives -32512. A mono sample is written to both channels.
INSTANTIATE_TEST_SUITE_P(Cases, TTaskImportExportWavWiden,
    ::testing::Values(WidenCase { "EightBitMonoOnBothChannels", 1, 8, Bytes { 0, 128, 255 },
                          Frames16({ -32768, -32768, 0, 0, 32512, 32512 }) },
        WidenCase { "EightBitStereo", 2, 8, Bytes { 0, 255, 128, 1 },
            Frames16({ -32768, 32512, 0, -32512 }) },
        WidenCase { "SixteenBitMonoOnBothChannels", 1, 16, Frames16({ -5, 1234 }),
            Frames16({ -5, -5, 1234, 1234 }) }));

TEST_F(TTaskImportExportWavTest, TrackFormatSourceIsCopiedUnchanged)
{
    constexpr std::uint32_t nFrames = 100000;
    // 100,000 stereo 16-bit frames are 400,000 bytes, which is the amount the kernel's counter
    // must grow by.
    TaskTestFiles::WriteTrack(source, nFrames, 3);
    // The counter is compared as a difference, so copies made earlier in the process do not count.
    const std::uint64_t nCopiedBefore = KernelCopy::CopiedBytes();
    EXPECT_EQ(Convert(44100, 2, 16), "");
    EXPECT_EQ(Contents(destination), Contents(source));
    EXPECT_EQ(pTask->GetDone(), 100);
    EXPECT_EQ(KernelCopy::CopiedBytes() - nCopiedBefore, std::uint64_t(nFrames) * 4);
    // The start and the end always arrive; between them, the kernel's one run (the sound is
    // shorter than a run) and the full bar, as far as the pace of messages lets them through.
    EXPECT_GE(chain.counter.nProgress, 2);
    EXPECT_LE(chain.counter.nProgress, 1 + 1 + 1 + 1);
    // The last progress message carries the task's id as its parameter.
    EXPECT_EQ(chain.counter.vProgressIds.back(), static_cast<WParam>(pTask->GetId()));
}

// The rate, channels and bits the source header states, the format asked of the task, and whether
// the kernel counter must rise by the whole sound.
struct KernelCopyCase
{
    const char *name;
    std::uint32_t nSrcRate;
    std::uint32_t nSrcChannels;
    std::uint32_t nSrcBits;
    std::int32_t nRate;
    std::int32_t nChannels;
    std::int32_t nBits;
    bool bInKernel;
};

void PrintTo(const KernelCopyCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskImportExportWavKernelCopy : public TTaskImportExportWavTest,
                                       public ::testing::WithParamInterface<KernelCopyCase>
{ };

// Only a track-format source into the track format is a plain copy that the kernel makes; the
// block loop gives the same bytes, only slower, so the kernel's own count tells them apart.
TEST_P(TTaskImportExportWavKernelCopy, OnlyTheTrackFormatIsCopiedInTheKernel)
{
    const KernelCopyCase &row = GetParam();
    constexpr std::uint32_t nSoundBytes = 400000;
    // The same 400,000 sound bytes make 100,000 frames in the track format and 200,000 under a
    // mono 16-bit or stereo 8-bit header.
    const std::uint32_t nFrames = nSoundBytes / (row.nSrcChannels * row.nSrcBits / 8);
    const Bytes original = Concat(Header(nFrames, row.nSrcRate, row.nSrcChannels, row.nSrcBits),
        TaskTestFiles::Frames(11, 0, nSoundBytes / 4));
    WavTestBytes::Store(source, original);
    const std::uint64_t nCopiedBefore = KernelCopy::CopiedBytes();

    EXPECT_EQ(Convert(row.nRate, row.nChannels, row.nBits), "");

    // Only the plain copy counts bytes: 400,000 for the TrackFormat row and none for the other
    // rows.
    EXPECT_EQ(KernelCopy::CopiedBytes() - nCopiedBefore, row.bInKernel ? nSoundBytes : 0u);
    EXPECT_EQ(pTask->GetDone(), 100);
    // Only the plain copy must reproduce the source byte for byte. The other rows are converted,
    // so the test compares no bytes for them.
    if (row.bInKernel) {
        EXPECT_EQ(Contents(destination), original);
    }
}

// Each row that avoids the kernel differs from the track format in exactly one of rate, channels
// or bits, on either the source side or the requested side.
INSTANTIATE_TEST_SUITE_P(Cases, TTaskImportExportWavKernelCopy,
    ::testing::Values(KernelCopyCase { "TrackFormat", 44100, 2, 16, 44100, 2, 16, true },
        KernelCopyCase { "MonoImported", 44100, 1, 16, 44100, 2, 16, false },
        KernelCopyCase { "EightBitImported", 44100, 2, 8, 44100, 2, 16, false },
        KernelCopyCase { "FortyEightKilohertzImported", 48000, 2, 16, 44100, 2, 16, false },
        KernelCopyCase { "TrackFormatExportedToMono", 44100, 2, 16, 44100, 1, 16, false }),
    [](const auto &row) { return std::string(row.param.name); });

// Every block read into the buffer, widened and narrowed again: the conversion that any format
// but the track format takes. Read number m_nFailingRead (from 1; 0: none) throws.
class ThroughTheHooks : public TTaskImportExportWav
{
public:
    using TTaskImportExportWav::TTaskImportExportWav;

    // The number of the read that throws, counting from 1. The value 0 never matches, because
    // m_nReads is incremented before the comparison.
    int m_nFailingRead = 0;

protected:
    std::int32_t ReadFrames(FileStream &stream, std::int64_t nDataOffset,
        std::int64_t nBytePosition, std::uint8_t *pBuffer, std::int32_t nCount) override
    {
        // The error is thrown in place of the base read, which does not run for that call.
        if (++m_nReads == m_nFailingRead)
            throw FileStreamError("Cannot read", 5);
        return TTaskImportExportWav::ReadFrames(
            stream, nDataOffset, nBytePosition, pBuffer, nCount);
    }

private:
    int m_nReads = 0;
};

// Overwrites the data chunk's size field at bytes 40 to 43 of the canonical 44-byte header, least
// significant byte first, as RIFF stores it.
Bytes WithDataSize(Bytes bytes, std::uint32_t nDataSize)
{
    bytes[40] = std::uint8_t(nDataSize);
    bytes[41] = std::uint8_t(nDataSize >> 8);
    bytes[42] = std::uint8_t(nDataSize >> 16);
    bytes[43] = std::uint8_t(nDataSize >> 24);
    return bytes;
}

// A "LIST" chunk of 10 bytes, as taggers put behind the sound.
Bytes ListChunk()
{
    // Eight bytes of chunk header and a 10-byte body make 18 bytes: INFO, INAM and two data bytes.
    Bytes bytes;
    WavTestBytes::Append(bytes, "LIST");
    WavTestBytes::Append32(bytes, 10);
    WavTestBytes::Append(bytes, "INFO");
    bytes.insert(bytes.end(), { 'I', 'N', 'A', 'M', 1, 2 });
    return bytes;
}

// A track-format header whose format chunk has the two extra bytes of the 18-byte layout, so
// that the sound starts at byte 46, off the 4-byte grid of the canonical header.
Bytes LongFormatHeader(std::uint32_t nFrames)
{
    Bytes bytes;
    WavTestBytes::Append(bytes, "RIFF");
    // The RIFF size counts everything after its own field: 4 for WAVE, 8 + 18 for the format chunk
    // and 8 for the data chunk header make 38, then the sound.
    WavTestBytes::Append32(bytes, 38 + nFrames * 4);
    WavTestBytes::Append(bytes, "WAVE");
    WavTestBytes::Append(bytes, "fmt ");
    WavTestBytes::Append32(bytes, 18);
    WavTestBytes::Append16(bytes, 1);
    WavTestBytes::Append16(bytes, 2);
    WavTestBytes::Append32(bytes, 44100);
    // The byte rate and block align of stereo 16-bit sound, at 4 bytes per frame.
    WavTestBytes::Append32(bytes, 44100 * 4);
    WavTestBytes::Append16(bytes, 4);
    WavTestBytes::Append16(bytes, 16);
    // The two extra bytes of the 18-byte layout, an extension size of zero.
    WavTestBytes::Append16(bytes, 0);
    WavTestBytes::Append(bytes, "data");
    WavTestBytes::Append32(bytes, nFrames * 4);
    return bytes;
}

struct TrackCopyCase
{
    const char *name;
    // Made when the case runs: a test program that only lists or runs other cases builds none.
    Bytes (*source)();
    Bytes (*sound)(); // the bytes that are sound, by the header's data size or else the file's size
};

void PrintTo(const TrackCopyCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskImportExportWavTrackCopy : public TTaskImportExportWavTest,
                                      public ::testing::WithParamInterface<TrackCopyCase>
{ };

// The copy of a track-format source gives the bytes the conversion gives: the sound the reader
// counts, under a canonical header, whatever chunks stand behind it.
TEST_P(TTaskImportExportWavTrackCopy, GivesTheBytesOfTheConversion)
{
    const TrackCopyCase &row = GetParam();
    WavTestBytes::Store(source, row.source());
    const Bytes sound = row.sound();
    // The sound's length fixes the frame count. The ChunkAfterTheData row's 4,000 sound bytes give
    // a header of 1,000 frames.
    const Bytes expected = Concat(Header(std::uint32_t(sound.size() / 4)), sound);

    EXPECT_EQ(Convert(44100, 2, 16), "");
    EXPECT_EQ(Contents(destination), expected);
    EXPECT_EQ(pTask->GetDone(), 100);

    // A second chain runs the same source through ThroughTheHooks, so the kernel copy and the
    // block-by-block conversion are held to the same expected bytes.
    ChainRunner conversion;
    const std::string converted = dir.file("converted.wav");
    conversion.Store().SetString("SrcFile", source);
    conversion.Store().SetString("DstFile", converted);
    TTaskImportExportWavPtr pHooks = new ThroughTheHooks("SrcFile", "DstFile", 44100, 2, 16);
    conversion.Add(pHooks.get());
    EXPECT_EQ(conversion.Run(), "");
    EXPECT_EQ(Contents(converted), expected);
}

// Three runs of the kernel, the last one short.
constexpr auto s_nRunsFrames =
    std::uint32_t(2 * KernelCopy::s_nRunBlocks * KernelCopy::s_nBlockBytes / 4 + 100001);

INSTANTIATE_TEST_SUITE_P(Cases, TTaskImportExportWavTrackCopy,
    ::testing::Values(TrackCopyCase { "SeveralRuns",
                          [] {
                              return Concat(Header(s_nRunsFrames),
                                  TaskTestFiles::Frames(6, 0, s_nRunsFrames));
                          },
                          [] { return TaskTestFiles::Frames(6, 0, s_nRunsFrames); } },
        TrackCopyCase { "ChunkAfterTheData",
            [] {
                return Concat(Concat(Header(1000), TaskTestFiles::Frames(7, 0, 1000)), ListChunk());
            },
            [] { return TaskTestFiles::Frames(7, 0, 1000); } },
        // With no data size the file's size counts: the chunk's first whole frames are sound.
        TrackCopyCase { "DataSizeZeroWithAChunkAfterTheData",
            [] {
                return Concat(
                    Concat(WithDataSize(Header(1000), 0), TaskTestFiles::Frames(8, 0, 1000)),
                    ListChunk());
            },
            [] {
                // The 18-byte chunk holds 4 whole frames in its first 16 bytes. Its last 2 bytes
                // make no frame and are not part of the sound.
                return Concat(
                    TaskTestFiles::Frames(8, 0, 1000), WavTestBytes::Shortened(ListChunk(), 16));
            } },
        TrackCopyCase { "DataSizeBeyondTheFile",
            [] {
                // A size of 0xFFFFFFF0 reaches past the end of the file, so the file's end limits
                // the sound to its 1,000 frames.
                return Concat(
                    WithDataSize(Header(1000), 0xFFFFFFF0u), TaskTestFiles::Frames(9, 0, 1000));
            },
            [] { return TaskTestFiles::Frames(9, 0, 1000); } },
        TrackCopyCase { "SoundOffTheFourByteGrid",
            [] { return Concat(LongFormatHeader(50000), TaskTestFiles::Frames(10, 0, 50000)); },
            [] { return TaskTestFiles::Frames(10, 0, 50000); } }),
    [](const auto &row) { return std::string(row.param.name); });

struct DestinationKindCase
{
    const char *name;
    std::optional<TDestinationFile::Kind> kind; // none: the constructor's default
    bool bTrackFormat; // else 8-bit mono, which the conversion widens
};

void PrintTo(const DestinationKindCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskImportExportWavDestinationKind
    : public TTaskImportExportWavTest,
      public ::testing::WithParamInterface<DestinationKindCase>
{ };

// The editor's scratch file stays the file its chain made and is never flushed; a user's file
// is written beside, flushed and renamed over the old one.
TEST_P(TTaskImportExportWavDestinationKind, ScratchInPlaceUnflushedUserFlushedAndRenamed)
{
    const DestinationKindCase &row = GetParam();
    // A row with no kind uses the constructor's default, which the DefaultIsTheUsersFile row
    // expects to behave as a user's file.
    const bool bScratch = row.kind == TDestinationFile::Kind::Scratch;
    constexpr std::uint32_t nFrames = 30000;
    Bytes expected = Header(nFrames);
    if (row.bTrackFormat) {
        WavTestBytes::Store(source, Concat(Header(nFrames), TaskTestFiles::Frames(3, 0, nFrames)));
        expected = Concat(expected, TaskTestFiles::Frames(3, 0, nFrames));
    } else {
        Bytes mono = Header(nFrames, 44100, 1, 8);
        for (std::uint32_t f = 0; f < nFrames; ++f) {
            // The byte f × 37 wraps modulo 256, and each byte becomes (byte - 128) × 256 on both
            // channels. For example, frame 1's byte 37 gives (37 - 128) × 256 = -23,296.
            const auto nByte = std::uint8_t(f * 37);
            mono.push_back(nByte);
            const auto nSample = static_cast<std::uint16_t>((nByte - 128) * 256);
            WavTestBytes::Append16(expected, nSample);
            WavTestBytes::Append16(expected, nSample);
        }
        WavTestBytes::Store(source, mono);
    }
    // What stands there is emptied first: a scratch file is empty when its chain makes it.
    WavTestBytes::Store(destination, Bytes { 'o', 'l', 'd' });
    // The file's identity before the run. A rename puts another file at the path and changes the
    // identity, while writing in place keeps it.
    const FileIdentity before = *FileStream::IdentityOfPath(destination);
    const std::uint64_t nFlushesBefore = TDestinationFile::DiskFlushCount();

    pTask = row.kind ? new TTaskImportExportWav("SrcFile", "DstFile", 44100, 2, 16, *row.kind)
                     : new TTaskImportExportWav("SrcFile", "DstFile", 44100, 2, 16);
    EXPECT_EQ(Run(pTask.get()), "");

    EXPECT_EQ(Contents(destination), expected);
    EXPECT_EQ(*FileStream::IdentityOfPath(destination) == before, bScratch)
        << "only a user's file is replaced by a rename";
    EXPECT_EQ(TDestinationFile::DiskFlushCount() == nFlushesBefore, bScratch)
        << "only a user's file is flushed to the disk";
    // Exactly two entries, the source and the destination: no temporary file is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                  std::filesystem::directory_iterator()),
        2);
}

INSTANTIATE_TEST_SUITE_P(Cases, TTaskImportExportWavDestinationKind,
    ::testing::Values(DestinationKindCase { "DefaultIsTheUsersFile", std::nullopt, true },
        DestinationKindCase { "UserTrackFormat", TDestinationFile::Kind::User, true },
        DestinationKindCase { "UserConverted", TDestinationFile::Kind::User, false },
        DestinationKindCase { "ScratchTrackFormat", TDestinationFile::Kind::Scratch, true },
        DestinationKindCase { "ScratchConverted", TDestinationFile::Kind::Scratch, false }),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TTaskImportExportWavTest, MissingScratchFileIsNotCreated)
{
    TaskTestFiles::WriteTrack(source, 10, 1);
    // A scratch destination must already exist. Here the path is missing, so the task fails and
    // must not create the file.
    pTask = new TTaskImportExportWav(
        "SrcFile", "DstFile", 44100, 2, 16, TDestinationFile::Kind::Scratch);
    EXPECT_EQ(Run(pTask.get()), "Error creating or opening the destination file");
    EXPECT_FALSE(std::filesystem::exists(destination));
}

TEST_F(TTaskImportExportWavTest, EmptySourceGivesAHeaderOfNoFrames)
{
    // Zero frames of 22,050 Hz 8-bit mono still give a track-format header stating zero frames.
    WavTestBytes::Store(source, Header(0, 22050, 1, 8));
    EXPECT_EQ(Convert(44100, 2, 16), "");
    EXPECT_EQ(Contents(destination), Header(0));
    EXPECT_EQ(pTask->GetDone(), 100);
}

// Reads a WAV file that sox wrote: the data after the canonical 44-byte header.
Bytes SoxData(const std::string &path)
{
    const Bytes bytes = Contents(path);
    EXPECT_GE(bytes.size(), 44u);
    // Checks that the data chunk's id is at byte 36, where a header with no other chunks puts it,
    // before taking everything from byte 44 on.
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    return Bytes(bytes.begin() + 44, bytes.end());
}

// One second of a sine per channel in the source format, converted to the target format.
struct SoxCase
{
    const char *name;
    const char *pszRate;
    const char *pszChannels;
    const char *pszBits;
    const char *pszEncoding;
    std::int32_t nRate;
    std::int32_t nChannels;
    int nTolerance; // the 8-bit source's steps of 256 leave the filters more to differ on
};

void PrintTo(const SoxCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskImportExportWavSox : public TTaskImportExportWavTest,
                                public ::testing::WithParamInterface<SoxCase>
{ };

// sox makes the source and converts it with its own resampler; the two conversions agree in
// length and, sample for sample, within what two good filters differ by.
TEST_P(TTaskImportExportWavSox, ConversionAgreesWithSox)
{
    const SoxCase &row = GetParam();
    ASSERT_TRUE(RunTool(
        { "sox", "-R", "-n", "-r", row.pszRate, "-c", row.pszChannels, "-b", row.pszBits, "-e",
            row.pszEncoding, source, "synth", "1", "sine", "440", "sine", "660", "vol", "0.5" }));
    const std::string reference = dir.file("reference.wav");
    ASSERT_TRUE(RunTool({ "sox", "-R", source, "-r", std::to_string(row.nRate), "-c",
        std::to_string(row.nChannels), "-b", "16", reference }));
    const Bytes expected = SoxData(reference);
    const std::size_t nFrameBytes = 2 * std::size_t(row.nChannels);
    // One second at the target rate: 44,100 stereo frames are 176,400 bytes, and 22,050 mono
    // frames are 44,100 bytes.
    ASSERT_EQ(expected.size(), std::size_t(row.nRate) * nFrameBytes);

    EXPECT_EQ(Convert(row.nRate, row.nChannels, 16), "");
    const Bytes converted = Contents(destination);
    ASSERT_GE(converted.size(), 44u);
    const Bytes data(converted.begin() + 44, converted.end());
    // Offset 24 holds the sample rate and offset 40 the data size in the canonical header.
    EXPECT_EQ(Field32(converted, 24), std::uint32_t(row.nRate));
    EXPECT_EQ(Field32(converted, 40), data.size());
    // The resampler keeps its last few frames: there is no flush.
    EXPECT_LE(data.size(), expected.size());
    // At most 64 frames may be missing from the end compared with sox's output.
    EXPECT_GE(data.size(), expected.size() - 64 * nFrameBytes);
    EXPECT_EQ(pTask->GetDone(), 100);

    int nLargest = 0;
    // Skips 1,000 frames at each end and compares every 16-bit sample in between, stepping two
    // bytes at a time.
    for (std::size_t nAt = 1000 * nFrameBytes; nAt < data.size() - 1000 * nFrameBytes; nAt += 2)
        nLargest = std::max(nLargest, std::abs(Sample16(data, nAt) - Sample16(expected, nAt)));
    EXPECT_LE(nLargest, row.nTolerance) << "of a sine of amplitude 16,384";
}

INSTANTIATE_TEST_SUITE_P(Cases, TTaskImportExportWavSox,
    ::testing::Values(
        SoxCase { "ImportMono8Bit22050", "22050", "1", "8", "unsigned-integer", 44100, 2, 200 },
        SoxCase { "ImportStereo16Bit48000", "48000", "2", "16", "signed-integer", 44100, 2, 8 },
        SoxCase { "ExportMono22050", "44100", "2", "16", "signed-integer", 22050, 1, 8 }));

struct RefusedCase
{
    const char *name;
    Bytes source;
};

void PrintTo(const RefusedCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskImportExportWavRefused : public TTaskImportExportWavTest,
                                    public ::testing::WithParamInterface<RefusedCase>
{ };

TEST_P(TTaskImportExportWavRefused, InvalidSourceFormatAndNoDestination)
{
    WavTestBytes::Store(source, GetParam().source);
    // Each refused source leaves no destination file behind.
    EXPECT_EQ(Convert(44100, 2, 16), "Invalid source file format");
    EXPECT_FALSE(std::filesystem::exists(destination));
}

Bytes WithRate(std::uint32_t nRate)
{
    // Four frames of 8-bit mono, one sound byte each, under the rate given.
    return Concat(Header(4, nRate, 1, 8), Bytes { 1, 2, 3, 4 });
}

// The rows are: a rate of 0, rates that do not fit a signed 32-bit value, zero channels, 4-bit
// samples, 43 bytes of a 44-byte header, and 36 header bytes followed by 60 filler bytes where the
// data chunk should be.
INSTANTIATE_TEST_SUITE_P(Cases, TTaskImportExportWavRefused,
    ::testing::Values(RefusedCase { "RateZero", WithRate(0) },
        RefusedCase { "RateBeyondSigned32Bits", WithRate(0x80000000u) },
        RefusedCase { "RateAllOnes", WithRate(0xFFFFFFFFu) },
        RefusedCase { "NoChannels", Concat(Header(4, 44100, 0, 16), Bytes { 1, 2, 3, 4 }) },
        RefusedCase {
            "SamplesNarrowerThanAByte", Concat(Header(4, 44100, 2, 4), Bytes { 1, 2, 3, 4 }) },
        RefusedCase { "ShorterThanAHeader", WavTestBytes::Shortened(Header(0), 43) },
        RefusedCase {
            "NoDataChunk", Concat(WavTestBytes::Shortened(Header(0), 36), Bytes(60, 'x')) }));

// Stops itself after the first block and remembers the largest block it was given.
class FirstBlockOnly : public TTaskImportExportWav
{
public:
    using TTaskImportExportWav::TTaskImportExportWav;

    // The largest byte count WriteFrames was given.
    std::int32_t m_nLargestBlock = 0;

protected:
    std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset,
        std::int64_t nBytePosition, const std::uint8_t *pBuffer, std::int32_t nCount) override
    {
        m_nLargestBlock = std::max(m_nLargestBlock, nCount);
        // Requests the stop from inside the first write. The base write still runs for this block.
        Stop();
        return TTaskImportExportWav::WriteFrames(
            stream, nDataOffset, nBytePosition, pBuffer, nCount);
    }
};

TEST_F(TTaskImportExportWavTest, OneHertzSourceIsConvertedInBoundedBlocks)
{
    // In one block these 32,768 frames would become 1.4 billion frames (5.8 GB).
    WavTestBytes::Store(source, Concat(Header(32768, 1, 1, 8), Bytes(32768, 200)));
    auto *pFirst = new FirstBlockOnly("SrcFile", "DstFile", 44100, 2, 16);
    TTaskImportExportWavPtr pHeld = pFirst;
    chain.Add(pFirst);
    EXPECT_EQ(chain.Run(), "") << "a stop sets no status";
    EXPECT_GT(pFirst->m_nLargestBlock, 0);
    // The bound allows 2^20 + 44,100 frames of 4 bytes, which is 4,370,704 bytes, far below what a
    // single block would need.
    EXPECT_LE(pFirst->m_nLargestBlock, ((1 << 20) + 44100) * 4);
    EXPECT_FALSE(std::filesystem::exists(destination)) << "a stopped conversion leaves nothing";
}

TEST_F(TTaskImportExportWavTest, ReadFailureLeavesTheDestinationAsItWas)
{
    // 20,000 frames are enough that the conversion reaches a second read, so the failure comes
    // mid-conversion.
    TaskTestFiles::WriteTrack(source, 20000, 4);
    TaskTestFiles::WriteTrack(destination, 10, 9);
    const Bytes before = Contents(destination);
    // A source that cannot be read after its first block.
    auto *pFailing = new ThroughTheHooks("SrcFile", "DstFile", 44100, 2, 16);
    const TTaskImportExportWavPtr pHeld = pFailing;
    pFailing->m_nFailingRead = 2;
    EXPECT_EQ(Run(pFailing), "Error reading data from source");
    EXPECT_EQ(Contents(destination), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                  std::filesystem::directory_iterator()),
        2)
        << "no temporary file is left beside it";
}

struct SameFileCase
{
    const char *name;
    const char *pszDestination; // relative to the temporary folder
};

void PrintTo(const SameFileCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskImportExportWavSameFile : public TTaskImportExportWavTest,
                                     public ::testing::WithParamInterface<SameFileCase>
{ };

TEST_P(TTaskImportExportWavSameFile, RefusedAndTheSourceIsLeftAsItWas)
{
    TaskTestFiles::WriteTrack(source, 1000, 5);
    // A hard link is a second name for the source's file, so writing to link.wav would change the
    // source.
    std::filesystem::create_hard_link(source, dir.file("link.wav"));
    // The sub folder lets sub/../source.wav spell the source's path another way.
    std::filesystem::create_directory(dir.file("sub"));
    const Bytes before = Contents(source);
    chain.Store().SetString("DstFile", dir.file(GetParam().pszDestination));
    // The requested format differs from the track format, so the task would rewrite the data. It
    // is refused with the create-or-open error, and the source's bytes stay as they were.
    EXPECT_EQ(Convert(22050, 1, 8), "Error creating or opening the destination file");
    EXPECT_EQ(Contents(source), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, TTaskImportExportWavSameFile,
    ::testing::Values(SameFileCase { "SamePath", "source.wav" },
        SameFileCase { "OtherSpelling", "sub/../source.wav" },
        SameFileCase { "HardLink", "link.wav" }));

TEST_F(TTaskImportExportWavTest, FullDiskIsAWriteError)
{
    TaskTestFiles::WriteTrack(source, 100000, 2);
    TaskTestFiles::WriteTrack(destination, 10, 9);
    const Bytes before = Contents(destination);
    std::string status;
    {
        // The limit holds only inside this block, so the checks below read the files without it.
        // The source's 400,000 sound bytes cannot fit under 50,000.
        TaskTestFiles::FileSizeLimit limit(50000);
        status = Convert(44100, 2, 16);
    }
    EXPECT_EQ(status, "Error writing data to destination");
    EXPECT_EQ(Contents(destination), before);
}

TEST_F(TTaskImportExportWavTest, MissingSource)
{
    EXPECT_EQ(Convert(44100, 2, 16), "Error opening the source file");
    EXPECT_FALSE(std::filesystem::exists(destination));
}

TEST_F(TTaskImportExportWavTest, MissingDestinationKey)
{
    TaskTestFiles::WriteTrack(source, 10, 1);
    // An empty path stored under the key counts as no destination.
    chain.Store().SetString("DstFile", "");
    EXPECT_EQ(Convert(44100, 2, 16), "Error getting the destination file");
    EXPECT_FALSE(std::filesystem::exists(destination));
}

} // namespace
