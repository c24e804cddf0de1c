/*
 * Checks AlsaPlayer by playing through the device named by FilePcmName, so the played bytes can be
 * compared byte for byte with the track's frames. Before each test the fixture writes a
 * 5000-frame, 2-channel, 16-bit, 44100 Hz track. Tests open it with Player::Open under an alias,
 * call Play on the returned device, and poll Mode until it leaves Playing. The device is then
 * released at the end of an inner scope before the output is read. Other tests cover refused
 * files, length taken from the file size, alias reuse, a sound device that cannot be opened, and
 * per-channel volume.
 */
#include "platform/linux/AlsaPlayer.h"

#include "platform/audio/PlayerError.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Appends the nBytes lowest bytes of dwValue, least significant first: 0x0102 with nBytes 2 gives
// 02 01.
void PutLe(Bytes &bytes, uint32_t dwValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        bytes.push_back(static_cast<unsigned char>(dwValue >> (8 * i)));
}

void PutText(Bytes &bytes, const char *szText)
{
    // Copies exactly four characters with no terminator, which is the size of every chunk id
    // passed in.
    bytes.insert(bytes.end(), szText, szText + 4);
}

// A canonical 44-byte PCM header; dwDataSize is written as given, true or not.
Bytes WavHeader(uint16_t nChannels, uint32_t dwRate, uint16_t nBits, uint32_t dwDataSize)
{
    Bytes bytes;
    PutText(bytes, "RIFF");
    // The RIFF size counts everything after its own 8-byte prefix: the 36 remaining header bytes
    // plus the data.
    PutLe(bytes, 36 + dwDataSize, 4);
    PutText(bytes, "WAVE");
    PutText(bytes, "fmt ");
    // The fmt chunk body is 16 bytes; the 1 that follows is the PCM format tag at offset 20.
    PutLe(bytes, 16, 4);
    PutLe(bytes, 1, 2);
    PutLe(bytes, nChannels, 2);
    PutLe(bytes, dwRate, 4);
    // Byte rate: 44100 * 2 * 16 / 8 = 176400 for the fixture's track.
    PutLe(bytes, dwRate * nChannels * nBits / 8, 4);
    // Block align is 2 * 16 / 8 = 4 bytes per frame, which is why the tests turn frame counts into
    // byte offsets by multiplying by 4.
    PutLe(bytes, nChannels * nBits / 8, 2);
    PutLe(bytes, nBits, 2);
    PutText(bytes, "data");
    PutLe(bytes, dwDataSize, 4);
    return bytes;
}

// nFrames frames whose bytes count up, so that any shifted or lost frame shows.
Bytes CountingFrames(int nFrames)
{
    Bytes bytes;
    // Four bytes per frame, one stereo 16-bit frame each.
    for (int i = 0; i < nFrames * 4; ++i)
        bytes.push_back(static_cast<unsigned char>(i * 7 + i / 251));
    return bytes;
}

void WriteFile(const std::string &strPath, const Bytes &bytes)
{
    std::ofstream file(strPath, std::ios::binary);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadFile(const std::string &strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    // The stream iterators read raw bytes, whitespace included; a file that did not open yields an
    // empty vector.
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Waits for the end of playback; the deadline only guards against a hang.
void WaitUntilStopped(const PlayerDevice &device)
{
    // Polls every 5 ms; past the 30 s deadline the caller's own checks on Mode and Position report
    // the failure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (device.Mode() == PlayerMode::Playing && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

class AlsaPlayerTest : public ::testing::Test
{
protected:
    AlsaPlayerTest()
    {
        // The header states the true data size, 5000 * 4 = 20000 bytes.
        m_source = CountingFrames(s_nFrames);
        Bytes file = WavHeader(2, 44100, 16, uint32_t(m_source.size()));
        file.insert(file.end(), m_source.begin(), m_source.end());
        WriteFile(m_strTrack, file);
    }

    // ALSA's file plugin writes what is played into a raw file, with no sound card involved.
    std::string FilePcmName() const { return "file:FILE=" + m_strOutput + ",FORMAT=raw"; }

    // 5000 frames last about 0.11 s at 44100 Hz, which keeps the playback tests short.
    static constexpr int s_nFrames = 5000;
    // m_dir is declared before the two paths, so it is built first and their initialisers can call
    // m_dir.file.
    TempDir m_dir;
    const std::string m_strTrack = m_dir.file("track.wav");
    const std::string m_strOutput = m_dir.file("played.raw");
    // The track's frames without the header: the reference that the played output is compared
    // with.
    Bytes m_source;
};

// One refused file: its name labels both the trace and the file, and dwError is the error Open
// must return.
struct BadFileRow
{
    const char *szName;
    Bytes bytes;
    uint32_t dwError;
};

TEST_F(AlsaPlayerTest, FilesThatAreNotTracksAreRefused)
{
    Bytes truncated = WavHeader(2, 44100, 16, 0);
    // 30 bytes ends inside the fmt chunk, in the middle of the byte rate at offsets 28 to 31.
    truncated.resize(30);
    Bytes noData = WavHeader(2, 44100, 16, 0);
    // 36 bytes keeps the whole fmt chunk but drops the data chunk header.
    noData.resize(36);
    Bytes notRiff = WavHeader(2, 44100, 16, 0);
    notRiff[0] = 'X';
    Bytes notPcm = WavHeader(2, 44100, 16, 0);
    // Offset 20 is the low byte of the format tag, so the tag becomes 3 instead of 1.
    notPcm[20] = 3;
    const std::vector<BadFileRow> rows = {
        { "Empty", {}, PlayerError::BadFileFormat },
        { "TruncatedHeader", truncated, PlayerError::BadFileFormat },
        { "NoDataChunk", noData, PlayerError::BadFileFormat },
        { "NotRiff", notRiff, PlayerError::BadFileFormat },
        { "NotPcm", notPcm, PlayerError::BadFileFormat },
        { "Mono", WavHeader(1, 44100, 16, 0), PlayerError::BadFileFormat },
        { "EightBits", WavHeader(2, 44100, 8, 0), PlayerError::BadFileFormat },
        { "Rate48000", WavHeader(2, 48000, 16, 0), PlayerError::BadFileFormat },
    };
    // One player serves every row; each open uses alias "a" and must give no device.
    AlsaPlayer player(FilePcmName());
    for (const BadFileRow &row : rows) {
        SCOPED_TRACE(row.szName);
        const std::string strPath = m_dir.file(std::string(row.szName) + ".wav");
        WriteFile(strPath, row.bytes);
        const Player::OpenResult result = player.Open(strPath, "a");
        EXPECT_EQ(result.dwError, row.dwError);
        EXPECT_EQ(result.pDevice, nullptr);
    }
    // A missing file and a folder both fail with FileNotOpened, which is kept apart from
    // BadFileFormat for readable files with bad headers.
    const Player::OpenResult missing = player.Open(m_dir.file("missing.wav"), "a");
    EXPECT_EQ(missing.dwError, PlayerError::FileNotOpened);
    EXPECT_EQ(PlayerError::Text(missing.dwError), "The sound file could not be opened.");
    const Player::OpenResult folder = player.Open(m_dir.path().string(), "a");
    EXPECT_EQ(folder.dwError, PlayerError::FileNotOpened);
}

// The length ignores the header's data size and comes from what follows the 44-byte header: 300 *
// 4 + 1 = 1201 bytes gives 1201 / 4 = 300 whole frames, with the odd byte dropped.
TEST_F(AlsaPlayerTest, LengthComesFromTheFileSize)
{
    // A header still saying 0 bytes, as while recording, and one odd trailing byte.
    Bytes file = WavHeader(2, 44100, 16, 0);
    const Bytes frames = CountingFrames(300);
    file.insert(file.end(), frames.begin(), frames.end());
    file.push_back(0);
    WriteFile(m_strTrack, file);
    AlsaPlayer player(FilePcmName());
    const Player::OpenResult result = player.Open(m_strTrack, "a");
    // ASSERT stops the test before result.pDevice, null on failure, is dereferenced.
    ASSERT_EQ(result.dwError, 0u);
    EXPECT_EQ(result.pDevice->Length(), 300);
    EXPECT_EQ(result.pDevice->Mode(), PlayerMode::Stopped);
    EXPECT_EQ(result.pDevice->Position(), 0);
}

// An alias stays taken while a device opened under it lives. Another alias can open the same track
// meanwhile, and resetting the device frees its alias.
TEST_F(AlsaPlayerTest, AnAliasIsHeldUntilItsDeviceCloses)
{
    AlsaPlayer player(FilePcmName());
    Player::OpenResult first = player.Open(m_strTrack, "ZWaver1");
    ASSERT_EQ(first.dwError, 0u);
    EXPECT_EQ(player.Open(m_strTrack, "ZWaver1").dwError, PlayerError::AliasInUse);
    EXPECT_EQ(player.Open(m_strTrack, "ZWaver2").dwError, 0u);
    first.pDevice.reset();
    EXPECT_EQ(player.Open(m_strTrack, "ZWaver1").dwError, 0u);
}

// Open succeeds even though the device name cannot be opened, so the sound device is opened only
// by Play; its failure leaves the device Stopped.
TEST_F(AlsaPlayerTest, NoSoundDeviceGivesItsErrorText)
{
    AlsaPlayer player("hw:CARD=KorvantelNoSuchCard");
    Player::OpenResult result = player.Open(m_strTrack, "a");
    ASSERT_EQ(result.dwError, 0u);
    const uint32_t dwError = result.pDevice->Play(0, -1);
    EXPECT_EQ(dwError, PlayerError::DeviceNotOpened);
    EXPECT_EQ(PlayerError::Text(dwError), "The sound device could not be opened.");
    EXPECT_EQ(result.pDevice->Mode(), PlayerMode::Stopped);
}

TEST_F(AlsaPlayerTest, PlaysTheRangeWithBothEndsIncluded)
{
    AlsaPlayer player(FilePcmName());
    {
        Player::OpenResult result = player.Open(m_strTrack, "a");
        ASSERT_EQ(result.dwError, 0u);
        // Both bounds are frames and both are played: frames 100 to 3099 are 3000 frames, bytes
        // 400 to 12399 of the source.
        ASSERT_EQ(result.pDevice->Play(100, 3099), 0u);
        WaitUntilStopped(*result.pDevice);
        EXPECT_EQ(result.pDevice->Mode(), PlayerMode::Stopped);
        // Position ends one past the last played frame.
        EXPECT_EQ(result.pDevice->Position(), 3100);
    }
    // Compared only after the inner scope has released the device.
    const Bytes expected(m_source.begin() + 100 * 4, m_source.begin() + 3100 * 4);
    EXPECT_EQ(ReadFile(m_strOutput), expected);
}

TEST_F(AlsaPlayerTest, PlaysToTheEndOfTheFile)
{
    AlsaPlayer player(FilePcmName());
    {
        Player::OpenResult result = player.Open(m_strTrack, "a");
        ASSERT_EQ(result.dwError, 0u);
        // An end of -1 plays up to the last frame, so frames 4000 to 4999 play and Position
        // reaches 5000.
        ASSERT_EQ(result.pDevice->Play(4000, -1), 0u);
        WaitUntilStopped(*result.pDevice);
        EXPECT_EQ(result.pDevice->Position(), s_nFrames);
    }
    const Bytes expected(m_source.begin() + 4000 * 4, m_source.end());
    EXPECT_EQ(ReadFile(m_strOutput), expected);
}

// Play fails with this device name whenever it needs the sound device, so a result of 0 here shows
// that neither call opened it.
TEST_F(AlsaPlayerTest, NothingToPlayStopsAtOnceWithoutError)
{
    AlsaPlayer player("hw:CARD=KorvantelNoSuchCard"); // never opened
    Player::OpenResult result = player.Open(m_strTrack, "a");
    ASSERT_EQ(result.dwError, 0u);
    // A start equal to the frame count leaves nothing to play.
    EXPECT_EQ(result.pDevice->Play(s_nFrames, -1), 0u);
    EXPECT_EQ(result.pDevice->Mode(), PlayerMode::Stopped);
    // An end before the start is an empty range, not an error.
    EXPECT_EQ(result.pDevice->Play(200, 199), 0u);
    EXPECT_EQ(result.pDevice->Mode(), PlayerMode::Stopped);
    // A negative start is refused with OutOfRange.
    EXPECT_EQ(result.pDevice->Play(-1, 10), PlayerError::OutOfRange);
}

TEST_F(AlsaPlayerTest, TheVolumeScalesEachChannel)
{
    AlsaPlayer player(FilePcmName());
    // The low 16 bits scale the left channel and the high 16 bits the right: 0 silences a channel
    // and 0xFFFF keeps its samples as they are.
    player.SetVolume(0xFFFF0000); // left silent, right full
    ASSERT_TRUE(player.GetVolume().has_value());
    // The volume set before Open is reported back unchanged, with 2 channels, and applies to the
    // device opened afterwards.
    EXPECT_EQ(player.GetVolume()->dwVolume, 0xFFFF0000u);
    EXPECT_EQ(player.GetVolume()->nChannels, 2);
    {
        Player::OpenResult result = player.Open(m_strTrack, "a");
        ASSERT_EQ(result.dwError, 0u);
        ASSERT_EQ(result.pDevice->Play(0, 999), 0u);
        WaitUntilStopped(*result.pDevice);
    }
    Bytes expected(m_source.begin(), m_source.begin() + 1000 * 4);
    // In each 4-byte frame, bytes 0 and 1 are the left sample, so only they are zeroed.
    for (size_t i = 0; i < expected.size(); i += 4)
        expected[i] = expected[i + 1] = 0;
    EXPECT_EQ(ReadFile(m_strOutput), expected);
}

} // namespace
