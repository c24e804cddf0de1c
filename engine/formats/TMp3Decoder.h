#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

struct hip_global_struct;

// One MP3 stream through LAME's decoder, a frame at a time: each Decode hands the decoder more
// input (or none) and takes back at most one decoded frame as 16-bit interleaved PCM, left
// channel first. The parsed header is kept from the last call that reported one. One thread at
// a time; every library call holds TLameLibraryLock.
class TMp3Decoder
{
public:
    static constexpr int s_nOutputBytes = 8192;

    // The results of Decode.
    static constexpr int s_nFrame = 0;
    static constexpr int s_nNeedMore = 1;
    static constexpr int s_nError = -1;

    // Null when the library cannot make a decoder.
    [[nodiscard]] static std::unique_ptr<TMp3Decoder> Create();
    ~TMp3Decoder();

    TMp3Decoder(const TMp3Decoder &) = delete;
    TMp3Decoder &operator=(const TMp3Decoder &) = delete;

    // Adds nInput bytes to what the decoder holds and decodes the next frame into pOutput
    // (s_nOutputBytes long). s_nFrame: nBytesDone bytes of PCM were produced; s_nNeedMore: the
    // frame is not complete yet (also when the decoder consumed a frame that made no sound, or
    // only the rest of a frame that an earlier call decoded: whole frames may still be held);
    // s_nError: the stream cannot be decoded. The decoder copies the input.
    [[nodiscard]] int Decode(
        const std::uint8_t *pInput, std::size_t nInput, std::uint8_t *pOutput, int &nBytesDone);

    // Whether the last call found a parsed frame header.
    [[nodiscard]] bool HeaderParsed() const { return m_bHeaderParsed; }
    // Of the last header parsed; 0 before any.
    [[nodiscard]] int Channels() const { return m_nChannels; }
    [[nodiscard]] int SampleRate() const { return m_nSampleRate; }
    [[nodiscard]] int SamplesPerFrame() const { return m_nSamplesPerFrame; }
    // The encoder delay of the stream's information tag; -1 when it has none.
    [[nodiscard]] int EncoderDelay() const { return m_nEncoderDelay; }

private:
    struct HipCloser
    {
        void operator()(hip_global_struct *pHip) const;
    };
    static constexpr std::size_t s_nMaxSamples = s_nOutputBytes / sizeof(std::int16_t);

    explicit TMp3Decoder(hip_global_struct *pHip);

    std::unique_ptr<hip_global_struct, HipCloser> m_pHip;
    bool m_bHeaderParsed = false;
    int m_nChannels = 0;
    int m_nSampleRate = 0;
    int m_nSamplesPerFrame = 0;
    int m_nEncoderDelay = -1;
    int m_nEncoderPadding = -1;
    std::array<std::int16_t, s_nMaxSamples> m_vLeft {};
    std::array<std::int16_t, s_nMaxSamples> m_vRight {};
};
