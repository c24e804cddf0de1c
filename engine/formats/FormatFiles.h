#pragma once

#include "engine/base/FileStream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Files of the import and export tasks.
namespace FormatFiles {

// Creates the destination, or empties an existing one, for reading and writing. Null when it
// cannot, and when the path names the source itself (however reached): without share modes
// that is the only thing that keeps a conversion from destroying its own input, so the file is
// left untouched.
[[nodiscard]] std::unique_ptr<FileStream> CreateDestination(
    const std::string &strPath, const FileIdentity &source);

// The identity of an open descriptor's file; none when it cannot be examined.
[[nodiscard]] std::optional<FileIdentity> IdentityOfDescriptor(int nDescriptor);

// Up to nCount bytes from nPosition on; fewer only where the file ends. A failure throws
// FileStreamError.
[[nodiscard]] std::int32_t ReadAt(
    FileStream &stream, std::int64_t nPosition, std::uint8_t *pBuffer, std::int32_t nCount);
// All nCount bytes at nPosition, or FileStreamError; returns nCount.
std::int32_t WriteAt(
    FileStream &stream, std::int64_t nPosition, const std::uint8_t *pBuffer, std::int32_t nCount);

} // namespace FormatFiles
