#pragma once

#include "engine/base/FileStream.h"
#include "engine/tasks/TDestinationFile.h"
#include "engine/tasks/TTaskPercent.h"
#include "engine/wave/WaveFileUtilsResample.h"

#include <cstdint>
#include <memory>
#include <string>

// Decodes an Ogg Vorbis file of any rate, mono or stereo, into a new track-format WAV file.
// Both keys are read when the task runs; a stop ends the decoding before the next block.
// Streams of more than two channels are refused. The result replaces the destination only when
// the whole import succeeded: after a failure or a stop the destination is as it was. The
// editor's scratch file is written in place (TDestinationFile::Kind). Built on the user-interface
// thread, run once on the engine's worker; the unit counts may be read from any thread.
class TTaskImportOgg : public TTaskPercent
{
public:
    static constexpr std::int32_t s_nPcmBytes = 32768;
    static constexpr std::size_t s_nWriteBytes = 256 * 1024;

    // kind: whose file the destination is (TDestinationFile::Kind).
    TTaskImportOgg(const std::string &srcKey, const std::string &dstKey,
        TDestinationFile::Kind kind = TDestinationFile::Kind::User);
    ~TTaskImportOgg() override;

    void DoTask() override;

protected:
    // Track-format frames at nDataOffset + 4 x nFrame; each returns the bytes moved, a failure
    // throws. The import only writes.
    virtual std::int32_t ReadFrames(FileStream &stream, std::int64_t nDataOffset,
        std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount);
    virtual std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset,
        std::int64_t nFrame, const std::uint8_t *pBuffer, std::int32_t nByteCount);

private:
    // The whole import; false after a failure.
    bool Import();
    // Hands the decoded bytes to the destination, through the resampler when the rate is not
    // the track's. False after a failed write.
    // Writes the pending bytes behind the frames written; a failure throws.
    void WritePending();
    bool WriteDecoded(
        WaveFileUtils::resample_struct &resampler, const std::uint8_t *pBytes, std::int64_t nBytes);

    const std::string m_strSrcKey;
    const std::string m_strDstKey;
    const TDestinationFile::Kind m_kind;
    std::string m_strSrcPath;
    std::string m_strDstPath;
    std::int64_t m_nSrcFrames = 0;
    std::int32_t m_nRate = 0;
    std::int32_t m_nChannels = 0;
    std::unique_ptr<TDestinationFile> m_pDst;
    std::int64_t m_nFramesWritten = 0;
    // A decoded piece widened to two channels, kept from piece to piece.
    WaveFileUtils::t_vecSamples m_vWidened;
    // Track-format bytes not yet written, up to about s_nWriteBytes.
    WaveFileUtils::t_vecBytes m_vPending;
};

using TTaskImportOggPtr = ZBaseObjectTypedPtr<TTaskImportOgg>;
