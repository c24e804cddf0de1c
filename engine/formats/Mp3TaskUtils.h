#pragma once

#include <cstdint>
#include <string>

// Small steps the MP3 import and export share.
namespace Mp3TaskUtils {

// The long form of a path (UtilFuncs::GetLongFileName). A name that is not valid UTF-8 is
// returned as it is: it would not survive the trip through text, and Linux has no other form.
[[nodiscard]] std::string LongFileName(const std::string &path);

// 100 × nPart ÷ nWhole, truncated, within 0 … 100; 0 when nWhole is not positive.
[[nodiscard]] std::int32_t Percent(std::int64_t nPart, std::int64_t nWhole);

} // namespace Mp3TaskUtils
