#pragma once

#include "engine/base/FileStream.h"

#include <cstdint>

// The copy of sound bytes from file to file inside the kernel that the plain frame copy and the
// import of a track-format file share. ext4 writes blocks that straddle 32 KiB boundaries of the
// file markedly slower, and every call costs its own time: the bytes move in runs of whole
// 32 KiB blocks, the first run ending on a boundary of the destination.
namespace KernelCopy {

inline constexpr std::int64_t s_nBlockBytes = 32768;
// 8 MiB: longer runs gain little more, shorter ones cost a tenth of the copy in calls.
inline constexpr std::int64_t s_nRunBlocks = 256;

// The bytes of the run that writes the destination from byte nDstOffset on, before the end of
// what is to be copied cuts it: s_nRunBlocks blocks, fewer where the destination takes no more
// than nMaxBytes at a time, one at least.
[[nodiscard]] std::int64_t NextRunBytes(
    std::int64_t nDstOffset, std::int64_t nMaxBytes = s_nRunBlocks * s_nBlockBytes);

// Moves nBytes from byte nFrom of src to byte nTo of dst, positions unchanged; true only when
// every byte moved. After false, any part of the range may hold new bytes: the caller moves the
// whole run again another way, which also tells a read failure from a write failure.
[[nodiscard]] bool CopyRun(
    FileStream &src, std::int64_t nFrom, FileStream &dst, std::int64_t nTo, std::int64_t nBytes);

// The bytes of the runs that this process has copied whole so far, from any thread: how tests
// see that a copy took the kernel's way and not a slower one.
[[nodiscard]] std::uint64_t CopiedBytes();

} // namespace KernelCopy
