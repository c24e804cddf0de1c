/*
 * Tests whether two inclusive frame ranges share a frame.
 */
#include "UtilFuncsRanges.h"

namespace UtilFuncs {

bool RangesOverlap(std::int64_t a1, std::int64_t a2, std::int64_t b1, std::int64_t b2)
{
    return (a1 >= b1 || a2 >= b1) && (a1 <= b2 || a2 <= b2);
}

} // namespace UtilFuncs
