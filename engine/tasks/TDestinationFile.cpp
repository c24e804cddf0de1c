#include "engine/tasks/TDestinationFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Room for the dot and the random suffix within the 255 bytes a name may have.
constexpr std::size_t s_nMaxBaseBytes = 200;
constexpr int s_nNameAttempts = 64;

void CountFlush()
{
    TWriteBehind::CountDiskFlush();
}

std::string FolderOf(const std::string &strPath)
{
    const std::string::size_type nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos)
        return ".";
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

std::string NameOf(const std::string &strPath)
{
    const std::string::size_type nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

// A hidden name beside the destination that no listing of sound files takes for one.
std::string TemporaryName(const std::string &strPath, std::mt19937 &random)
{
    static const char s_szLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string strSuffix(6, 'x');
    for (char &c : strSuffix)
        c = s_szLetters[random() % (sizeof s_szLetters - 1)];
    const std::string strFolder = FolderOf(strPath);
    return (strFolder == "/" ? "" : strFolder) + "/." + NameOf(strPath).substr(0, s_nMaxBaseBytes)
        + "." + strSuffix;
}

// The folder entry of a rename reaches the disk only with the folder itself.
void FlushFolder(const std::string &strFolder)
{
    const int nDescriptor = ::open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nDescriptor < 0)
        return;
    CountFlush();
    (void)::fsync(nDescriptor);
    ::close(nDescriptor);
}

// What stands where a rename is to put a new file: whether it may be replaced, and the
// permissions that the new file takes over from a file that stands there.
struct TReplaced
{
    bool bAllowed = false;
    bool bExists = false;
    mode_t mode = 0;
};

TReplaced Examine(const std::string &strTarget)
{
    struct stat existing
    { };
    if (::stat(strTarget.c_str(), &existing) != 0)
        return { true, false, 0 };
    // Renaming needs only the folder's permission: a file the user may not write is refused
    // as an open for writing would refuse it.
    const bool bAllowed = S_ISREG(existing.st_mode) && ::access(strTarget.c_str(), W_OK) == 0;
    return { bAllowed, true, existing.st_mode & 07777 };
}

// A replaced file keeps its permissions; a new one has the process's defaults.
void TakeOverPermissions(const TReplaced &replaced, const std::string &strNew)
{
    if (replaced.bExists)
        (void)::chmod(strNew.c_str(), replaced.mode);
}

} // namespace

std::string TDestinationFile::ReplacedPath(const std::string &strPath)
{
    struct stat status
    { };
    if (::lstat(strPath.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return strPath;
    char szResolved[PATH_MAX] = {};
    return ::realpath(strPath.c_str(), szResolved) ? std::string(szResolved) : strPath;
}

TDestinationFile::TDestinationFile(std::string strPath, std::string strTemporary,
    std::unique_ptr<FileStream> pStream, Kind kind, TWriteBehind::StopQuery isStopped)
    : m_strPath(std::move(strPath))
    , m_strTemporary(std::move(strTemporary))
    , m_pStream(std::move(pStream))
    , m_kind(kind)
    , m_isStopped(std::move(isStopped))
    // Without a flush behind, Commit flushes everything itself.
    , m_pWriteBehind(kind == Kind::User ? TWriteBehind::Start(*m_pStream) : nullptr)
{ }

TDestinationFile::~TDestinationFile()
{
    Discard();
}

bool TDestinationFile::IsStopped() const
{
    return m_isStopped && m_isStopped();
}

bool TDestinationFile::StopWriteBehind()
{
    const bool bFlushed = !m_pWriteBehind || m_pWriteBehind->Stop();
    m_pWriteBehind.reset();
    return bFlushed;
}

bool TDestinationFile::KeepPace()
{
    return m_pWriteBehind ? m_pWriteBehind->KeepPace(m_isStopped) : !IsStopped();
}

std::int64_t TDestinationFile::PieceBytes() const
{
    // Half of what may stay unflushed: one piece never doubles it.
    return m_pWriteBehind ? m_pWriteBehind->AheadBytes() / 2 : TWriteBehind::s_nMaxAheadBytes;
}

void TDestinationFile::Discard()
{
    StopWriteBehind();
    m_pStream.reset();
    if (m_kind == Kind::User && !m_bCommitted && !m_bDiscarded)
        ::unlink(m_strTemporary.c_str());
    m_bDiscarded = true;
}

bool TDestinationFile::IsSource(const std::string &strPath, const FileIdentity &source)
{
    return FileStream::IdentityOfPath(strPath) == source;
}

std::unique_ptr<FileStream> TDestinationFile::OpenInPlace(
    const std::string &strPath, FileStream::Mode mode, const FileIdentity &source)
{
    if (IsSource(strPath, source))
        return nullptr;
    std::unique_ptr<FileStream> pStream = FileStream::Open(strPath, mode);
    try {
        if (pStream && pStream->Identity() != source)
            return pStream;
    } catch (const FileStreamError &) { }
    return nullptr;
}

std::unique_ptr<TDestinationFile> TDestinationFile::CreateScratch(
    const std::string &strPath, const FileIdentity &source, TWriteBehind::StopQuery isStopped)
{
    std::unique_ptr<FileStream> pStream = OpenInPlace(strPath, FileStream::Mode::ReadWrite, source);
    if (!pStream)
        return nullptr;
    try {
        // Cutting a file that holds nothing would still have ext4 write it back on its close.
        if (pStream->Size() != 0)
            pStream->SetSize(0);
    } catch (const FileStreamError &) {
        return nullptr;
    }
    return std::unique_ptr<TDestinationFile>(new TDestinationFile(
        strPath, strPath, std::move(pStream), Kind::Scratch, std::move(isStopped)));
}

std::unique_ptr<TDestinationFile> TDestinationFile::Create(const std::string &strPath,
    const FileIdentity &source, Kind kind, TWriteBehind::StopQuery isStopped)
{
    if (strPath.empty() || IsSource(strPath, source))
        return nullptr;
    if (kind == Kind::Scratch)
        return CreateScratch(strPath, source, std::move(isStopped));
    const std::string strTarget = ReplacedPath(strPath);
    const TReplaced replaced = Examine(strTarget);
    if (!replaced.bAllowed)
        return nullptr;

    std::random_device device;
    std::mt19937 random(device());
    for (int nAttempt = 0; nAttempt < s_nNameAttempts; ++nAttempt) {
        std::string strTemporary = TemporaryName(strTarget, random);
        int nError = 0;
        std::unique_ptr<FileStream> pStream =
            FileStream::Open(strTemporary, FileStream::Mode::CreateNew, &nError);
        if (!pStream) {
            if (nError == EEXIST)
                continue;
            return nullptr;
        }
        TakeOverPermissions(replaced, strTemporary);
        return std::unique_ptr<TDestinationFile>(new TDestinationFile(strTarget,
            std::move(strTemporary), std::move(pStream), Kind::User, std::move(isStopped)));
    }
    return nullptr;
}

bool TDestinationFile::Commit()
{
    if (!m_pStream)
        return false;
    if (m_kind == Kind::Scratch) {
        try {
            m_pStream->Close();
        } catch (const FileStreamError &) {
            Discard();
            return false;
        }
        m_pStream.reset();
        m_bCommitted = true;
        return true;
    }
    // The write-out in pieces, each short enough for a Cancel to be heard; a flush behind that
    // failed lost data that the last flush may not hear of.
    if ((m_pWriteBehind && !m_pWriteBehind->Drain(m_isStopped)) || !StopWriteBehind()) {
        Discard();
        return false;
    }
    try {
        CountFlush();
        m_pStream->Flush();
        m_pStream->Close();
    } catch (const FileStreamError &) {
        Discard();
        return false;
    }
    m_pStream.reset();
    // Until the rename, a stop still leaves the destination as it was. Replacing is the point
    // here, unlike the rename task, which never replaces.
    if (IsStopped() || std::rename(m_strTemporary.c_str(), m_strPath.c_str()) != 0) {
        Discard();
        return false;
    }
    m_bCommitted = true;
    FlushFolder(FolderOf(m_strPath));
    return true;
}

bool TDestinationFile::Replace(const std::string &strComplete, const std::string &strPath,
    const TWriteBehind::StopQuery &isStopped)
{
    if (strComplete.empty() || strPath.empty())
        return false;
    const std::string strTarget = ReplacedPath(strPath);
    const TReplaced replaced = Examine(strTarget);
    if (!replaced.bAllowed)
        return false;
    TakeOverPermissions(replaced, strComplete);
    try {
        const std::unique_ptr<FileStream> pStream =
            FileStream::Open(strComplete, FileStream::Mode::ReadOnly);
        if (!pStream)
            return false;
        CountFlush();
        pStream->Flush();
        pStream->Close();
    } catch (const FileStreamError &) {
        return false;
    }
    if ((isStopped && isStopped()) || std::rename(strComplete.c_str(), strTarget.c_str()) != 0)
        return false;
    FlushFolder(FolderOf(strTarget));
    return true;
}

std::uint64_t TDestinationFile::DiskFlushCount()
{
    return TWriteBehind::DiskFlushCount();
}
