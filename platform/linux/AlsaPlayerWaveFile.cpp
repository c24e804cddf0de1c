/*
 * Parses a RIFF WAVE header and reads 44.1 kHz 16-bit stereo frames from a file descriptor. Open
 * checks the fixed header, walks the chunks after "fmt " until it finds "data", and records the
 * data offset and frame count. ReadFrames then turns frame numbers into byte offsets from there.
 * Reads use pread, so no file position carries over between calls.
 */
#include "platform/linux/AlsaPlayerWaveFile.h"

#include "platform/audio/PlayerError.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Samples are copied straight into int16_t buffers, so the host must be little-endian.
static_assert(
    std::endian::native == std::endian::little, "samples are read as they lie in the file");

namespace {

uint32_t Le32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const unsigned char *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

AlsaPlayerWaveFile::~AlsaPlayerWaveFile()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
}

uint32_t AlsaPlayerWaveFile::Open(const std::string &strPath)
{
    if (m_nFd >= 0)
        ::close(m_nFd);
    m_nFd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info
    { };
    // Only regular files are accepted; st_size later gives the frame count.
    if (m_nFd < 0 || ::fstat(m_nFd, &info) != 0 || !S_ISREG(info.st_mode))
        return PlayerError::FileNotOpened;
    const int64_t nFileSize = info.st_size;

    // "RIFF" size "WAVE", then the "fmt " chunk first.
    unsigned char header[36];
    // 36 bytes cover the 12-byte RIFF header, the fmt chunk header and a 16-byte fmt body.
    if (!ReadAt(0, header, sizeof header) || std::memcmp(header, "RIFF", 4) != 0
        || std::memcmp(header + 8, "WAVE", 4) != 0 || std::memcmp(header + 12, "fmt ", 4) != 0)
        return PlayerError::BadFileFormat;
    const uint32_t dwFmtSize = Le32(header + 16);
    const unsigned char *pFmt = header + 20;
    // The checks require format tag 1 (PCM), 2 channels, 44100 Hz, block align 4 and 16 bits; the
    // byte rate is not checked.
    if (dwFmtSize < 16 || Le16(pFmt) != 1 || Le16(pFmt + 2) != 2 || Le32(pFmt + 4) != 44100
        || Le16(pFmt + 12) != 4 || Le16(pFmt + 14) != 16)
        return PlayerError::BadFileFormat;

    // Chunks are padded to an even size, so an 18-byte fmt body puts the next chunk at 38 instead
    // of 36.
    int64_t nChunk = 20 + int64_t(dwFmtSize) + (dwFmtSize & 1);
    unsigned char chunk[8];
    while (ReadAt(nChunk, chunk, sizeof chunk)) {
        const int64_t nBody = nChunk + 8;
        if (std::memcmp(chunk, "data", 4) == 0) {
            m_nDataOffset = nBody;
            // The count comes from the file size, not the chunk size. With the body at 44 and a
            // 176444-byte file, it is 44100 frames.
            m_nFrames = (nFileSize - nBody) / s_nFrameBytes;
            return 0;
        }
        const uint32_t dwSize = Le32(chunk + 4);
        // For example, a 25-byte chunk at offset 36 is followed by one at 36 + 8 + 25 + 1 = 70.
        nChunk = nBody + int64_t(dwSize) + (dwSize & 1);
    }
    // This is reached when a chunk header cannot be read in full before "data" is found.
    return PlayerError::BadFileFormat;
}

int64_t AlsaPlayerWaveFile::ReadFrames(int64_t nFrame, int64_t nFrames, int16_t *pDest) const
{
    const int64_t nAvailable = m_nFrames - nFrame;
    // Starting at or past the last frame, or asking for none, reads nothing.
    if (nFrame < 0 || nAvailable <= 0 || nFrames <= 0)
        return 0;
    const size_t nBytes = size_t(std::min(nFrames, nAvailable) * s_nFrameBytes);
    // A short read counts whole frames only, so 4099 bytes give 1024 frames.
    return int64_t(ReadUpTo(m_nDataOffset + nFrame * s_nFrameBytes, pDest, nBytes)) / s_nFrameBytes;
}

bool AlsaPlayerWaveFile::ReadAt(int64_t nOffset, void *pDest, size_t nBytes) const
{
    return ReadUpTo(nOffset, pDest, nBytes) == nBytes;
}

size_t AlsaPlayerWaveFile::ReadUpTo(int64_t nOffset, void *pDest, size_t nBytes) const
{
    auto *pBytes = static_cast<unsigned char *>(pDest);
    size_t nDone = 0;
    // pread may return fewer bytes than asked, so it is repeated, and EINTR is retried. End of
    // file or an error stops the loop and returns the bytes read so far.
    while (nDone < nBytes) {
        const ssize_t nRead =
            ::pread(m_nFd, pBytes + nDone, nBytes - nDone, off_t(nOffset + int64_t(nDone)));
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead <= 0)
            break;
        nDone += size_t(nRead);
    }
    return nDone;
}
