#pragma once

#include "platform/burn/DiscMasterResults.h"

#include <cstdint>
#include <span>

// One audio track staged for recording: a private temporary file (created with the "fvw_"
// prefix in the temporary folder and unlinked at once, so no other process can open it) that
// takes the track's bytes as they are added and is padded with silence to the track's declared
// number of blocks when it is closed. Owned by one thread at a time.
class StagedAudioTrack
{
public:
    // Check Error() afterwards: the staging file may not be creatable.
    StagedAudioTrack(std::int32_t nBlocks, std::int32_t nBlockSize);
    ~StagedAudioTrack();

    StagedAudioTrack(const StagedAudioTrack &) = delete;
    StagedAudioTrack &operator=(const StagedAudioTrack &) = delete;

    // The first failure met, or Ok.
    [[nodiscard]] DiscResult Error() const { return m_nError; }

    // Appends the bytes after those already added; more bytes than the declared blocks hold
    // are refused and leave the track unchanged.
    [[nodiscard]] DiscResult Append(std::span<const std::uint8_t> data);
    // Pads the rest of the declared blocks with silence.
    [[nodiscard]] DiscResult Close();

    [[nodiscard]] std::int32_t Blocks() const { return m_nBlocks; }
    [[nodiscard]] std::int32_t BlockSize() const { return m_nBlockSize; }
    [[nodiscard]] std::int64_t Size() const { return std::int64_t { m_nBlocks } * m_nBlockSize; }
    [[nodiscard]] std::int64_t BytesAdded() const { return m_nBytesAdded; }

    // Reads bytes of the staged track; fails past the end of what is staged.
    [[nodiscard]] DiscResult ReadAt(std::int64_t nOffset, std::span<std::uint8_t> buffer) const;
    // A new descriptor for the staging file, positioned at its start, that the caller owns;
    // -1 on failure.
    [[nodiscard]] int OpenReader() const;

private:
    DiscResult Fail(int nErrno);

    int m_fd = -1;
    std::int32_t m_nBlocks;
    std::int32_t m_nBlockSize;
    std::int64_t m_nBytesAdded = 0;
    DiscResult m_nError = DiscMasterResult::Ok;
};
