// Inputs that other programs, damage or the user's folder put before the imports and the frame
// copy: each ends with its status text, and the destination holds what it held before unless
// the run succeeded.
#include "engine/formats/TTaskImportExportWav.h"
#include "engine/formats/TTaskImportMp3.h"
#include "engine/formats/TTaskImportOgg.h"
#include "engine/tasks/TTaskCopySound.h"
#include "tests/engine/formats/OggWavTestTools.h"
#include "tests/engine/tasks/ChainRunner.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFifo.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using OggWavTestTools::Field32;
using TaskTestFiles::Bytes;
using TaskTestFiles::Concat;
using WavTestBytes::Append;
using WavTestBytes::Append16;
using WavTestBytes::Append32;
using WavTestBytes::Contents;

// Format tags written into the fmt chunk by Wav; the extensible layout also writes the tag it
// carries into its sub-format.
constexpr std::uint32_t s_nPcm = 1;
constexpr std::uint32_t s_nFloat = 3;
constexpr std::uint32_t s_nExtensible = 0xFFFE;
// Stored at the destination before every run; each failed run must leave these 100 bytes as they
// were.
const Bytes s_oldDestination(100, 0x5A);

// Sample bytes that differ from byte to byte without a frame-sync pattern of MPEG audio.
Bytes Pattern(std::size_t nSize)
{
    Bytes bytes(nSize);
    // (i × 37) mod 251 never reaches 0xFF, so no byte can start an MPEG frame sync.
    for (std::size_t i = 0; i < nSize; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 37) % 251);
    return bytes;
}

// A WAV file of nDataBytes sample bytes. nTag is the format tag; the extensible layout carries
// nSubTag in its sub-format.
Bytes Wav(std::uint32_t nTag, std::uint32_t nChannels, std::uint32_t nBits, std::uint32_t nRate,
    std::uint32_t nDataBytes, std::uint32_t nSubTag = 0)
{
    // The bytes of one frame: for example, 2 channels of 24 bits give 6, and the byte rate becomes
    // nRate × 6.
    const std::uint32_t nAlign = nChannels * nBits / 8;
    const bool bExtensible = nTag == s_nExtensible;
    Bytes bytes;
    Append(bytes, "RIFF");
    // The RIFF size counts everything after its own field: "WAVE" (4), the fmt chunk (8 + 16, or 8
    // + 40 when extensible) and the data header (8), which gives 36 or 60 plus the data.
    Append32(bytes, (bExtensible ? 60 : 36) + nDataBytes);
    Append(bytes, "WAVE");
    Append(bytes, "fmt ");
    Append32(bytes, bExtensible ? 40 : 16);
    Append16(bytes, nTag);
    Append16(bytes, nChannels);
    Append32(bytes, nRate);
    Append32(bytes, nRate * nAlign);
    Append16(bytes, nAlign);
    Append16(bytes, nBits);
    if (bExtensible) {
        // The extension holds 22 more bytes: the valid bits, the channel mask and the 16-byte
        // sub-format, made of nSubTag as two bytes followed by the 14 fixed bytes below.
        Append16(bytes, 22);
        Append16(bytes, nBits);
        Append32(bytes, nChannels == 2 ? 3 : 0x3F);
        Append16(bytes, nSubTag);
        for (const std::uint8_t nByte :
            { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 })
            bytes.push_back(nByte);
    }
    Append(bytes, "data");
    Append32(bytes, nDataBytes);
    return Concat(bytes, Pattern(nDataBytes));
}

Bytes ListAfterTheData()
{
    // A valid track of 1,000 frames with a 26-byte LIST chunk after its data; the rows expect both
    // the WAV import and the copy to succeed with 1,000 frames.
    Bytes bytes = Concat(TaskTestFiles::Header(1000), TaskTestFiles::Frames(3, 0, 1000));
    Append(bytes, "LIST");
    Append32(bytes, 26);
    return Concat(bytes, Bytes(26, 'i'));
}

// 11,025 bytes of 8-bit mono at 11,025 Hz: an odd count, so a pad byte follows.
Bytes Odd8BitWithPadByte()
{
    // The zero pad byte is added after the data chunk and is not counted in the data size.
    return Concat(Wav(s_nPcm, 1, 8, 11025, 11025), Bytes { 0 });
}

Bytes RandomBytes()
{
    // A fixed seed gives the same 20,000 bytes on every run.
    std::mt19937 generator(20240613);
    Bytes bytes(20000);
    for (std::uint8_t &nByte : bytes)
        nByte = static_cast<std::uint8_t>(generator());
    return bytes;
}

// Ogg Vorbis encoded by oggenc with a fixed serial number.
Bytes Ogg(const char *pszChannels, const char *pszSeconds = "1")
{
    // Synthesizes a 440 Hz sine at half volume for the given channels and seconds into a temporary
    // WAV file, encodes it, and returns the encoded bytes; the temporary folder goes away on
    // return.
    TempDir dir;
    const std::string wav = dir.file("made.wav");
    const std::string ogg = dir.file("made.ogg");
    EXPECT_TRUE(OggWavTestTools::RunTool({ "sox", "-R", "-n", "-r", "44100", "-c", pszChannels,
        "-b", "16", wav, "synth", pszSeconds, "sine", "440", "vol", "0.5" }));
    EXPECT_TRUE(
        OggWavTestTools::RunTool({ "oggenc", "-Q", "-q", "3", "-s", "4242", "-o", ogg, wav }));
    return Contents(ogg);
}

Bytes StereoOgg()
{
    return Ogg("2");
}

Bytes SixChannelOgg()
{
    return Ogg("6");
}

Bytes OggCutInsideItsHeaders()
{
    Bytes bytes = StereoOgg();
    // 200 bytes keep only the start of the stream, cut off before its headers end.
    bytes.resize(200);
    return bytes;
}

// Long enough that whole pages of sound come before the cut.
Bytes OggCutInTheMiddle()
{
    Bytes bytes = Ogg("2", "10");
    // Keeps the first 60% of the bytes of a 10-second stream.
    bytes.resize(bytes.size() * 6 / 10);
    return bytes;
}

// This and the four makers below build WAV files that every task refuses, as the rows show; each
// differs from the accepted 16-bit stereo in depth, sample type, channel count or layout.
Bytes Pcm24Bit()
{
    return Wav(s_nPcm, 2, 24, 44100, 6000);
}

Bytes Float32Bit()
{
    return Wav(s_nFloat, 2, 32, 44100, 8000);
}

Bytes SixChannels()
{
    return Wav(s_nPcm, 6, 16, 44100, 12000);
}

Bytes Extensible24Bit()
{
    return Wav(s_nExtensible, 2, 24, 44100, 6000, s_nPcm);
}

Bytes ExtensibleFloat()
{
    return Wav(s_nExtensible, 2, 32, 44100, 8000, s_nFloat);
}

enum class Task
{
    WavImport,
    Mp3Import,
    OggImport,
    FrameCopy,
};

// One row per source: its name, how to make its bytes, and the status each of the four tasks must
// end with, where an empty string means success.
struct BadInputCase
{
    const char *pszName;
    // Makes the source's bytes; none for the rows that make something other than a file.
    Bytes (*make)();
    const char *pszWav;
    const char *pszMp3;
    const char *pszOgg;
    const char *pszCopy;
    // Frames of the destination where a row's WAV import or copy succeeds.
    std::uint32_t nFrames = 0;
};

void PrintTo(const BadInputCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

const char *const s_pszOpenError = "Error opening the source file";
// The frame copy reports a failed open with a different text from the imports.
const char *const s_pszCopyOpenError = "Error reading source file";
const char *const s_pszInvalid = "Invalid source file format";
const char *const s_pszNoMp3 = "Error decoding mp3 header";
const char *const s_pszNoOgg = "Source file does not appear to be an Ogg file";

class BadInput : public ::testing::TestWithParam<BadInputCase>
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh temporary folder with an out folder that holds only the old
        // destination.
        fs::create_directory(dir.file("out"));
        destination = dir.file("out/Track001.wav");
        WavTestBytes::Store(destination, s_oldDestination);
    }

    // Runs the task on the row's source; the status text.
    std::string Run(Task task)
    {
        const BadInputCase &row = GetParam();
        // Every row uses the same source path: the Fifo row puts a FIFO there, the Folder row a
        // directory, and every other row the bytes from make.
        const std::string source = dir.file("Pipe.wav");
        std::unique_ptr<TestFifo> pFifo;
        if (std::string(row.pszName) == "Fifo")
            pFifo = std::make_unique<TestFifo>(source);
        else if (std::string(row.pszName) == "Folder")
            fs::create_directory(source);
        else
            WavTestBytes::Store(source, row.make());

        ChainRunner chain;
        chain.Store().SetString("SourceFile", source);
        chain.Store().SetString("SoundFile", destination);
        switch (task) {
        case Task::WavImport:
            chain.Add(new TTaskImportExportWav("SourceFile", "SoundFile", 44100, 2, 16));
            break;
        case Task::Mp3Import:
            chain.Add(new TTaskImportMp3("SourceFile", "SoundFile"));
            break;
        case Task::OggImport:
            chain.Add(new TTaskImportOgg("SourceFile", "SoundFile"));
            break;
        case Task::FrameCopy:
            chain.Add(new TTaskCopySound("SourceFile", 0, -1, "SoundFile", false));
            break;
        }
        // A FIFO with no writer must not make the task wait; the check below uses the helper's
        // Rescued flag to catch that.
        const std::string status = chain.Run();
        if (pFifo) {
            EXPECT_FALSE(pFifo->Rescued()) << "the task waited on the FIFO";
        }
        return status;
    }

    void ExpectOutcome(Task task, const char *pszStatus)
    {
        EXPECT_EQ(Run(task), pszStatus);
        std::vector<std::string> names;
        // Any temporary or partly written file left in out would show up here next to
        // Track001.wav.
        for (const fs::directory_entry &entry : fs::directory_iterator(dir.file("out")))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string> { "Track001.wav" }) << "nothing left beside it";
        const Bytes after = Contents(destination);
        if (*pszStatus != '\0') {
            EXPECT_EQ(after, s_oldDestination) << "a failure changes no byte of the destination";
        } else {
            ASSERT_GT(after.size(), 44u);
            // In the 44-byte header, the field at offset 40 is the data size, so it must equal
            // every byte after the header.
            EXPECT_EQ(Field32(after, 40), after.size() - 44) << "the header counts every frame";
            if (task == Task::WavImport || task == Task::FrameCopy) {
                // 16-bit stereo takes 4 bytes per frame, so 1,000 frames must give 44 + 4,000
                // bytes.
                EXPECT_EQ(after.size(), 44 + GetParam().nFrames * 4);
            }
        }
    }

    TempDir dir;
    std::string destination;
};

TEST_P(BadInput, WavImport)
{
    ExpectOutcome(Task::WavImport, GetParam().pszWav);
}

TEST_P(BadInput, Mp3Import)
{
    ExpectOutcome(Task::Mp3Import, GetParam().pszMp3);
}

TEST_P(BadInput, OggImport)
{
    ExpectOutcome(Task::OggImport, GetParam().pszOgg);
}

TEST_P(BadInput, FrameCopy)
{
    ExpectOutcome(Task::FrameCopy, GetParam().pszCopy);
}

// Only the ListChunkAfterTheData row succeeds for both the WAV import and the copy; the odd 8-bit
// row succeeds only for the WAV import, which resamples it, and the copy refuses it. The Ogg rows
// succeed only for the Ogg import, and only when their sound came whole or was cut in the middle;
// six channels are refused.
INSTANTIATE_TEST_SUITE_P(All, BadInput,
    ::testing::Values(BadInputCase { "Fifo", nullptr, s_pszOpenError, s_pszOpenError,
                          s_pszOpenError, s_pszCopyOpenError },
        BadInputCase {
            "Folder", nullptr, s_pszOpenError, s_pszOpenError, s_pszOpenError, s_pszCopyOpenError },
        BadInputCase { "Pcm24Bit", Pcm24Bit, s_pszInvalid, s_pszNoMp3, s_pszNoOgg, s_pszInvalid },
        BadInputCase {
            "Float32Bit", Float32Bit, s_pszInvalid, s_pszNoMp3, s_pszNoOgg, s_pszInvalid },
        BadInputCase {
            "SixChannels", SixChannels, s_pszInvalid, s_pszNoMp3, s_pszNoOgg, s_pszInvalid },
        BadInputCase { "Extensible24Bit", Extensible24Bit, s_pszInvalid, s_pszNoMp3, s_pszNoOgg,
            s_pszInvalid },
        BadInputCase { "ExtensibleFloat", ExtensibleFloat, s_pszInvalid, s_pszNoMp3, s_pszNoOgg,
            s_pszInvalid },
        BadInputCase {
            "ListChunkAfterTheData", ListAfterTheData, "", s_pszNoMp3, s_pszNoOgg, "", 1000 },
        // The resampler is not flushed at the end, so 11,025 frames become 44,036, not 44,100.
        BadInputCase { "Odd8BitDataWithItsPadByte", Odd8BitWithPadByte, "", s_pszNoMp3, s_pszNoOgg,
            s_pszInvalid, 44036 },
        BadInputCase {
            "RandomBytes", RandomBytes, s_pszInvalid, s_pszNoMp3, s_pszNoOgg, s_pszInvalid },
        BadInputCase { "OggVorbis", StereoOgg, s_pszInvalid, s_pszNoMp3, "", s_pszInvalid },
        BadInputCase { "OggCutInsideItsHeaders", OggCutInsideItsHeaders, s_pszInvalid, s_pszNoMp3,
            s_pszNoOgg, s_pszInvalid },
        // What arrived whole is imported, as from a WAV file cut short.
        BadInputCase {
            "OggCutInTheMiddle", OggCutInTheMiddle, s_pszInvalid, s_pszNoMp3, "", s_pszInvalid },
        BadInputCase { "OggOfSixChannels", SixChannelOgg, s_pszInvalid, s_pszNoMp3, s_pszInvalid,
            s_pszInvalid }),
    [](const auto &row) { return std::string(row.param.pszName); });

} // namespace
