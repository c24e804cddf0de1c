/*
 * Stages one track in an anonymous temporary file. The constructor creates and unlinks the file,
 * Append writes at the running byte count, and Close extends the file to the declared size. ReadAt
 * and OpenReader give the bytes back. The first failure is kept and returned by every later
 * Append, Close and ReadAt.
 */
#include "platform/burn/StagedAudioTrack.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <system_error>
#include <unistd.h>

StagedAudioTrack::StagedAudioTrack(std::int32_t nBlocks, std::int32_t nBlockSize)
    : m_nBlocks(nBlocks)
    , m_nBlockSize(nBlockSize)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        m_nError = DiscMasterResult::StagingAccessError;
        return;
    }
    std::string strTemplate = (folder / "fvw_XXXXXX").string();
    // mkostemp fills in the XXXXXX in place, so strTemplate then holds the real name that unlink
    // removes; the open descriptor keeps the file alive.
    m_fd = ::mkostemp(strTemplate.data(), O_CLOEXEC);
    if (m_fd < 0) {
        Fail(errno);
        return;
    }
    ::unlink(strTemplate.c_str());
}

StagedAudioTrack::~StagedAudioTrack()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

DiscResult StagedAudioTrack::Fail(int nErrno)
{
    // ENOSPC is told apart so a full temporary folder reports NoSpaceForStaging; only the first
    // failure is recorded.
    if (m_nError == DiscMasterResult::Ok)
        m_nError = nErrno == ENOSPC ? DiscMasterResult::NoSpaceForStaging
                                    : DiscMasterResult::StagingAccessError;
    return m_nError;
}

DiscResult StagedAudioTrack::Append(std::span<const std::uint8_t> data)
{
    if (m_nError != DiscMasterResult::Ok)
        return m_nError;
    // Checked before any write, so an oversized span changes nothing: with 10 blocks of 2352 bytes
    // and 23000 bytes added, at most 520 more bytes are taken.
    if (static_cast<std::int64_t>(data.size()) > Size() - m_nBytesAdded)
        return DiscMasterResult::InvalidArgument;
    while (!data.empty()) {
        // pwrite at the byte count leaves the file position unused; a write of zero bytes is
        // treated as a full disk.
        const ssize_t nWritten = ::pwrite(m_fd, data.data(), data.size(), m_nBytesAdded);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return Fail(nWritten < 0 ? errno : ENOSPC);
        m_nBytesAdded += nWritten;
        data = data.subspan(static_cast<std::size_t>(nWritten));
    }
    return DiscMasterResult::Ok;
}

DiscResult StagedAudioTrack::Close()
{
    if (m_nError != DiscMasterResult::Ok)
        return m_nError;
    // A file extended by ftruncate reads as zeros: silence without writing it.
    if (::ftruncate(m_fd, Size()) != 0)
        return Fail(errno);
    return DiscMasterResult::Ok;
}

DiscResult StagedAudioTrack::ReadAt(std::int64_t nOffset, std::span<std::uint8_t> buffer) const
{
    if (m_nError != DiscMasterResult::Ok)
        return m_nError;
    while (!buffer.empty()) {
        const ssize_t nRead = ::pread(m_fd, buffer.data(), buffer.size(), nOffset);
        if (nRead < 0 && errno == EINTR)
            continue;
        // A read of zero bytes means the offset is past the staged size; this error is returned
        // but not kept.
        if (nRead <= 0)
            return DiscMasterResult::StagingAccessError;
        nOffset += nRead;
        buffer = buffer.subspan(static_cast<std::size_t>(nRead));
    }
    return DiscMasterResult::Ok;
}

int StagedAudioTrack::OpenReader() const
{
    if (m_fd < 0)
        return -1;
    // Through /proc the new descriptor gets a file position of its own.
    const std::string strPath = "/proc/self/fd/" + std::to_string(m_fd);
    return ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
}
