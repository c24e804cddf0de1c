#pragma once

#include "engine/base/FileStream.h"
#include "engine/tasks/TDestinationFile.h"
#include "engine/tasks/TTaskPercent.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TMp3Decoder;

// Decodes an MPEG audio Layer III file into a new track-format WAV file (44,100 Hz, 2 channels,
// 16 bits): finds the first frame behind an ID3v2 tag or an "AiD" header, drops the decoder's
// and the encoder's delay, turns mono into stereo and resamples to 44,100 Hz. Both keys are read
// when the task runs. Built on the user-interface thread, run once by the engine's worker; the
// unit counts may be read from any thread. A stop ends the decoding before the next block. The
// result replaces the destination only when the whole import succeeded: after a failure or a
// stop the destination is as it was. A source in which no frame decodes is refused as one
// without a header.
class TTaskImportMp3 : public TTaskPercent
{
public:
    // kind: whose file the destination is (TDestinationFile::Kind).
    TTaskImportMp3(const std::string &srcKey, const std::string &dstKey,
        TDestinationFile::Kind kind = TDestinationFile::Kind::User);
    ~TTaskImportMp3() override;

    void DoTask() override;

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

    // The whole import; false after a failure.
    bool Import();
    bool OpenDestination();
    // Reads exactly nCount bytes or throws: the probe fails on anything less.
    void ReadExactly(std::uint8_t *pBuffer, std::int32_t nCount);
    // Moves the read position to just after the first accepted frame header at or behind it,
    // reading in blocks, and puts that header and the 4 bytes after it in window. Throws when
    // the source ends first.
    void FindFrameHeader(std::array<std::uint8_t, 8> &window);
    // Finds the first frame and lets the decoder parse its header; false when there is none.
    bool Probe(TMp3Decoder &decoder, StreamFormat &format);
    // Decodes the rest of the stream into the destination; false after a failure.
    bool Decode(TMp3Decoder &decoder, const StreamFormat &format);

    const std::string m_strSrcKey;
    const std::string m_strDstKey;
    const TDestinationFile::Kind m_kind;
    std::string m_strSrcPath;
    std::string m_strDstPath;

    std::unique_ptr<FileStream> m_pSrc;
    std::int64_t m_nSrcSize = 0;
    std::int64_t m_nReadPosition = 0;

    std::unique_ptr<TDestinationFile> m_pDst;
    std::int64_t m_nDstDataOffset = 44;
    std::int64_t m_nFramesWritten = 0;
};

using TTaskImportMp3Ptr = ZBaseObjectTypedPtr<TTaskImportMp3>;
