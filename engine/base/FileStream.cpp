#include "FileStream.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int OpenFlags(FileStream::Mode mode)
{
    switch (mode) {
    case FileStream::Mode::ReadOnly:
        return O_RDONLY;
    case FileStream::Mode::ReadWrite:
        return O_RDWR;
    case FileStream::Mode::OpenOrCreate:
        return O_RDWR | O_CREAT;
    case FileStream::Mode::Create:
        return O_RDWR | O_CREAT | O_TRUNC;
    case FileStream::Mode::CreateNew:
        return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    }
    return O_RDONLY;
}

// Returns the descriptor, or -1 with errno set.
int OpenDescriptor(const std::string &strPath, FileStream::Mode mode)
{
    int nDescriptor = -1;
    do {
        nDescriptor = ::open(strPath.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
    } while (nDescriptor < 0 && errno == EINTR);
    if (nDescriptor < 0)
        return -1;
    // A folder opens for reading on Linux, but it is no file stream.
    struct stat status
    { };
    if (::fstat(nDescriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(nDescriptor);
        errno = EISDIR;
        return -1;
    }
    return nDescriptor;
}

std::string Describe(const char *pszOperation, const std::string &strPath, int nError)
{
    return std::string(pszOperation) + " \"" + strPath + "\": " + std::strerror(nError);
}

} // namespace

FileStreamError::FileStreamError(const std::string &strWhat, int nError)
    : std::runtime_error(strWhat)
    , m_nError(nError)
{ }

FileStream::FileStream(const std::string &strPath, Mode mode)
    : m_strPath(strPath)
    , m_nDescriptor(OpenDescriptor(strPath, mode))
{
    if (m_nDescriptor < 0) {
        const int nError = errno;
        throw FileStreamError(Describe("Cannot open", strPath, nError), nError);
    }
}

FileStream::FileStream(std::string strPath, int nDescriptor)
    : m_strPath(std::move(strPath))
    , m_nDescriptor(nDescriptor)
{ }

FileStream::~FileStream()
{
    if (m_nDescriptor >= 0)
        ::close(m_nDescriptor);
}

std::unique_ptr<FileStream> FileStream::Open(const std::string &strPath, Mode mode, int *pnError)
{
    const int nDescriptor = OpenDescriptor(strPath, mode);
    if (pnError)
        *pnError = nDescriptor < 0 ? errno : 0;
    if (nDescriptor < 0)
        return nullptr;
    return std::unique_ptr<FileStream>(new FileStream(strPath, nDescriptor));
}

std::optional<FileIdentity> FileStream::IdentityOfPath(const std::string &strPath)
{
    struct stat status
    { };
    if (::stat(strPath.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity { status.st_dev, status.st_ino };
}

std::size_t FileStream::Read(void *pBuffer, std::size_t nCount)
{
    auto *pBytes = static_cast<unsigned char *>(pBuffer);
    std::size_t nDone = 0;
    while (nDone < nCount) {
        const ssize_t nRead = ::read(m_nDescriptor, pBytes + nDone, nCount - nDone);
        if (nRead < 0) {
            if (errno == EINTR)
                continue;
            Fail("Cannot read", errno);
        }
        if (nRead == 0)
            break;
        nDone += static_cast<std::size_t>(nRead);
    }
    return nDone;
}

void FileStream::Write(const void *pBuffer, std::size_t nCount)
{
    const auto *pBytes = static_cast<const unsigned char *>(pBuffer);
    std::size_t nDone = 0;
    while (nDone < nCount) {
        const ssize_t nWritten = ::write(m_nDescriptor, pBytes + nDone, nCount - nDone);
        if (nWritten < 0) {
            if (errno == EINTR)
                continue;
            Fail("Cannot write", errno);
        }
        if (nWritten == 0)
            Fail("Cannot write", EIO);
        nDone += static_cast<std::size_t>(nWritten);
    }
}

std::int64_t FileStream::Seek(std::int64_t nOffset, Origin origin)
{
    const int nWhence = origin == Origin::Begin ? SEEK_SET
        : origin == Origin::Current             ? SEEK_CUR
                                                : SEEK_END;
    const off_t nPosition = ::lseek(m_nDescriptor, static_cast<off_t>(nOffset), nWhence);
    if (nPosition < 0)
        Fail("Cannot seek in", errno);
    return nPosition;
}

std::int64_t FileStream::Position() const
{
    const off_t nPosition = ::lseek(m_nDescriptor, 0, SEEK_CUR);
    if (nPosition < 0)
        Fail("Cannot tell the position in", errno);
    return nPosition;
}

std::int64_t FileStream::Size() const
{
    struct stat status
    { };
    if (::fstat(m_nDescriptor, &status) != 0)
        Fail("Cannot examine", errno);
    return status.st_size;
}

void FileStream::SetSize(std::int64_t nSize)
{
    int nResult = 0;
    do {
        nResult = ::ftruncate(m_nDescriptor, static_cast<off_t>(nSize));
    } while (nResult != 0 && errno == EINTR);
    if (nResult != 0)
        Fail("Cannot resize", errno);
}

void FileStream::Flush()
{
    // Devices and pipes that cannot be synced have nothing to lose.
    if (::fsync(m_nDescriptor) != 0 && errno != EINVAL && errno != EROFS)
        Fail("Cannot flush", errno);
}

FileIdentity FileStream::Identity() const
{
    struct stat status
    { };
    if (::fstat(m_nDescriptor, &status) != 0)
        Fail("Cannot examine", errno);
    return FileIdentity { status.st_dev, status.st_ino };
}

void FileStream::Fail(const char *pszOperation, int nError) const
{
    throw FileStreamError(Describe(pszOperation, m_strPath, nError), nError);
}
