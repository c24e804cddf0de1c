/*
 * Writes one WAV file at a time to a disc master as an audio track. Open points the shared frame
 * reader at a file. Add then declares the track's block count and streams its frames in chunks,
 * reusing the frame and byte buffers from track to track.
 */
#include "burn/TAudioTrackAdder.h"

#include "platform/burn/DiscMaster.h"

#include <algorithm>

namespace {

constexpr std::int64_t BlocksPerCall = 20;
constexpr std::int64_t FrameBytes = 4;

// The frames as a disc stores them: little-endian, left sample first.
void ToBytes(const WaveFileUtils::t_vecSamples &vFrames, WaveFileUtils::t_vecBytes &vBytes)
{
    // Each frame takes four bytes, low byte first: a left sample of -2 is stored as 0xFE, then
    // 0xFF.
    vBytes.resize(vFrames.size() * FrameBytes);
    std::uint8_t *pByte = vBytes.data();
    for (const WaveFileUtils::Sample &frame : vFrames) {
        for (const std::int16_t nValue : { frame.m_nLeft, frame.m_nRight }) {
            const auto nBits = static_cast<std::uint16_t>(nValue);
            *pByte++ = static_cast<std::uint8_t>(nBits & 0xFF);
            *pByte++ = static_cast<std::uint8_t>(nBits >> 8);
        }
    }
}

} // namespace

TAudioTrackAdder::TAudioTrackAdder(DiscMaster &master, std::int32_t nBlockSize)
    : m_master(master)
    , m_nFramesPerBlock(nBlockSize / FrameBytes)
    , m_pReader(new TSoundDigestWav())
{ }

void TAudioTrackAdder::Open(const std::string &strPath)
{
    m_pReader->SetFileName(strPath);
}

bool TAudioTrackAdder::Add()
{
    const std::int64_t nFrames = m_pReader->GetFrameCount();
    // Frames round up to whole blocks. With 2352-byte blocks (588 frames each), 1000 frames make 2
    // blocks.
    const std::int64_t nBlocks =
        nFrames / m_nFramesPerBlock + (nFrames % m_nFramesPerBlock != 0 ? 1 : 0);
    if (nBlocks <= 0)
        return false;
    (void)m_master.CreateAudioTrack(static_cast<std::int32_t>(nBlocks));
    for (std::int64_t nBlock = 0; nBlock < nBlocks; nBlock += BlocksPerCall) {
        m_vFrames.clear();
        m_pReader->GetSamples(m_vFrames, nBlock * m_nFramesPerBlock,
            static_cast<std::uint32_t>(BlocksPerCall * m_nFramesPerBlock));
        // The track was declared in whole blocks, so the last one is filled up with silence
        // here rather than left short.
        const std::int64_t nWholeFrames =
            std::min(BlocksPerCall, nBlocks - nBlock) * m_nFramesPerBlock;
        // The final chunk may be shorter than 20 blocks. With 45 blocks, the call at block 40
        // expects 5 × 588 = 2940 frames.
        if (static_cast<std::int64_t>(m_vFrames.size()) < nWholeFrames)
            m_vFrames.resize(static_cast<std::size_t>(nWholeFrames));
        ToBytes(m_vFrames, m_vBytes);
        (void)m_master.AddAudioTrackBlocks(m_vBytes);
    }
    (void)m_master.CloseAudioTrack();
    return true;
}
