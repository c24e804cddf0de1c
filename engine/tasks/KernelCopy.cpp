/*
 * Sizes and performs the block-aligned in-kernel copy runs, and keeps a process-wide count of the
 * bytes moved by runs that completed in full.
 */
#include "engine/tasks/KernelCopy.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<std::uint64_t> s_nCopiedBytes { 0 };

} // namespace

namespace KernelCopy {

std::int64_t NextRunBytes(std::int64_t nDstOffset, std::int64_t nMaxBytes)
{
    // A nMaxBytes below one block still yields one block.
    const std::int64_t nBlocks =
        std::clamp<std::int64_t>(nMaxBytes / s_nBlockBytes, 1, s_nRunBlocks);
    // Subtracting the offset within a block makes the run end on a boundary: offset 40000 gives
    // 8388608 - 7232 = 8381376 bytes, ending at byte 8421376, block 257.
    return nBlocks * s_nBlockBytes - nDstOffset % s_nBlockBytes;
}

bool CopyRun(
    FileStream &src, std::int64_t nFrom, FileStream &dst, std::int64_t nTo, std::int64_t nBytes)
{
    if (src.CopyTo(dst, nFrom, nTo, static_cast<std::size_t>(nBytes))
        != static_cast<std::size_t>(nBytes))
        return false;
    // Counted only after a whole run, so a partial or failed run adds nothing.
    s_nCopiedBytes.fetch_add(static_cast<std::uint64_t>(nBytes), std::memory_order_relaxed);
    return true;
}

std::uint64_t CopiedBytes()
{
    return s_nCopiedBytes.load(std::memory_order_relaxed);
}

} // namespace KernelCopy
