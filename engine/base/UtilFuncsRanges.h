#pragma once

#include <cstdint>

namespace UtilFuncs {

// Whether frame ranges a1..a2 and b1..b2 (first before last, both ends included) share a frame.
[[nodiscard]] bool RangesOverlap(
    std::int64_t a1, std::int64_t a2, std::int64_t b1, std::int64_t b2);

} // namespace UtilFuncs
