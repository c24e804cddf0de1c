/*
 * Opens a burn track's file and checks that the job's byte range lies inside it. It then reads
 * that range in whole frames, with silence past its end.
 */
#include "platform/burn/WavAudioFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::int64_t FrameBytes = 4;

bool ReadExactly(int fd, std::int64_t nOffset, std::uint8_t *pData, std::size_t nBytes)
{
    while (nBytes > 0) {
        const ssize_t nRead = ::pread(fd, pData, nBytes, nOffset);
        if (nRead < 0 && errno == EINTR)
            continue;
        // At end of file it returns false without setting errno.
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

int WavAudioFile::Open(const BurnJobTrack &track)
{
    const int fd = ::open(track.strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Stored before fstat so the destructor closes the descriptor when a later check fails.
    m_fd = fd;
    struct stat info
    { };
    if (::fstat(fd, &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode) || track.nDataOffset < 0 || track.nDataBytes < 0
        || track.nDataBytes > info.st_size - track.nDataOffset)
        return EINVAL;
    m_nDataOffset = track.nDataOffset;
    // Drops a trailing partial frame: 10 bytes become 8.
    m_nDataBytes = track.nDataBytes / FrameBytes * FrameBytes;
    return 0;
}

int WavAudioFile::ReadPadded(std::int64_t nOffset, std::span<std::uint8_t> buffer) const
{
    // Zeroing first makes every byte past the audio silent, even when nOffset is past the end and
    // nothing is read.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t { 0 });
    if (nOffset >= m_nDataBytes)
        return 0;
    const auto nAudio =
        static_cast<std::size_t>(std::min<std::int64_t>(m_nDataBytes - nOffset, buffer.size()));
    // Cleared so that a file that ends early, which sets no errno, reports EIO.
    errno = 0;
    if (!ReadExactly(m_fd, m_nDataOffset + nOffset, buffer.data(), nAudio))
        return errno != 0 ? errno : EIO;
    return 0;
}
