#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <sys/types.h>

// A failed open, read, write, seek, resize or flush. Error() is the errno value; what() names
// the operation and the path and carries the system's text for the errno.
class FileStreamError : public std::runtime_error
{
public:
    FileStreamError(const std::string &strWhat, int nError);

    [[nodiscard]] int Error() const { return m_nError; }

private:
    int m_nError = 0;
};

// Which file an open descriptor or a path refers to; equal identities are one file, whatever
// the names or links by which it was reached.
struct FileIdentity
{
    dev_t m_nDevice = 0;
    ino_t m_nInode = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// An unbuffered binary file on a POSIX descriptor (close-on-exec), with 64-bit offsets.
// Two ways to open: the constructor throws FileStreamError when the file cannot be opened;
// FileStream::Open returns null instead (and the errno through pnError). Only regular files
// open: a folder (EISDIR), a FIFO, a socket or a device (EINVAL) is refused without waiting
// for a writer or a reader, and before any mode empties it. Every other failure throws
// FileStreamError; in particular a write that cannot put every byte is never silent.
// One thread at a time; the descriptor is closed by Close or the destructor.
class FileStream
{
public:
    enum class Mode
    {
        ReadOnly, // an existing file, reading only
        ReadWrite, // an existing file, reading and writing; never created
        OpenOrCreate, // as ReadWrite, a missing file is created; the contents are kept
        Create, // created, or an existing file emptied; reading and writing
        CreateNew, // created; fails when the name exists, also as a link (no link is followed)
        OpenOrCreateNoFollow, // as OpenOrCreate, but a link in the last place is refused (ELOOP)
    };

    enum class Origin
    {
        Begin,
        Current,
        End,
    };

    FileStream(const std::string &strPath, Mode mode);
    ~FileStream();

    FileStream(const FileStream &) = delete;
    FileStream &operator=(const FileStream &) = delete;

    // Null when the file cannot be opened; *pnError (when given) receives the errno.
    [[nodiscard]] static std::unique_ptr<FileStream> Open(
        const std::string &strPath, Mode mode, int *pnError = nullptr);

    // The identity of what the path names (links followed, as an open does); none when the
    // path cannot be examined, e.g. it does not exist.
    [[nodiscard]] static std::optional<FileIdentity> IdentityOfPath(const std::string &strPath);

    // Reads until nCount bytes are in the buffer or the file ends; returns the bytes read.
    [[nodiscard]] std::size_t Read(void *pBuffer, std::size_t nCount);
    // Writes all nCount bytes or throws.
    void Write(const void *pBuffer, std::size_t nCount);

    // Read and Write at byte nOffset, in one call each, without moving the position.
    [[nodiscard]] std::size_t ReadAt(void *pBuffer, std::size_t nCount, std::int64_t nOffset);
    void WriteAt(const void *pBuffer, std::size_t nCount, std::int64_t nOffset);
    // Copies up to nCount bytes from byte nOffset of this file to byte nDstOffset of dst inside
    // the kernel, without moving either position. Returns the bytes copied; fewer when this
    // file ends first or the system cannot copy between the two, and never throws: whoever
    // needs a failure reported copies the rest with ReadAt and WriteAt.
    [[nodiscard]] std::size_t CopyTo(
        FileStream &dst, std::int64_t nOffset, std::int64_t nDstOffset, std::size_t nCount);

    // Returns the new position. A position before the start throws.
    std::int64_t Seek(std::int64_t nOffset, Origin origin = Origin::Begin);
    [[nodiscard]] std::int64_t Position() const;
    [[nodiscard]] std::int64_t Size() const;
    // Cuts or extends the file (zeros) to nSize bytes; the position is not moved.
    void SetSize(std::int64_t nSize);
    // Hands the written data to the storage device (fsync).
    void Flush();
    // Sets the file's permission bits (fchmod), never through a name.
    void SetPermissions(mode_t mode);
    // Closes the descriptor and throws when the system reports a failure (a delayed write
    // error on a network file system, say). Every later operation fails with EBADF.
    void Close();
    // A C stream on a duplicate of the descriptor, for libraries that take one; the caller
    // closes it. The two share the file position. Null when it cannot be made.
    [[nodiscard]] std::FILE *DuplicateFile(const char *pszMode) const;

    [[nodiscard]] FileIdentity Identity() const;
    [[nodiscard]] const std::string &Path() const { return m_strPath; }

private:
    FileStream(std::string strPath, int nDescriptor);

    [[noreturn]] void Fail(const char *pszOperation, int nError) const;

    std::string m_strPath;
    int m_nDescriptor = -1;
};
