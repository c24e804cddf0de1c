#pragma once

#include "engine/base/FileStream.h"
#include "engine/tasks/TDestinationFile.h"
#include "engine/tasks/TTaskPercent.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// Encodes a track-format WAV file into an MP3 file at a constant bit rate, stereo or mono,
// 1,152 frames a call, and lets the encoder write its information tag into the first frame.
// Both keys are read when the task runs. Built on the user-interface thread, run once by the
// engine's worker; the unit counts may be read from any thread. A stop ends it before the next
// block. The result replaces the destination only when the whole export succeeded: after a
// failure or a stop the destination is as it was.
class TTaskExportMp3 : public TTaskPercent
{
public:
    // nBitRate in kbit/s.
    TTaskExportMp3(
        const std::string &srcKey, const std::string &dstKey, std::int32_t nBitRate, bool bStereo);
    ~TTaskExportMp3() override;

    void DoTask() override;

protected:
    // Move up to nByteCount bytes at nDataOffset + 4 × nFrame and return the bytes moved; a
    // failure throws. The encoded output goes to the destination file directly, never through
    // WriteFrames.
    virtual std::int32_t ReadFrames(FileStream &stream, std::int64_t nDataOffset,
        std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount);
    virtual std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset,
        std::int64_t nFrame, const std::uint8_t *pBuffer, std::int32_t nByteCount);

private:
    struct FileCloser
    {
        void operator()(std::FILE *pFile) const;
    };
    using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

    // The whole export; false after a failure.
    bool Export();
    // Opens the source and reads its header; false after a failure.
    bool OpenSource();
    // Encodes the whole source into the destination file and closes it; false after a failure.
    bool Encode(FilePtr pFile);

    const std::string m_strSrcKey;
    const std::string m_strDstKey;
    std::string m_strSrcPath;
    std::string m_strDstPath;
    const std::int32_t m_nBitRate;
    const bool m_bStereo;

    std::unique_ptr<FileStream> m_pSrc;
    std::int64_t m_nSrcSize = 0;
    std::int64_t m_nSrcDataOffset = 0;
    std::int64_t m_nSrcFrames = 0;
    std::uint32_t m_nSrcRate = 0;
    std::uint32_t m_nSrcChannels = 0;
    std::uint32_t m_nSrcBits = 0;
    std::unique_ptr<TDestinationFile> m_pDst;
};

using TTaskExportMp3Ptr = ZBaseObjectTypedPtr<TTaskExportMp3>;
