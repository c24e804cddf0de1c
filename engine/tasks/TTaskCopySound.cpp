#include "engine/tasks/TTaskCopySound.h"

#include "engine/base/ZLog.h"
#include "engine/tasks/KernelCopy.h"
#include "engine/tasks/TDestinationFile.h"
#include "engine/wave/WaveFileUtils.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

namespace {

constexpr std::int64_t s_nFrameBytes = 4;
constexpr std::int64_t s_nBlockFrames = TTaskCopySound::s_nBlockBytes / s_nFrameBytes;
constexpr std::int64_t s_nTrackHeaderSize = 44;
constexpr std::int32_t s_nTrackRate = 44100;
constexpr std::int32_t s_nTrackChannels = 2;
constexpr std::int32_t s_nTrackBits = 16;

const char *const s_pszErrorReadingSource = "Error reading source file";
const char *const s_pszInvalidFormat = "Invalid source file format";
const char *const s_pszNoDestination = "Error getting the destination file";
const char *const s_pszOpenDestination = "Error creating or opening the destination file";
const char *const s_pszReadData = "Error reading data from source";
const char *const s_pszWriteData = "Error writing data to destination";

} // namespace

TTaskCopySound::TTaskCopySound(const std::string &srcKey, std::int64_t nFirst, std::int64_t nLast,
    const std::string &dstKey, bool bAppend)
    : m_strSrcKey(srcKey)
    , m_strDstKey(dstKey)
    , m_nFirst(nFirst)
    , m_nLast(nLast)
    , m_bAppend(bAppend)
    , m_vBuffer(s_nBlockBytes)
{ }

TTaskCopySound::~TTaskCopySound() = default;

std::unique_ptr<FileStream> TTaskCopySound::OpenStream(
    const std::string &path, FileStream::Mode mode, std::int64_t &nSize)
{
    std::unique_ptr<FileStream> pStream = FileStream::Open(path, mode);
    if (!pStream)
        throw WaveFileUtils::FileOperation();
    nSize = pStream->Size();
    return pStream;
}

void TTaskCopySound::Prepare()
{
    m_strSrcPath = GetPropString(m_strSrcKey);
    try {
        m_pSrc = OpenStream(m_strSrcPath, FileStream::Mode::ReadOnly, m_nSrcSize);
    } catch (const std::exception &) {
        m_strError = s_pszErrorReadingSource;
        return;
    }
    bool bRead = false;
    try {
        bRead = WaveFileUtils::ReadWavHeader(
            m_pSrc.get(), m_nSrcDataOffset, m_nSrcFrames, m_nSrcRate, m_nSrcChannels, m_nSrcBits);
    } catch (const std::exception &) {
        bRead = false;
    }
    if (!bRead || m_nSrcRate != s_nTrackRate || m_nSrcChannels != s_nTrackChannels
        || m_nSrcBits != s_nTrackBits) {
        m_strError = s_pszInvalidFormat;
        m_pSrc.reset();
        return;
    }
    if (m_nLast < 0 || m_nLast >= m_nSrcFrames)
        m_nLast = m_nSrcFrames - 1;
    // A range that starts beyond its end counts no units rather than a negative number.
    m_nTotal = ClampUnits((m_nLast - m_nFirst + 1) / s_nBlockFrames + 1);
}

void TTaskCopySound::PrepareWithoutSource(std::int64_t nFrames)
{
    TTask::Prepare();
    m_strError.clear();
    m_pSrc.reset();
    m_bWithoutSource = true;
    m_nFirst = 0;
    m_nLast = nFrames - 1;
    m_nTotal = ClampUnits(std::max<std::int64_t>(nFrames, 0) / s_nBlockFrames + 1);
}

void TTaskCopySound::Fail(const std::string &text)
{
    if (m_strError.empty())
        m_strError = text;
    SetStatus(text);
}

bool TTaskCopySound::OpenDestination()
{
    m_strDstPath = GetPropString(m_strDstKey);
    if (m_strDstPath.empty()) {
        Fail(s_pszNoDestination);
        return false;
    }
    // No share modes keep a chain from writing into its own source: refused as a locked
    // destination would be, before a byte of it changes.
    try {
        if (m_bWithoutSource)
            m_pDst = FileStream::Open(m_strDstPath, FileStream::Mode::OpenOrCreate);
        else if (m_pSrc)
            m_pDst = TDestinationFile::OpenInPlace(
                m_strDstPath, FileStream::Mode::OpenOrCreate, m_pSrc->Identity());
        if (m_pDst)
            m_nDstSize = m_pDst->Size();
    } catch (const FileStreamError &) {
        m_pDst.reset();
    }
    if (!m_pDst) {
        Fail(s_pszOpenDestination);
        return false;
    }

    m_nDstStart = 0;
    m_nDstRate = s_nTrackRate;
    m_nDstChannels = s_nTrackChannels;
    m_nDstBits = s_nTrackBits;
    bool bHasHeader = false;
    if (m_bAppend) {
        std::int64_t nDataOffset = 0;
        std::int64_t nFrames = 0;
        std::uint32_t nRate = 0;
        std::uint32_t nChannels = 0;
        std::uint32_t nBits = 0;
        try {
            bHasHeader = WaveFileUtils::ReadWavHeader(
                m_pDst.get(), nDataOffset, nFrames, nRate, nChannels, nBits);
        } catch (const std::exception &) {
            // A malformed header: appending behind it would write a file nobody can read, and
            // starting afresh would destroy what it holds.
            m_pDst.reset();
            Fail(s_pszOpenDestination);
            return false;
        }
        if (bHasHeader) {
            m_nDstStart = nFrames;
            m_nDstRate = static_cast<std::int32_t>(nRate);
            m_nDstChannels = static_cast<std::int32_t>(nChannels);
            m_nDstBits = static_cast<std::int32_t>(nBits);
        }
    }
    if (!bHasHeader) {
        try {
            // Only a file that holds something is emptied: ext4 writes a file that was cut to
            // nothing back to the disk when it is closed, which would cost a new file the time
            // of a disk write.
            if (!m_bAppend && m_nDstSize != 0)
                m_pDst->SetSize(0);
            WaveFileUtils::WriteWavHeader(
                *m_pDst, s_nTrackHeaderSize, 0, s_nTrackRate, s_nTrackChannels, s_nTrackBits);
        } catch (const std::exception &) {
            m_pDst.reset();
            Fail(s_pszWriteData);
            return false;
        }
    }
    return true;
}

void TTaskCopySound::RaiseDone(std::int32_t nDone)
{
    m_nDone = std::min(nDone, m_nTotal.load());
}

void TTaskCopySound::DoTask()
{
    ZLog(0, "TTaskCopySound::DoTask", "Task %d", GetId());
    // The source is closed once the task has run; a chain started again cannot copy it anew.
    if (m_strError.empty() && !m_pSrc && !m_bWithoutSource)
        m_strError = s_pszErrorReadingSource;
    if (!m_strError.empty())
        SetStatus(m_strError);
    else if (OpenDestination()) {
        PostProgress();
        const std::int64_t nCount = m_nLast - m_nFirst + 1;
        m_nFramesRead = 0;
        m_nFramesWritten = 0;
        // With no effect between reading and writing, the kernel can move the blocks itself.
        bool bInKernel = typeid(*this) == typeid(TTaskCopySound);
        while (m_strError.empty() && !IsStopped() && m_nFramesRead < nCount) {
            const std::int64_t nLeft = (nCount - m_nFramesRead) * s_nFrameBytes;
            if (bInKernel) {
                const std::int64_t nBytes = std::min(nLeft, NextKernelBytes());
                if (CopyInKernel(nBytes)) {
                    m_nFramesRead += nBytes / s_nFrameBytes;
                    m_nFramesWritten += nBytes / s_nFrameBytes;
                    RaiseDone(static_cast<std::int32_t>(
                        m_nDone + (nBytes + s_nBlockBytes - 1) / s_nBlockBytes));
                    PostProgress();
                    continue;
                }
                // What the kernel could not move whole goes through the hooks from here on,
                // which also tell a read failure from a write failure.
                bInKernel = false;
            }
            const auto nBytes =
                static_cast<std::int32_t>(std::min(nLeft, std::int64_t(s_nBlockBytes)));
            std::int32_t nRead = 0;
            std::int32_t nWritten = 0;
            try {
                // A task without a source makes its frames; it is handed the destination only so
                // that the hook always sees an open stream.
                FileStream &source = m_bWithoutSource ? *m_pDst : *m_pSrc;
                nRead = ReadFrames(
                    source, m_nSrcDataOffset, m_nFirst + m_nFramesRead, m_vBuffer.data(), nBytes);
                // A piece of a frame is read again with the rest of it, if there is a rest.
                nRead -= static_cast<std::int32_t>(nRead % s_nFrameBytes);
            } catch (const std::exception &) {
                Fail(s_pszReadData);
                nRead = 0;
            }
            // A source that ends early would otherwise be read again without end, also when
            // only a piece of a frame is left of it.
            if (nRead <= 0 && m_strError.empty())
                Fail(s_pszReadData);
            if (nRead > 0 && m_strError.empty()) {
                try {
                    nWritten = WriteFrames(*m_pDst, s_nTrackHeaderSize,
                        m_nDstStart + m_nFramesWritten, m_vBuffer.data(), nRead);
                } catch (const std::exception &) {
                    nWritten = 0;
                }
                // A write that takes fewer bytes than it was given is as failed as one that
                // throws: the copy would be shorter than the caller believes.
                if (nWritten != nRead) {
                    Fail(s_pszWriteData);
                    nWritten = std::clamp(nWritten, 0, nRead);
                }
            }
            m_nFramesRead += std::max(nRead, 0) / s_nFrameBytes;
            m_nFramesWritten += nWritten / s_nFrameBytes;
            RaiseDone(m_nDone + 1);
            PostProgress();
        }
    }

    if (m_nDone < m_nTotal) {
        m_nDone = m_nTotal.load();
        PostProgress();
    }
    if (m_pDst) {
        m_nDstFrames = m_nDstStart + m_nFramesWritten;
        try {
            WaveFileUtils::WriteWavHeader(
                *m_pDst, s_nTrackHeaderSize, m_nDstFrames, m_nDstRate, m_nDstChannels, m_nDstBits);
        } catch (const std::exception &) {
            if (m_strError.empty())
                Fail(s_pszWriteData);
        }
    }
    m_pSrc.reset();
    m_pDst.reset();
    PostFinished();
}

std::int32_t TTaskCopySound::GetTotal() const
{
    return m_nTotal;
}

std::int32_t TTaskCopySound::GetDone() const
{
    return m_nDone;
}

bool TTaskCopySound::IsDone() const
{
    return m_nDone >= m_nTotal;
}

std::int64_t TTaskCopySound::GetDestFrameCount() const
{
    return m_nDstFrames;
}

std::int64_t TTaskCopySound::NextKernelBytes() const
{
    // The units still count 32 KiB blocks, however long the run.
    return KernelCopy::NextRunBytes(
        s_nTrackHeaderSize + s_nFrameBytes * (m_nDstStart + m_nFramesWritten));
}

bool TTaskCopySound::CopyInKernel(std::int64_t nBytes)
{
    const std::int64_t nFrom = m_nSrcDataOffset + s_nFrameBytes * (m_nFirst + m_nFramesRead);
    const std::int64_t nTo = s_nTrackHeaderSize + s_nFrameBytes * (m_nDstStart + m_nFramesWritten);
    return KernelCopy::CopyRun(*m_pSrc, nFrom, *m_pDst, nTo, nBytes);
}

// Positioned reads and writes: one call a block where a seek would make two.
std::int32_t TTaskCopySound::ReadFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    return static_cast<std::int32_t>(stream.ReadAt(
        pBuffer, static_cast<std::size_t>(nByteCount), nDataOffset + s_nFrameBytes * nFrame));
}

std::int32_t TTaskCopySound::WriteFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    stream.WriteAt(
        pBuffer, static_cast<std::size_t>(nByteCount), nDataOffset + s_nFrameBytes * nFrame);
    return nByteCount;
}
