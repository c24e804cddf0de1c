#include "TMp3Decoder.h"

#include "engine/formats/TLameLibraryLock.h"

#include <algorithm>
#include <cstdarg>

#include <lame/lame.h>

namespace {

// The decoder's notes on resynchronising go to stderr by default; the program reports outcomes
// through the task's status instead.
void Silent(const char * /*pszFormat*/, va_list /*args*/) { }

void PutSample(std::uint8_t *pBytes, std::int16_t nSample)
{
    const auto nValue = static_cast<std::uint16_t>(nSample);
    pBytes[0] = static_cast<std::uint8_t>(nValue);
    pBytes[1] = static_cast<std::uint8_t>(nValue >> 8);
}

} // namespace

void TMp3Decoder::HipCloser::operator()(hip_global_struct *pHip) const
{
    TLameLibraryLock lock;
    hip_decode_exit(pHip);
}

std::unique_ptr<TMp3Decoder> TMp3Decoder::Create()
{
    TLameLibraryLock lock;
    hip_t pHip = hip_decode_init();
    if (!pHip)
        return nullptr;
    hip_set_errorf(pHip, &Silent);
    hip_set_debugf(pHip, &Silent);
    hip_set_msgf(pHip, &Silent);
    return std::unique_ptr<TMp3Decoder>(new TMp3Decoder(pHip));
}

TMp3Decoder::TMp3Decoder(hip_global_struct *pHip)
    : m_pHip(pHip)
{ }

TMp3Decoder::~TMp3Decoder() = default;

int TMp3Decoder::Decode(
    const std::uint8_t *pInput, std::size_t nInput, std::uint8_t *pOutput, int &nBytesDone)
{
    nBytesDone = 0;
    mp3data_struct header {};
    int nSamples = 0;
    {
        TLameLibraryLock lock;
        // The decoder copies the input and never writes to it.
        nSamples = hip_decode1_headersB(m_pHip.get(), const_cast<std::uint8_t *>(pInput),
            pInput ? nInput : 0, m_vLeft.data(), m_vRight.data(), &header, &m_nEncoderDelay,
            &m_nEncoderPadding);
    }
    m_bHeaderParsed = header.header_parsed != 0;
    if (m_bHeaderParsed) {
        m_nChannels = header.stereo;
        m_nSampleRate = header.samplerate;
        m_nSamplesPerFrame = header.framesize;
    }
    if (nSamples < 0)
        return s_nError;
    if (nSamples == 0)
        return s_nNeedMore;

    // The frame's own channel count: the library fills the right channel only for two.
    const bool bStereo = m_nChannels == 2;
    const std::size_t nChannels = bStereo ? 2 : 1;
    const std::size_t nCount =
        std::min(static_cast<std::size_t>(nSamples), s_nMaxSamples / nChannels);
    std::uint8_t *pByte = pOutput;
    for (std::size_t i = 0; i < nCount; ++i) {
        PutSample(pByte, m_vLeft[i]);
        pByte += 2;
        if (bStereo) {
            PutSample(pByte, m_vRight[i]);
            pByte += 2;
        }
    }
    nBytesDone = static_cast<int>(pByte - pOutput);
    return s_nFrame;
}
