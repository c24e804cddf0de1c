#pragma once

#include <cstdint>
#include <exception>
#include <vector>

class FileStream;

// The RIFF WAVE header of every sound file, and the sample types the sound code shares.
namespace WaveFileUtils {

// One frame of the track format, in the order the file stores it.
struct Sample
{
    std::int16_t m_nLeft = 0;
    std::int16_t m_nRight = 0;

    friend bool operator==(const Sample &, const Sample &) = default;
};
static_assert(sizeof(Sample) == 4);

using t_vecBytes = std::vector<std::uint8_t>;
using t_vecSamples = std::vector<Sample>;
using t_vecFloat = std::vector<float>;

// There is no stream to work on.
class FileOperation : public std::exception
{
public:
    [[nodiscard]] const char *what() const noexcept override;
};

// The bytes are not a WAV header this layer accepts.
class BadFileFormat : public std::exception
{
public:
    [[nodiscard]] const char *what() const noexcept override;
};

// The data offset of every file the program writes.
[[nodiscard]] std::int64_t GetWavHeaderSize();

// Writes the canonical PCM header (the data chunk's id and size end at nDataOffset) and leaves
// the stream at nDataOffset. Sizes are stored modulo 2^32. A failed write throws
// FileStreamError.
void WriteWavHeader(FileStream &stream, std::int64_t nDataOffset, std::int64_t nFrames,
    std::int32_t nRate, std::int32_t nChannels, std::int32_t nBits);

// False when the stream holds fewer than 44 bytes. Throws FileOperation for a null stream and
// BadFileFormat for a header it does not accept (also one whose frames have no size). The frame
// count comes from the data chunk's size field when that is plausible, so that trailing chunks
// and a pad byte are no frames; from the stream's size when the field says 0, more than the
// file holds, or wrapped at 4 GiB (a recording whose header was never finished reads in full).
// The stream is left after the bytes read. nDataOffset, nFrames and nRate are 0 unless a header
// was read; nChannels and nBits are written only then.
[[nodiscard]] bool ReadWavHeader(FileStream *pStream, std::int64_t &nDataOffset,
    std::int64_t &nFrames, std::uint32_t &nRate, std::uint32_t &nChannels, std::uint32_t &nBits);

// The sample format a header's format chunk names: its format tag (1 for PCM, 3 for float),
// or for the extensible layout the tag its sub-format carries. 0 when the stream is shorter
// than a header or the extensible chunk is too short to name one. Never throws for a read.
[[nodiscard]] std::uint32_t ReadFormatTag(FileStream &stream);

} // namespace WaveFileUtils
