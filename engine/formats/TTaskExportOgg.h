#pragma once

#include "engine/base/FileStream.h"
#include "engine/tasks/TDestinationFile.h"
#include "engine/tasks/TTaskPercent.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>

// Encodes a track-format WAV file into an Ogg Vorbis file in variable-bit-rate quality mode, at
// the source's rate, in stereo or mono. Both keys are read when the task runs; a stop ends the
// encoding before the next block. Built on the user-interface thread, run once on the engine's
// worker; the unit counts may be read from any thread. The result replaces the destination only
// when the whole export succeeded: after a failure or a stop the destination is as it was.
class TTaskExportOgg : public TTaskPercent
{
public:
    static constexpr std::int32_t s_nPcmBytes = 16384;

    // dQuality from 0.0 to 1.0.
    TTaskExportOgg(
        const std::string &srcKey, const std::string &dstKey, float dQuality, bool bStereo);
    ~TTaskExportOgg() override;

    void DoTask() override;

protected:
    // Track-format frames at nDataOffset + 4 x nFrame; each returns the bytes moved, a failure
    // throws. The export only reads: its pages go straight to the destination.
    virtual std::int32_t ReadFrames(FileStream &stream, std::int64_t nDataOffset,
        std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount);
    virtual std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset,
        std::int64_t nFrame, const std::uint8_t *pBuffer, std::int32_t nByteCount);

private:
    class Encoder;

    bool OpenSource();
    bool CreateDestination();
    // Encodes the whole source; false after a failure, whose status is set.
    bool Encode(Encoder &encoder);
    // Puts the blocks the encoder has ready into pages and writes them; throws FileStreamError.
    void WriteBlocks(Encoder &encoder);
    void WritePage(const void *pHeader, long nHeaderBytes, const void *pBody, long nBodyBytes);

    const std::string m_strSrcKey;
    const std::string m_strDstKey;
    std::string m_strSrcPath;
    std::string m_strDstPath;
    const float m_dQuality;
    const bool m_bStereo;

    std::unique_ptr<FileStream> m_pSrc;
    std::int64_t m_nSrcDataOffset = 0;
    std::int64_t m_nSrcFrames = 0;
    std::uint32_t m_nSrcRate = 0;
    std::uint32_t m_nSrcChannels = 0;
    std::uint32_t m_nSrcBits = 0;
    std::unique_ptr<TDestinationFile> m_pDst;

    // The stream's serial number comes from here rather than from the process-wide generator,
    // which a worker must not reseed under other threads.
    std::minstd_rand m_random;
};

using TTaskExportOggPtr = ZBaseObjectTypedPtr<TTaskExportOgg>;
