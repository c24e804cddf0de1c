#pragma once

#include "engine/base/FileStream.h"
#include "engine/tasks/TDestinationFile.h"
#include "engine/tasks/TTaskPercent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Converts a PCM WAV file of any rate, 8 or 16 bits, mono or stereo, into a new WAV file of the
// rate, channels and bits given: imports pass the track format, exports the dialog's choice.
// Only PCM of 8 or 16 bits, mono or stereo, is converted; other sources are refused as an
// invalid format. A track-format source into the track format is a copy of its audio bytes under
// a new header, which the kernel makes in runs, as the plain frame copy does. The result is
// written beside the destination and replaces it only when the whole conversion succeeded:
// after a failure or a stop the destination is as it was. The editor's scratch file is the
// exception (TDestinationFile::Kind): written in place, unflushed.
// Both keys are read when the task runs. Built on the user-interface thread, run once on the
// engine's worker; the unit counts may be read from any thread.
class TTaskImportExportWav : public TTaskPercent
{
public:
    static constexpr std::int32_t s_nBlockBytes = 32768;

    TTaskImportExportWav(const std::string &srcKey, const std::string &dstKey, std::int32_t nRate,
        std::int32_t nChannels, std::int32_t nBits,
        TDestinationFile::Kind kind = TDestinationFile::Kind::User);
    ~TTaskImportExportWav() override;

    void DoTask() override;

protected:
    // Both address the data by byte position after nDataOffset and return the bytes moved; a
    // failure throws. A subclass that overrides either has every block go through both.
    virtual std::int32_t ReadFrames(FileStream &stream, std::int64_t nDataOffset,
        std::int64_t nBytePosition, std::uint8_t *pBuffer, std::int32_t nCount);
    virtual std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset,
        std::int64_t nBytePosition, const std::uint8_t *pBuffer, std::int32_t nCount);

private:
    bool OpenSource();
    bool CreateDestination();
    // The block loop; false after a failure (its status is set).
    bool Convert();
    [[nodiscard]] bool IsPlainTrackCopy() const;
    // Moves the audio bytes in runs from nBytesDone on while the kernel can; the block loop
    // goes on from where it stopped.
    void CopyInKernel(std::int64_t &nBytesDone);
    // Rewrites the header and puts the result in place; false after a failure.
    bool Finish();

    const std::string m_strSrcKey;
    const std::string m_strDstKey;
    std::string m_strSrcPath;
    std::string m_strDstPath;
    const std::int32_t m_nRate;
    const std::int32_t m_nChannels;
    const std::int32_t m_nBits;
    const TDestinationFile::Kind m_kind;

    std::unique_ptr<FileStream> m_pSrc;
    std::int64_t m_nSrcDataOffset = 0;
    std::int64_t m_nSrcFrames = 0;
    std::uint32_t m_nSrcRate = 0;
    std::uint32_t m_nSrcChannels = 0;
    std::uint32_t m_nSrcBits = 0;

    std::unique_ptr<TDestinationFile> m_pDst;

    std::int64_t m_nFramesRead = 0;
    std::int64_t m_nFramesProduced = 0;
    std::vector<std::uint8_t> m_vBuffer;
};

using TTaskImportExportWavPtr = ZBaseObjectTypedPtr<TTaskImportExportWav>;
