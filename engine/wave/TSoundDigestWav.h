#pragma once

#include "engine/base/FileStream.h"
#include "engine/base/ZBaseObjectTypedPtr.h"
#include "engine/wave/TSoundDigest.h"

#include <cstdint>
#include <memory>

// The digest's reader of WAV files, also the burner's random-access frame reader. Every file is
// read as the track format, 4 bytes a frame, whatever its header says. One thread at a time.
class TSoundDigestWav : public TSoundDigest
{
public:
    TSoundDigestWav();
    ~TSoundDigestWav() override;

    // False without a file name. Throws FileStreamError when the file cannot be opened, and what
    // WaveFileUtils::ReadWavHeader throws for a malformed header; a file shorter than a header
    // opens with 0 frames.
    bool Open() override;
    // Closes the file; the cache stays.
    void Close() override;
    std::uint32_t GetSample(std::int64_t nFrame) override;

private:
    std::unique_ptr<FileStream> m_pStream;
    std::int64_t m_nDataOffset = 0;
    std::int64_t m_nFileSize = 0;
    std::uint32_t m_nRate = 0;
    std::uint32_t m_nChannels = 0;
    std::uint32_t m_nBits = 0;
};

using TSoundDigestWavPtr = ZBaseObjectTypedPtr<TSoundDigestWav>;
