#include "platform/burn/WavAudioFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::int64_t FrameBytes = 4;
constexpr std::int64_t RiffHeaderBytes = 12;
constexpr std::int64_t ChunkHeaderBytes = 8;

std::uint32_t Little32(const std::uint8_t *p)
{
    return std::uint32_t { p[0] } | std::uint32_t { p[1] } << 8 | std::uint32_t { p[2] } << 16
        | std::uint32_t { p[3] } << 24;
}

bool ReadExactly(int fd, std::int64_t nOffset, std::uint8_t *pData, std::size_t nBytes)
{
    while (nBytes > 0) {
        const ssize_t nRead = ::pread(fd, pData, nBytes, nOffset);
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead <= 0)
            return false;
        pData += nRead;
        nBytes -= static_cast<std::size_t>(nRead);
        nOffset += nRead;
    }
    return true;
}

} // namespace

WavAudioFile::~WavAudioFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int WavAudioFile::Open(const std::string &strPath)
{
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    m_fd = fd;
    struct stat info
    { };
    if (::fstat(fd, &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    const std::int64_t nSize = info.st_size;
    std::array<std::uint8_t, RiffHeaderBytes> riff {};
    if (!ReadExactly(fd, 0, riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0
        || std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
        return EINVAL;
    // The audio runs to the end of the file, whatever the data chunk's own size says.
    for (std::int64_t nChunk = RiffHeaderBytes; nChunk + ChunkHeaderBytes <= nSize;) {
        std::array<std::uint8_t, ChunkHeaderBytes> header {};
        if (!ReadExactly(fd, nChunk, header.data(), header.size()))
            return EINVAL;
        if (std::memcmp(header.data(), "data", 4) == 0) {
            m_nDataOffset = nChunk + ChunkHeaderBytes;
            m_nDataBytes = (nSize - m_nDataOffset) / FrameBytes * FrameBytes;
            return 0;
        }
        nChunk +=
            ChunkHeaderBytes + Little32(header.data() + 4) + (Little32(header.data() + 4) & 1);
    }
    return EINVAL;
}

int WavAudioFile::ReadPadded(std::int64_t nOffset, std::span<std::uint8_t> buffer) const
{
    std::fill(buffer.begin(), buffer.end(), std::uint8_t { 0 });
    if (nOffset >= m_nDataBytes)
        return 0;
    const auto nAudio =
        static_cast<std::size_t>(std::min<std::int64_t>(m_nDataBytes - nOffset, buffer.size()));
    errno = 0;
    if (!ReadExactly(m_fd, m_nDataOffset + nOffset, buffer.data(), nAudio))
        return errno != 0 ? errno : EIO;
    return 0;
}
