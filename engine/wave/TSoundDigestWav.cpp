#include "engine/wave/TSoundDigestWav.h"

#include "engine/base/ZLog.h"
#include "engine/wave/WaveFileUtils.h"

#include <bit>

namespace {

constexpr std::int64_t s_nFrameBytes = 4;

} // namespace

// The cache holds frames as the file stores them, read straight into 32-bit words.
static_assert(std::endian::native == std::endian::little);

TSoundDigestWav::TSoundDigestWav() = default;

TSoundDigestWav::~TSoundDigestWav()
{
    ZLog(0, "TSoundDigestWav::~TSoundDigestWav", "TSoundDigestWav Deleted");
    TSoundDigestWav::Close();
}

bool TSoundDigestWav::Open()
{
    if (m_pStream)
        return true;
    if (m_strFileName.empty())
        return false;
    auto pStream = std::make_unique<FileStream>(m_strFileName, FileStream::Mode::ReadOnly);
    m_nFileSize = pStream->Size();
    m_nFrameCount = 0;
    std::int64_t nDataOffset = 0;
    std::int64_t nFrames = 0;
    static_cast<void>(WaveFileUtils::ReadWavHeader(
        pStream.get(), nDataOffset, nFrames, m_nRate, m_nChannels, m_nBits));
    m_nDataOffset = nDataOffset;
    m_nFrameCount = nFrames;
    m_pStream = std::move(pStream);
    return true;
}

void TSoundDigestWav::Close()
{
    m_pStream.reset();
}

std::uint32_t TSoundDigestWav::GetSample(std::int64_t nFrame)
{
    if (IsCached(nFrame))
        return m_vCache[static_cast<std::size_t>(nFrame - m_nCacheFirst)];
    // No file has frames before its first, and a window there would seek before the file.
    if (nFrame < 0 || !Open())
        return 0;

    m_nCacheCount = 0;
    m_nCacheFirst = (nFrame / s_nCacheFrames) * s_nCacheFrames;
    while (m_nCacheCount < s_nCacheFrames) {
        const auto nWanted =
            static_cast<std::size_t>((s_nCacheFrames - m_nCacheCount) * s_nFrameBytes);
        std::size_t nRead = 0;
        try {
            m_pStream->Seek(m_nDataOffset + s_nFrameBytes * (m_nCacheFirst + m_nCacheCount));
            nRead = m_pStream->Read(m_vCache.data() + m_nCacheCount, nWanted);
        } catch (const FileStreamError &) {
            break;
        }
        m_nCacheCount += static_cast<std::int64_t>(nRead) / s_nFrameBytes;
        // A short read is the end of the file: asking again would bring the same stray bytes
        // of a partial last frame for ever.
        if (nRead < nWanted)
            break;
    }
    return IsCached(nFrame) ? m_vCache[static_cast<std::size_t>(nFrame - m_nCacheFirst)] : 0;
}
