/*
 * Small file steps for the import and export tasks. Path conversion goes through Qt, positional
 * reads and writes pass straight to FileStream, and CommitWav writes the final WAV header before
 * the destination commits.
 */
#include "engine/formats/FormatFiles.h"

#include "engine/base/UtilFuncsFolders.h"
#include "engine/wave/WaveFileUtils.h"

#include <QString>

#include <exception>

namespace FormatFiles {

std::string LongFileName(const std::string &path)
{
    const QString strPath = QString::fromStdString(path);
    // When a round trip through QString changes the bytes, the original path is returned as it
    // came, instead of a long form of a mangled name.
    if (strPath.toStdString() != path)
        return path;
    return UtilFuncs::GetLongFileName(strPath).toStdString();
}

std::int32_t ReadAt(
    FileStream &stream, std::int64_t nPosition, std::uint8_t *pBuffer, std::int32_t nCount)
{
    // The count read never exceeds nCount, which is an int32, so narrowing the result back loses
    // nothing.
    return static_cast<std::int32_t>(
        stream.ReadAt(pBuffer, static_cast<std::size_t>(nCount), nPosition));
}

std::int32_t WriteAt(
    FileStream &stream, std::int64_t nPosition, const std::uint8_t *pBuffer, std::int32_t nCount)
{
    stream.WriteAt(pBuffer, static_cast<std::size_t>(nCount), nPosition);
    // FileStream::WriteAt either writes every byte or throws, so nCount is the count written.
    return nCount;
}

bool CommitWav(TDestinationFile &destination, std::int64_t nFrames, std::int32_t nRate,
    std::int32_t nChannels, std::int32_t nBits)
{
    try {
        // The header is written only once the frame count is final. If it throws, false is
        // returned before Commit, so the file is not put in place.
        WaveFileUtils::WriteWavHeader(destination.Stream(), WaveFileUtils::GetWavHeaderSize(),
            nFrames, nRate, nChannels, nBits);
    } catch (const std::exception &) {
        return false;
    }
    return destination.Commit();
}

} // namespace FormatFiles
