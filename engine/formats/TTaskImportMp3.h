#pragma once

#include "engine/base/FileStream.h"
#include "engine/tasks/TTask.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class TMp3Decoder;

// Decodes an MPEG audio Layer III file into a new track-format WAV file (44,100 Hz, 2 channels,
// 16 bits): finds the first frame behind an ID3v2 tag or an "AiD" header, drops the decoder's
// and the encoder's delay, turns mono into stereo and resamples to 44,100 Hz. Both keys are read
// when the task runs. Built on the user-interface thread, run once by the engine's worker; the
// unit counts may be read from any thread. Once started it runs to the end of the source.
class TTaskImportMp3 : public TTask
{
public:
    TTaskImportMp3(const std::string &srcKey, const std::string &dstKey);
    ~TTaskImportMp3() override;

    void Prepare() override;
    void DoTask() override;
    [[nodiscard]] std::int32_t GetTotal() const override;
    [[nodiscard]] std::int32_t GetDone() const override;
    [[nodiscard]] bool IsDone() const override;

protected:
    // Reads up to nCount bytes at the read position, which it advances by the bytes read;
    // returns them. A failure throws.
    virtual std::int32_t ReadFrames(FileStream &stream, std::uint8_t *pBuffer, std::int32_t nCount);
    // Writes nByteCount bytes at nDataOffset + 4 × nFrame; returns the bytes written. A failure
    // throws.
    virtual std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset,
        std::int64_t nFrame, const std::uint8_t *pBuffer, std::int32_t nByteCount);

private:
    // What the first frame told the probe.
    struct StreamFormat
    {
        std::int32_t m_nRate = 0;
        bool m_bStereo = false;
    };

    void Fail(const std::string &text);
    // The whole import; false after a failure.
    bool Import();
    bool OpenDestination();
    // Reads exactly nCount bytes or throws: the probe fails on anything less.
    void ReadExactly(std::uint8_t *pBuffer, std::int32_t nCount);
    // Finds the first frame and lets the decoder parse its header; false when there is none.
    bool Probe(TMp3Decoder &decoder, StreamFormat &format);
    // Decodes the rest of the stream into the destination; false after a failure.
    bool Decode(TMp3Decoder &decoder, const StreamFormat &format);
    void SetDone(std::int32_t nDone);

    std::string m_strStatus;
    const std::string m_strSrcKey;
    const std::string m_strDstKey;
    std::string m_strSrcPath;
    std::string m_strDstPath;
    std::atomic<std::int32_t> m_nTotal { 0 };
    std::atomic<std::int32_t> m_nDone { 0 };

    std::unique_ptr<FileStream> m_pSrc;
    std::int64_t m_nSrcSize = 0;
    std::int64_t m_nReadPosition = 0;

    std::unique_ptr<FileStream> m_pDst;
    std::int64_t m_nDstSize = 0;
    std::int64_t m_nDstDataOffset = 44;
    std::int64_t m_nFramesWritten = 0;
};

using TTaskImportMp3Ptr = ZBaseObjectTypedPtr<TTaskImportMp3>;
