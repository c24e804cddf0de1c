#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A WAV file of the track format (PCM, 44,100 Hz, 2 channels, 16 bits) open for reading frames.
// The frame count follows from the file's size, not from the data chunk's size field, as
// everywhere else in the program. ReadFrames may be called from any thread.
class AlsaPlayerWaveFile
{
public:
    static constexpr int64_t s_nFrameBytes = 4;

    AlsaPlayerWaveFile() = default;
    AlsaPlayerWaveFile(const AlsaPlayerWaveFile &) = delete;
    AlsaPlayerWaveFile &operator=(const AlsaPlayerWaveFile &) = delete;
    ~AlsaPlayerWaveFile();

    // 0, PlayerError::FileNotOpened or PlayerError::BadFileFormat.
    [[nodiscard]] uint32_t Open(const std::string &strPath);

    [[nodiscard]] int64_t FrameCount() const { return m_nFrames; }
    // Reads up to nFrames interleaved frames from frame nFrame into pDest (2 × nFrames
    // samples); returns the whole frames read, 0 at the end or on a read error.
    [[nodiscard]] int64_t ReadFrames(int64_t nFrame, int64_t nFrames, int16_t *pDest) const;

private:
    [[nodiscard]] bool ReadAt(int64_t nOffset, void *pDest, size_t nBytes) const;
    [[nodiscard]] size_t ReadUpTo(int64_t nOffset, void *pDest, size_t nBytes) const;

    int m_nFd = -1;
    int64_t m_nDataOffset = 0;
    int64_t m_nFrames = 0;
};
