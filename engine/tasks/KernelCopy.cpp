#include "engine/tasks/KernelCopy.h"

namespace KernelCopy {

std::int64_t NextRunBytes(std::int64_t nDstOffset)
{
    return s_nRunBlocks * s_nBlockBytes - nDstOffset % s_nBlockBytes;
}

bool CopyRun(
    FileStream &src, std::int64_t nFrom, FileStream &dst, std::int64_t nTo, std::int64_t nBytes)
{
    return src.CopyTo(dst, nFrom, nTo, static_cast<std::size_t>(nBytes))
        == static_cast<std::size_t>(nBytes);
}

} // namespace KernelCopy
