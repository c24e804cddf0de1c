/*
 * Reads a frame range of a wave file block by block for subclasses, which get each block's whole
 * frames in ScanFrames and the end of the scan in ScanFinished. Prepare must run before DoTask: it
 * opens the source from the path under the source key, reads the header and limits the last frame
 * to the file. DoTask reads and scans until the range is done, stopped or failed, and posts
 * progress per block. It then closes the file and reports the finish, also after an error.
 */
#include "engine/effects/TTaskScanSound.h"

#include "engine/base/ZLog.h"
#include "engine/tasks/TTaskCopySound.h"
#include "engine/wave/WaveFileUtils.h"

#include <algorithm>
#include <exception>

namespace {

constexpr std::int64_t s_nFrameBytes = 4;
constexpr std::int32_t s_nBlockBytes = 32768;
// 32,768 bytes hold 8,192 frames.
constexpr std::int64_t s_nBlockFrames = s_nBlockBytes / s_nFrameBytes;

const char *const s_pszErrorReadingSource = "Error reading source file";
const char *const s_pszInvalidFormat = "Invalid source file format";
const char *const s_pszReadData = "Error reading data from source";

} // namespace

TTaskScanSound::TTaskScanSound(const std::string &srcKey, std::int64_t nFirst, std::int64_t nLast)
    : m_strSrcKey(srcKey)
    , m_nFirst(nFirst)
    , m_nLast(nLast)
    , m_vBuffer(s_nBlockBytes)
{ }

TTaskScanSound::~TTaskScanSound() = default;

void TTaskScanSound::Prepare()
{
    m_strSrcPath = GetPropString(m_strSrcKey);
    try {
        m_pSrc = TTaskCopySound::OpenStream(m_strSrcPath, FileStream::Mode::ReadOnly, m_nSrcSize);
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
    if (!bRead) {
        m_strError = s_pszInvalidFormat;
        m_pSrc.reset();
        return;
    }
    // The format is not compared with the track format: the editor's files always are.
    if (m_nLast < 0 || m_nLast >= m_nSrcFrames)
        m_nLast = m_nSrcFrames - 1;
    // Frames 0 .. 8191 give 8192 / 8192 + 1 = 2 units, one more than the loop's single block; the
    // step after the loop fills the last one.
    m_nTotal = ClampUnits((m_nLast - m_nFirst + 1) / s_nBlockFrames + 1);
}

void TTaskScanSound::Fail(const std::string &text)
{
    // The first error stays as the task's error, while the status shows the latest.
    if (m_strError.empty())
        m_strError = text;
    SetStatus(text);
}

void TTaskScanSound::DoTask()
{
    ZLog(0, "TTaskScanSound::DoTask", "Task %d", GetId());
    // The source is closed once the task has run; a chain started again cannot scan it anew.
    if (m_strError.empty() && !m_pSrc)
        m_strError = s_pszErrorReadingSource;
    // An error from Prepare skips the loop, but ScanFinished and PostFinished still run.
    if (!m_strError.empty())
        SetStatus(m_strError);
    PostProgress();
    const std::int64_t nCount = m_nLast - m_nFirst + 1;
    m_nFramesRead = 0;
    while (m_strError.empty() && !IsStopped() && m_nFramesRead < nCount) {
        // 10,000 frames are read as 32,768 bytes, then 7,232.
        const auto nBytes = static_cast<std::int32_t>(
            std::min((nCount - m_nFramesRead) * s_nFrameBytes, std::int64_t(s_nBlockBytes)));
        std::int32_t nRead = 0;
        try {
            nRead = ReadFrames(
                *m_pSrc, m_nSrcDataOffset, m_nFirst + m_nFramesRead, m_vBuffer.data(), nBytes);
            // A piece of a frame is read again with the rest of it, if there is a rest.
            nRead -= static_cast<std::int32_t>(nRead % s_nFrameBytes);
            if (nRead > 0)
                ScanFrames(m_vBuffer.data(), nRead);
        } catch (const std::exception &) {
            Fail(s_pszReadData);
            nRead = 0;
        }
        // A source that shrank would otherwise be read again without end, also when only a
        // piece of a frame is left of it.
        if (nRead <= 0 && m_strError.empty())
            Fail(s_pszReadData);
        m_nFramesRead += std::max(nRead, 0) / s_nFrameBytes;
        // Capped, so the progress never shows more done than the total.
        m_nDone = std::min(m_nDone + 1, m_nTotal.load());
        PostProgress();
    }
    if (m_nDone < m_nTotal) {
        m_nDone = m_nTotal.load();
        PostProgress();
    }
    // Closed before ScanFinished, so the file is not held while subclasses store their results.
    m_pSrc.reset();
    ScanFinished();
    PostFinished();
}

std::int32_t TTaskScanSound::GetTotal() const
{
    return m_nTotal;
}

std::int32_t TTaskScanSound::GetDone() const
{
    return m_nDone;
}

bool TTaskScanSound::IsDone() const
{
    return m_nDone >= m_nTotal;
}

std::int32_t TTaskScanSound::ReadFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    // Repeats ReadAt until all the bytes are in or a read returns 0; at the end of the file the
    // count comes back short.
    std::int32_t nTotal = 0;
    while (nTotal < nByteCount) {
        const std::size_t nRead =
            stream.ReadAt(pBuffer + nTotal, static_cast<std::size_t>(nByteCount - nTotal),
                nDataOffset + s_nFrameBytes * nFrame + nTotal);
        if (nRead == 0)
            break;
        nTotal += static_cast<std::int32_t>(nRead);
    }
    return nTotal;
}

// Do-nothing defaults, so a subclass overrides only what it needs.
void TTaskScanSound::ScanFrames(const std::uint8_t * /*pBuffer*/, std::int32_t /*nByteCount*/) { }

void TTaskScanSound::ScanFinished() { }
