/*
 * Checks how TAudioTrackAdder moves a track file's audio into a disc master. It must create one
 * track of the whole number of blocks the audio needs, hand the audio over in pieces of at most
 * twenty blocks with the last one padded with silence, and then close the track once. A recording
 * disc master notes each call and every byte before passing the call on to the shared DiscMaster
 * rules. The tests compare those notes with sizes worked out from the frame counts.
 */
#include "burn/TAudioTrackAdder.h"

#include "platform/burn/DiscMaster.h"
#include "tests/burn/BurnTestFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using BurnTestFiles::Bytes;
using BurnTestFiles::WriteTrack;
using Sizes = std::vector<std::size_t>;

// A frame is 4 bytes, so one 2352-byte block holds 588 frames and twenty blocks are 47040 bytes.
constexpr std::int32_t BlockSize = 2352;
constexpr std::int64_t FramesPerBlock = 588;

// A disc master that writes down the tracks and the audio it is given, on top of the shared
// rules of every disc master.
class CallRecordingDiscMaster final : public DiscMaster
{
public:
    std::vector<std::int32_t> m_vCreated;
    Sizes m_vAdded;
    Bytes m_vAudio;
    int m_nClosed = 0;

    DiscResult CreateAudioTrack(std::int32_t nBlocks) override
    {
        m_vCreated.push_back(nBlocks);
        return DiscMaster::CreateAudioTrack(nBlocks);
    }
    DiscResult AddAudioTrackBlocks(std::span<const std::uint8_t> data) override
    {
        m_vAdded.push_back(data.size());
        m_vAudio.insert(m_vAudio.end(), data.begin(), data.end());
        return DiscMaster::AddAudioTrackBlocks(data);
    }
    DiscResult CloseAudioTrack() override
    {
        ++m_nClosed;
        return DiscMaster::CloseAudioTrack();
    }

protected:
    // The platform hooks succeed and list no recorders, so the track calls are what the tests
    // exercise.
    DiscResult DoOpen() override { return DiscMasterResult::Ok; }
    void DoClose() override { }
    std::optional<std::vector<std::shared_ptr<DiscRecorder>>> DoEnumDiscRecorders() override
    {
        return std::vector<std::shared_ptr<DiscRecorder>>();
    }
    std::int32_t RecorderAudioBlockSize() const override { return BlockSize; }
    DiscResult DoRecordDisc(bool, bool) override { return DiscMasterResult::Ok; }
};

// The pattern also shifts every 997 bytes, so a block sent twice or out of place would not match.
Bytes Audio(std::int64_t nFrames)
{
    Bytes vBytes(static_cast<std::size_t>(nFrames * 4));
    for (std::size_t n = 0; n < vBytes.size(); ++n)
        vBytes[n] = static_cast<std::uint8_t>(n * 13 + n / 997 + 1);
    return vBytes;
}

TEST(TAudioTrackAdderTest, TracksAreAddedTwentyWholeBlocksAtATime)
{
    // One frame more than twenty blocks needs 21 blocks: a full 47040-byte piece, then one
    // 2352-byte block holding 4 audio bytes and silence. Forty-five blocks go as 20 + 20 + 5, and
    // 5 × 2352 = 11760.
    const struct
    {
        const char *pName;
        std::int64_t nFrames;
        std::int32_t nBlocks;
        Sizes vAdded;
    } rows[] = {
        { "twenty blocks", FramesPerBlock * 20, 20, { 47040 } },
        { "one frame more", FramesPerBlock * 20 + 1, 21, { 47040, 2352 } },
        { "one frame", 1, 1, { 2352 } },
        { "forty blocks less one frame", FramesPerBlock * 40 - 1, 40, { 47040, 47040 } },
        { "forty-five blocks", FramesPerBlock * 45, 45, { 47040, 47040, 11760 } },
    };
    TempDir temp;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pName);
        const Bytes vAudio = Audio(row.nFrames);
        const std::string strPath = temp.file(std::string(row.pName) + ".wav");
        WriteTrack(strPath, vAudio);
        CallRecordingDiscMaster master;
        ASSERT_EQ(master.Open(), DiscMasterResult::Ok);
        ASSERT_EQ(master.SetActiveDiscMasterFormat(), DiscMasterResult::Ok);

        TAudioTrackAdder adder(master, BlockSize);
        adder.Open(strPath);
        EXPECT_TRUE(adder.Add());

        EXPECT_EQ(master.m_vCreated, std::vector<std::int32_t> { row.nBlocks });
        EXPECT_EQ(master.m_vAdded, row.vAdded);
        EXPECT_EQ(master.m_nClosed, 1);
        Bytes vExpected = vAudio;
        // Padding to the created block count gives the bytes the master should hold.
        vExpected.resize(static_cast<std::size_t>(row.nBlocks) * BlockSize, 0);
        EXPECT_TRUE(master.m_vAudio == vExpected) << "the file's bytes, then silence";
    }
}

TEST(TAudioTrackAdderTest, OneReaderServesTrackAfterTrackAndAnEmptyFileAddsNothing)
{
    TempDir temp;
    const Bytes vFirst = Audio(FramesPerBlock * 21);
    // 40 bytes are ten frames, less than a block, so this track takes one padded block.
    const Bytes vSecond(40, 0x5A);
    WriteTrack(temp.file("01.wav"), vFirst);
    WriteTrack(temp.file("02.wav"), Bytes());
    WriteTrack(temp.file("03.wav"), vSecond);
    CallRecordingDiscMaster master;
    ASSERT_EQ(master.Open(), DiscMasterResult::Ok);
    ASSERT_EQ(master.SetActiveDiscMasterFormat(), DiscMasterResult::Ok);
    TAudioTrackAdder adder(master, BlockSize);

    adder.Open(temp.file("01.wav"));
    EXPECT_TRUE(adder.Add());
    adder.Open(temp.file("02.wav"));
    // The empty file creates no track and reports false; the same adder still serves the next
    // file.
    EXPECT_FALSE(adder.Add());
    adder.Open(temp.file("03.wav"));
    EXPECT_TRUE(adder.Add());

    EXPECT_EQ(master.m_vCreated, (std::vector<std::int32_t> { 21, 1 }));
    // The 21 blocks arrive as 47040 + 2352, and the 40-byte track arrives as one 2352-byte block.
    EXPECT_EQ(master.m_vAdded, (Sizes { 47040, 2352, 2352 }));
    EXPECT_EQ(master.m_nClosed, 2);
    Bytes vExpected = vFirst;
    vExpected.insert(vExpected.end(), vSecond.begin(), vSecond.end());
    // The first track is whole blocks, so one extra block holds the 40 bytes and then zeros.
    vExpected.resize(vFirst.size() + BlockSize, 0);
    EXPECT_TRUE(master.m_vAudio == vExpected);
}

} // namespace
