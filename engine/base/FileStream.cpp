/*
 * Wraps a POSIX descriptor as a binary file stream that throws on failure. Every open goes through
 * OpenDescriptor. It opens without blocking and checks with fstat that the target is a regular
 * file. It then restores blocking mode, and only after that empties a Create file. The constructor
 * turns a failed open into FileStreamError, and Open turns it into a null result. Reads and writes
 * loop through TransferAll so that interrupted or partial transfers go on, and member errors end
 * in Fail.
 */
#include "FileStream.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Access and creation flags for each mode; OpenDescriptor adds close-on-exec and non-blocking to
// every one of them.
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
        // Emptied only once it is known to be a regular file.
        return O_RDWR | O_CREAT;
    case FileStream::Mode::CreateNew:
        return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    case FileStream::Mode::OpenOrCreateNoFollow:
        return O_RDWR | O_CREAT | O_NOFOLLOW;
    }
    // Reached only by a value outside the enumerators, which falls back to read-only.
    return O_RDONLY;
}

// Closes the descriptor, keeping the errno that explains why.
int Abandon(int nDescriptor, int nError)
{
    ::close(nDescriptor);
    // close may overwrite errno, so the reason captured before it is put back for the caller.
    errno = nError;
    return -1;
}

// Returns the descriptor, or -1 with errno set.
int OpenDescriptor(const std::string &strPath, FileStream::Mode mode)
{
    // Without O_NONBLOCK the open of a FIFO waits for its other end, for ever if none comes.
    int nDescriptor = -1;
    do {
        // The 0666 mode applies only when the file is created, and the process umask narrows it.
        nDescriptor = ::open(strPath.c_str(), OpenFlags(mode) | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (nDescriptor < 0 && errno == EINTR);
    if (nDescriptor < 0)
        return -1;
    struct stat status
    { };
    if (::fstat(nDescriptor, &status) != 0)
        return Abandon(nDescriptor, errno);
    if (S_ISDIR(status.st_mode))
        return Abandon(nDescriptor, EISDIR);
    if (!S_ISREG(status.st_mode))
        return Abandon(nDescriptor, EINVAL);
    // Non-blocking was only for the open; it is cleared so that later reads and writes wait as
    // usual.
    const int nFlags = ::fcntl(nDescriptor, F_GETFL);
    if (nFlags < 0 || ::fcntl(nDescriptor, F_SETFL, nFlags & ~O_NONBLOCK) != 0)
        return Abandon(nDescriptor, errno);
    // Emptying waits for the regular-file check so that a refused target is never cut, and it is
    // skipped when the file is already empty.
    if (mode == FileStream::Mode::Create && status.st_size != 0) {
        int nResult = 0;
        do {
            nResult = ::ftruncate(nDescriptor, 0);
        } while (nResult != 0 && errno == EINTR);
        if (nResult != 0)
            return Abandon(nDescriptor, errno);
    }
    return nDescriptor;
}

// Builds messages such as: Cannot open "a.wav": No such file or directory.
std::string Describe(const char *pszOperation, const std::string &strPath, int nError)
{
    return std::string(pszOperation) + " \"" + strPath + "\": " + std::strerror(nError);
}

// Repeats a transfer until nCount bytes have moved or one moves nothing, going on after an
// interruption. transfer(nAt) moves bytes from nAt on. The bytes moved, or -1 with errno set.
template <typename Transfer> ssize_t TransferAll(std::size_t nCount, Transfer &&transfer)
{
    std::size_t nDone = 0;
    while (nDone < nCount) {
        const ssize_t nMoved = transfer(nDone);
        if (nMoved < 0 && errno == EINTR)
            continue;
        if (nMoved < 0)
            return -1;
        // A zero transfer ends the loop early: for a read this is the end of the file, and for a
        // write the caller turns the shortfall into EIO.
        if (nMoved == 0)
            break;
        nDone += static_cast<std::size_t>(nMoved);
    }
    return static_cast<ssize_t>(nDone);
}

// Each retry of pread or pwrite goes on at the start offset plus the bytes already moved; for
// example, offset 4096 after 1000 bytes gives 5096.
off_t OffsetAt(std::int64_t nOffset, std::size_t nAt)
{
    return static_cast<off_t>(nOffset + static_cast<std::int64_t>(nAt));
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
        // errno is copied at once, since building the message could change it.
        const int nError = errno;
        throw FileStreamError(Describe("Cannot open", strPath, nError), nError);
    }
}

// Adopts a descriptor that OpenDescriptor has already checked; only Open uses it.
FileStream::FileStream(std::string strPath, int nDescriptor)
    : m_strPath(std::move(strPath))
    , m_nDescriptor(nDescriptor)
{ }

// A descriptor already given up by Close is -1 and skipped; a failing close here is not reported.
FileStream::~FileStream()
{
    if (m_nDescriptor >= 0)
        ::close(m_nDescriptor);
}

std::unique_ptr<FileStream> FileStream::Open(const std::string &strPath, Mode mode, int *pnError)
{
    const int nDescriptor = OpenDescriptor(strPath, mode);
    // errno is read before anything else can change it; 0 reports success.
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
    const ssize_t nDone = TransferAll(
        nCount, [&](std::size_t nAt) { return ::read(m_nDescriptor, pBytes + nAt, nCount - nAt); });
    if (nDone < 0)
        Fail("Cannot read", errno);
    return static_cast<std::size_t>(nDone);
}

void FileStream::Write(const void *pBuffer, std::size_t nCount)
{
    const auto *pBytes = static_cast<const unsigned char *>(pBuffer);
    const ssize_t nDone = TransferAll(nCount,
        [&](std::size_t nAt) { return ::write(m_nDescriptor, pBytes + nAt, nCount - nAt); });
    if (nDone < 0)
        Fail("Cannot write", errno);
    // Reached when a write moved nothing before every byte was written.
    if (static_cast<std::size_t>(nDone) < nCount)
        Fail("Cannot write", EIO);
}

std::size_t FileStream::ReadAt(void *pBuffer, std::size_t nCount, std::int64_t nOffset)
{
    auto *pBytes = static_cast<unsigned char *>(pBuffer);
    const ssize_t nDone = TransferAll(nCount, [&](std::size_t nAt) {
        return ::pread(m_nDescriptor, pBytes + nAt, nCount - nAt, OffsetAt(nOffset, nAt));
    });
    if (nDone < 0)
        Fail("Cannot read", errno);
    return static_cast<std::size_t>(nDone);
}

void FileStream::WriteAt(const void *pBuffer, std::size_t nCount, std::int64_t nOffset)
{
    const auto *pBytes = static_cast<const unsigned char *>(pBuffer);
    const ssize_t nDone = TransferAll(nCount, [&](std::size_t nAt) {
        return ::pwrite(m_nDescriptor, pBytes + nAt, nCount - nAt, OffsetAt(nOffset, nAt));
    });
    if (nDone < 0)
        Fail("Cannot write", errno);
    if (static_cast<std::size_t>(nDone) < nCount)
        Fail("Cannot write", EIO);
}

std::size_t FileStream::CopyTo(
    FileStream &dst, std::int64_t nOffset, std::int64_t nDstOffset, std::size_t nCount)
{
    // Negative offsets copy nothing rather than failing.
    if (nOffset < 0 || nDstOffset < 0)
        return 0;
    auto nFrom = static_cast<off64_t>(nOffset);
    auto nTo = static_cast<off64_t>(nDstOffset);
    std::size_t nDone = 0;
    while (nDone < nCount) {
        // copy_file_range advances nFrom and nTo itself, so each pass goes on where the last one
        // stopped. A zero result (end of the source) or an error other than EINTR ends the loop
        // with the count so far.
        const ssize_t nCopied =
            ::copy_file_range(m_nDescriptor, &nFrom, dst.m_nDescriptor, &nTo, nCount - nDone, 0);
        if (nCopied < 0 && errno == EINTR)
            continue;
        if (nCopied <= 0)
            break;
        nDone += static_cast<std::size_t>(nCopied);
    }
    return nDone;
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
    // Moving by 0 from the current place returns the position without changing it.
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

void FileStream::SetPermissions(mode_t mode)
{
    if (::fchmod(m_nDescriptor, mode) != 0)
        Fail("Cannot change the permissions of", errno);
}

void FileStream::Close()
{
    if (m_nDescriptor < 0)
        Fail("Cannot close", EBADF);
    // The member is cleared before close, so the destructor never closes the descriptor again, and
    // a second Close fails with EBADF even when this close throws.
    const int nDescriptor = m_nDescriptor;
    m_nDescriptor = -1;
    // Linux releases the descriptor even when close reports EINTR: never close it twice.
    if (::close(nDescriptor) != 0 && errno != EINTR)
        Fail("Cannot close", errno);
}

std::FILE *FileStream::DuplicateFile(const char *pszMode) const
{
    if (m_nDescriptor < 0)
        return nullptr;
    // The duplicate keeps close-on-exec. fdopen takes it over, so it is closed here only when
    // fdopen fails; otherwise the caller's fclose closes it.
    const int nCopy = ::fcntl(m_nDescriptor, F_DUPFD_CLOEXEC, 0);
    if (nCopy < 0)
        return nullptr;
    std::FILE *pFile = ::fdopen(nCopy, pszMode);
    if (!pFile)
        ::close(nCopy);
    return pFile;
}

FileIdentity FileStream::Identity() const
{
    struct stat status
    { };
    if (::fstat(m_nDescriptor, &status) != 0)
        Fail("Cannot examine", errno);
    return FileIdentity { status.st_dev, status.st_ino };
}

// Every member error ends here: the message names the operation and this stream's path, and
// Error() keeps the errno.
void FileStream::Fail(const char *pszOperation, int nError) const
{
    throw FileStreamError(Describe(pszOperation, m_strPath, nError), nError);
}
