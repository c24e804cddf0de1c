#include "engine/formats/FormatFiles.h"

#include <sys/stat.h>

namespace FormatFiles {

std::unique_ptr<FileStream> CreateDestination(
    const std::string &strPath, const FileIdentity &source)
{
    // Checked before the open as well, so that not even an open for writing touches the source.
    if (FileStream::IdentityOfPath(strPath) == source)
        return nullptr;
    try {
        std::unique_ptr<FileStream> pStream =
            FileStream::Open(strPath, FileStream::Mode::OpenOrCreate);
        // The name may have been replaced between the check and the open.
        if (!pStream || pStream->Identity() == source)
            return nullptr;
        pStream->SetSize(0);
        return pStream;
    } catch (const FileStreamError &) {
        return nullptr;
    }
}

std::optional<FileIdentity> IdentityOfDescriptor(int nDescriptor)
{
    struct stat status
    { };
    if (::fstat(nDescriptor, &status) != 0)
        return std::nullopt;
    return FileIdentity { status.st_dev, status.st_ino };
}

std::int32_t ReadAt(
    FileStream &stream, std::int64_t nPosition, std::uint8_t *pBuffer, std::int32_t nCount)
{
    stream.Seek(nPosition);
    return static_cast<std::int32_t>(stream.Read(pBuffer, static_cast<std::size_t>(nCount)));
}

std::int32_t WriteAt(
    FileStream &stream, std::int64_t nPosition, const std::uint8_t *pBuffer, std::int32_t nCount)
{
    stream.Seek(nPosition);
    stream.Write(pBuffer, static_cast<std::size_t>(nCount));
    return nCount;
}

} // namespace FormatFiles
