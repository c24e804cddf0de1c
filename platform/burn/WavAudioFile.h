#pragma once

#include "platform/burn/BurnJobTrack.h"

#include <cstdint>
#include <span>

// The audio of a burn's track file as a recorder writes it: the job track's bytes, in whole
// 4-byte frames, followed by silence to a whole block. Owns its descriptor. One thread at a
// time.
class WavAudioFile
{
public:
    WavAudioFile() = default;
    ~WavAudioFile();

    WavAudioFile(const WavAudioFile &) = delete;
    WavAudioFile &operator=(const WavAudioFile &) = delete;

    // 0 on success, else the errno of the failure (EINVAL: no regular file, or one that no
    // longer holds the audio the job track names).
    [[nodiscard]] int Open(const BurnJobTrack &track);

    [[nodiscard]] std::int64_t DataOffset() const { return m_nDataOffset; }
    [[nodiscard]] std::int64_t DataBytes() const { return m_nDataBytes; }
    [[nodiscard]] std::int64_t Blocks(std::int32_t nBlockSize) const
    {
        return (m_nDataBytes + nBlockSize - 1) / nBlockSize;
    }

    // Fills the buffer from nOffset in the audio; bytes past its end are silence. 0 or errno.
    [[nodiscard]] int ReadPadded(std::int64_t nOffset, std::span<std::uint8_t> buffer) const;

private:
    int m_fd = -1;
    std::int64_t m_nDataOffset = 0;
    std::int64_t m_nDataBytes = 0;
};
