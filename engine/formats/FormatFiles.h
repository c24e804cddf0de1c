#pragma once

#include "engine/base/FileStream.h"
#include "engine/tasks/TDestinationFile.h"

#include <cstdint>
#include <memory>
#include <string>

// Files of the import and export tasks.
namespace FormatFiles {

// The long form of a path (UtilFuncs::GetLongFileName). A name that is not valid UTF-8 is
// returned as it is: it would not survive the trip through text, and Linux has no other form.
[[nodiscard]] std::string LongFileName(const std::string &path);

// Up to nCount bytes from nPosition on; fewer only where the file ends. A failure throws
// FileStreamError. Both read and write at the position given, without a seek: the stream's
// own position is left where it was.
[[nodiscard]] std::int32_t ReadAt(
    FileStream &stream, std::int64_t nPosition, std::uint8_t *pBuffer, std::int32_t nCount);
// All nCount bytes at nPosition, or FileStreamError; returns nCount.
std::int32_t WriteAt(
    FileStream &stream, std::int64_t nPosition, const std::uint8_t *pBuffer, std::int32_t nCount);

// Rewrites the WAV header of a finished destination (data offset 44) for nFrames frames and
// puts the file in place. False when either fails; the destination is then as it was.
[[nodiscard]] bool CommitWav(TDestinationFile &destination, std::int64_t nFrames,
    std::int32_t nRate, std::int32_t nChannels, std::int32_t nBits);

} // namespace FormatFiles
