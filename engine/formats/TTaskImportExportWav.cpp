/*
 * Converts a PCM WAV source into a WAV destination of the rate, channels and bits given at
 * construction. DoTask runs OpenSource, which reads and checks the source header and probes the
 * resampler, and then CreateDestination, which writes a header with no data yet. Convert then
 * moves the audio, and Finish rewrites the header with m_nFramesProduced and commits. Within
 * Convert, CopyInKernel first copies a track-format source byte for byte when IsPlainTrackCopy
 * allows it. The block loop then carries on from where the copy stopped: read, widen to samples,
 * resample if the rates differ, narrow to the destination format, and write after the header.
 */
#include "engine/formats/TTaskImportExportWav.h"

#include "engine/base/ZLog.h"
#include "engine/formats/FormatFiles.h"
#include "engine/formats/WaveFileUtilsResampleBlocks.h"
#include "engine/tasks/KernelCopy.h"
#include "engine/wave/WaveFileUtils.h"
#include "engine/wave/WaveFileUtilsConvert.h"
#include "engine/wave/WaveFileUtilsResample.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <typeinfo>

namespace {

// The WAV format tag for integer PCM; a source with any other tag is refused.
constexpr std::uint32_t s_nPcmTag = 1;
// The track format is 44,100 Hz, stereo, 16 bits, which makes 4 bytes a frame.
constexpr std::int32_t s_nTrackRate = 44100;
constexpr std::int32_t s_nTrackChannels = 2;
constexpr std::int32_t s_nTrackBits = 16;
constexpr std::int64_t s_nTrackFrameBytes = 4;

const char *const s_pszOpenSource = "Error opening the source file";
const char *const s_pszInvalidFormat = "Invalid source file format";
const char *const s_pszNoDestination = "Error getting the destination file";
const char *const s_pszOpenDestination = "Error creating or opening the destination file";
const char *const s_pszReadData = "Error reading data from source";
const char *const s_pszResample = "Error resampling file";
const char *const s_pszWriteData = "Error writing data to destination";

} // namespace

// m_vBuffer is sized once to s_nBlockBytes, and Convert never asks for more than that in a single
// read.
TTaskImportExportWav::TTaskImportExportWav(const std::string &srcKey, const std::string &dstKey,
    std::int32_t nRate, std::int32_t nChannels, std::int32_t nBits, TDestinationFile::Kind kind)
    : m_strSrcKey(srcKey)
    , m_strDstKey(dstKey)
    , m_nRate(nRate)
    , m_nChannels(nChannels)
    , m_nBits(nBits)
    , m_kind(kind)
    , m_vBuffer(s_nBlockBytes)
{ }

TTaskImportExportWav::~TTaskImportExportWav() = default;

bool TTaskImportExportWav::OpenSource()
{
    // The path is used as the property gives it; a path that cannot be opened fails before any
    // header is read.
    m_strSrcPath = GetPropString(m_strSrcKey);
    m_pSrc = FileStream::Open(m_strSrcPath, FileStream::Mode::ReadOnly);
    if (!m_pSrc) {
        Fail(s_pszOpenSource);
        return false;
    }
    bool bRead = false;
    try {
        bRead = WaveFileUtils::ReadWavHeader(
            m_pSrc.get(), m_nSrcDataOffset, m_nSrcFrames, m_nSrcRate, m_nSrcChannels, m_nSrcBits);
    } catch (const std::exception &) {
        bRead = false;
    }
    // Samples of 24 or 32 bits, floats and more than two channels would be read as 8-bit or
    // mono bytes: noise reported as success. Only what the conversion can read is taken.
    if (bRead
        && (WaveFileUtils::ReadFormatTag(*m_pSrc) != s_nPcmTag
            || (m_nSrcBits != 8 && m_nSrcBits != 16)
            || (m_nSrcChannels != 1 && m_nSrcChannels != 2)))
        bRead = false;
    // A rate of 0, or one beyond 32 signed bits, has no conversion; the resampler would divide
    // by it or make frames without end.
    if (bRead
        && (m_nSrcRate == 0
            || m_nSrcRate > std::uint32_t(std::numeric_limits<std::int32_t>::max())))
        bRead = false;
    if (bRead) {
        // A resampler is set up on this pair of rates only to check it; a refusal marks the source
        // invalid before any destination exists.
        WaveFileUtils::resample_struct probe;
        bRead = probe.SetRates(static_cast<std::int32_t>(m_nSrcRate), m_nRate);
    }
    if (!bRead) {
        m_pSrc.reset();
        Fail(s_pszInvalidFormat);
    }
    return bRead;
}

bool TTaskImportExportWav::CreateDestination()
{
    m_strDstPath = GetPropString(m_strDstKey);
    if (m_strDstPath.empty()) {
        Fail(s_pszNoDestination);
        return false;
    }
    try {
        m_pDst = TDestinationFile::Create(
            m_strDstPath, m_pSrc->Identity(), m_kind, [this] { return IsStopped(); });
        if (m_pDst) {
            // The header is written with 0 as its count, and Finish writes the real count once it
            // is known. The catch below also covers a failure while writing this header.
            WaveFileUtils::WriteWavHeader(m_pDst->Stream(), WaveFileUtils::GetWavHeaderSize(), 0,
                m_nRate, m_nChannels, m_nBits);
            return true;
        }
    } catch (const std::exception &) {
        m_pDst.reset();
    }
    Fail(s_pszOpenDestination);
    return false;
}

void TTaskImportExportWav::DoTask()
{
    ZLog(0, "TTaskImportExportWav::DoTask", "Task %d", GetId());
    ResetRun();
    m_nFramesRead = 0;
    m_nFramesProduced = 0;
    if (OpenSource() && CreateDestination()) {
        // A first progress report goes out before any audio is moved.
        PostProgress();
        // A stop ends the run as a failure does: nothing is put in place.
        if (Convert() && !IsStopped() && Finish())
            PostFinished();
    }
    // Both files are closed whether or not the run succeeded.
    m_pSrc.reset();
    m_pDst.reset();
}

bool TTaskImportExportWav::Convert()
{
    const bool bSrc16 = m_nSrcBits == 16;
    const bool bSrcStereo = m_nSrcChannels == 2;
    // Bytes a frame follow from bits and channels: 8-bit mono is 1, 16-bit mono or 8-bit stereo is
    // 2, and 16-bit stereo is 4.
    const std::int64_t nSrcFrameBytes = (bSrc16 ? 2 : 1) * (bSrcStereo ? 2 : 1);
    const bool bDst16 = m_nBits == 16;
    const bool bDstStereo = m_nChannels == 2;
    const std::int64_t nDstFrameBytes = (bDst16 ? 2 : 1) * (bDstStereo ? 2 : 1);
    const bool bSameRate = m_nSrcRate == static_cast<std::uint32_t>(m_nRate);

    // OpenSource already accepted these rates, so the result of SetRates is not checked again. For
    // example, if MaxResampleInput gave 1000 frames for a 16-bit stereo source, blocks would
    // shrink to min(32768, 4000) = 4000 bytes.
    WaveFileUtils::resample_struct resampler;
    (void)resampler.SetRates(static_cast<std::int32_t>(m_nSrcRate), m_nRate);
    // Fewer source frames a block when the rate rises so far that a block's output would
    // otherwise outgrow memory.
    const std::int64_t nBlockBytes = bSameRate
        ? s_nBlockBytes
        : std::min<std::int64_t>(s_nBlockBytes,
            std::int64_t(WaveFileUtils::MaxResampleInput(resampler)) * nSrcFrameBytes);

    // nBytesRead is a byte position in the source data and nBytesWritten one after the destination
    // header; the kernel copy advances the first.
    std::int64_t nBytesRead = 0;
    if (IsPlainTrackCopy())
        CopyInKernel(nBytesRead);
    // The kernel copy writes exactly the bytes it read, so the output resumes at the same
    // position.
    std::int64_t nBytesWritten = nBytesRead;
    WaveFileUtils::t_vecSamples widened;
    WaveFileUtils::t_vecSamples resampled;
    WaveFileUtils::t_vecBytes bytes;
    while (!HasFailed() && !IsStopped()) {
        // Remaining source bytes, capped at one block: 10 frames left of 16-bit stereo ask for 40
        // bytes. With nothing left the count is 0, and the loop ends once a read moves nothing.
        const auto nCount = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            (m_nSrcFrames - m_nFramesRead) * nSrcFrameBytes, 0, nBlockBytes));
        std::int32_t nRead = 0;
        try {
            // nBytesRead is passed as a byte position after the data offset, not as a frame index.
            nRead = ReadFrames(*m_pSrc, m_nSrcDataOffset, nBytesRead, m_vBuffer.data(), nCount);
        } catch (const std::exception &) {
            Fail(s_pszReadData);
            return false;
        }
        if (nRead <= 0)
            break;

        widened.resize(static_cast<std::size_t>(nRead / nSrcFrameBytes));
        WaveFileUtils::BytesToSamples(
            m_vBuffer.data(), widened.size(), bSrc16, bSrcStereo, widened.data());
        const WaveFileUtils::t_vecSamples *pOutput = &widened;
        if (!bSameRate) {
            // Resample appends to its output, so the previous block's frames are cleared first.
            resampled.clear();
            try {
                WaveFileUtils::Resample(resampler, widened.data(), widened.size(), resampled);
            } catch (const std::exception &) {
                // After a resampling failure the write below is skipped, and the loop ends through
                // HasFailed.
                Fail(s_pszResample);
            }
            pOutput = &resampled;
        }
        bytes.resize(pOutput->size() * static_cast<std::size_t>(nDstFrameBytes));
        WaveFileUtils::SamplesToBytes(
            pOutput->data(), pOutput->size(), bDst16, bDstStereo, bytes.data());

        std::int32_t nWritten = 0;
        if (!bytes.empty() && !HasFailed()) {
            const auto nSize = static_cast<std::int32_t>(bytes.size());
            try {
                // Blocks are written one after another, after the header, at byte position
                // nBytesWritten.
                nWritten = WriteFrames(m_pDst->Stream(), WaveFileUtils::GetWavHeaderSize(),
                    nBytesWritten, bytes.data(), nSize);
            } catch (const std::exception &) {
                nWritten = 0;
            }
            // A write that takes fewer bytes than it was given has failed as surely as one that
            // throws.
            if (nWritten != nSize)
                Fail(s_pszWriteData);
        }
        nBytesRead += nRead;
        // Only bytes actually written advance the position; a failed write adds its short count or
        // nothing.
        nBytesWritten += std::max(nWritten, 0);
        m_nFramesRead += nRead / nSrcFrameBytes;
        // The produced count follows from the bytes written: 8000 bytes of 16-bit mono are 4000
        // frames, and Finish puts this count in the header.
        m_nFramesProduced = nBytesWritten / nDstFrameBytes;
        SetDone(m_nFramesRead, m_nSrcFrames);
        PostProgress();
        // A stop during the wait for the disk ends the loop through its condition.
        if (!HasFailed())
            (void)m_pDst->KeepPace();
    }
    return !HasFailed();
}

bool TTaskImportExportWav::IsPlainTrackCopy() const
{
    // Widening and narrowing the track format give back the bytes they were given.
    const bool bTrackTarget =
        m_nRate == s_nTrackRate && m_nChannels == s_nTrackChannels && m_nBits == s_nTrackBits;
    // The kernel copy bypasses ReadFrames and WriteFrames, so it is used only for this exact
    // class, never for a subclass. It also requires that source and target are both 44,100 Hz,
    // 16-bit stereo.
    return bTrackTarget && typeid(*this) == typeid(TTaskImportExportWav)
        && m_nSrcRate == std::uint32_t(s_nTrackRate)
        && m_nSrcChannels == std::uint32_t(s_nTrackChannels)
        && m_nSrcBits == std::uint32_t(s_nTrackBits);
}

void TTaskImportExportWav::CopyInKernel(std::int64_t &nBytesDone)
{
    // The header's data size, not the file's, says how many bytes are sound.
    const std::int64_t nBytes = m_nSrcFrames * s_nTrackFrameBytes;
    // A stop ends the copy before the next run starts.
    while (!IsStopped() && nBytesDone < nBytes) {
        // The destination offset mirrors the source one: header size plus the bytes already
        // copied.
        const std::int64_t nTo = WaveFileUtils::GetWavHeaderSize() + nBytesDone;
        // NextRunBytes picks a run length for the destination position and piece size, and the min
        // keeps the run inside the sound bytes.
        const std::int64_t nRun =
            std::min(nBytes - nBytesDone, KernelCopy::NextRunBytes(nTo, m_pDst->PieceBytes()));
        // A failed run leaves nBytesDone at the end of the last run that succeeded.
        if (!KernelCopy::CopyRun(
                *m_pSrc, m_nSrcDataOffset + nBytesDone, m_pDst->Stream(), nTo, nRun))
            return;
        nBytesDone += nRun;
        // The two counters move together, since the copy produces one frame for each frame it
        // reads.
        m_nFramesRead = nBytesDone / s_nTrackFrameBytes;
        m_nFramesProduced = m_nFramesRead;
        SetDone(m_nFramesRead, m_nSrcFrames);
        PostProgress();
        // When KeepPace gives false the copy returns, and the block loop's condition decides
        // whether to go on.
        if (!m_pDst->KeepPace())
            return;
    }
}

bool TTaskImportExportWav::Finish()
{
    // CommitWav receives the frames actually written and the target format for the final header.
    if (!FormatFiles::CommitWav(*m_pDst, m_nFramesProduced, m_nRate, m_nChannels, m_nBits)) {
        // A stop before the rename is no failure: it ends without a text.
        if (!IsStopped())
            Fail(s_pszWriteData);
        return false;
    }
    // Complete follows only a successful commit.
    Complete();
    return true;
}

std::int32_t TTaskImportExportWav::ReadFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nBytePosition, std::uint8_t *pBuffer, std::int32_t nCount)
{
    // The position here is in bytes: an nBytePosition of 32768 reads at nDataOffset + 32768.
    return FormatFiles::ReadAt(stream, nDataOffset + nBytePosition, pBuffer, nCount);
}

std::int32_t TTaskImportExportWav::WriteFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nBytePosition, const std::uint8_t *pBuffer, std::int32_t nCount)
{
    return FormatFiles::WriteAt(stream, nDataOffset + nBytePosition, pBuffer, nCount);
}
