/*
 * Encodes a WAV source to an MP3 destination with libmp3lame, as one task. Export reads the source
 * and destination paths from the task properties named by the two keys. It opens and parses the
 * source in OpenSource, creates a temporary destination and gives Encode a C stream duplicated
 * from it. Encode reads blocks of frames, encodes and writes them, posts progress and checks
 * pacing, then flushes, writes the tag and closes the stream; only after that does Export commit
 * the destination. DoTask closes both files on every path and posts the finish only on success.
 */
#include "TTaskExportMp3.h"

#include "engine/base/ZLog.h"
#include "engine/formats/FormatFiles.h"
#include "engine/formats/TLameLibraryLock.h"
#include "engine/wave/WaveFileUtils.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include <lame/lame.h>

namespace {

// Frames per read; at 4 bytes a frame, a read is 4,608 bytes.
constexpr std::int32_t s_nBlockFrames = 1152;
constexpr std::int32_t s_nBlockBytes = 4 * s_nBlockFrames;
constexpr int s_nOutputBytes = 16384;

const char *const s_pszNoSource = "Error getting the source file";
const char *const s_pszReadSource = "Error reading source file";
const char *const s_pszInvalidFormat = "Invalid source file format";
const char *const s_pszNoDestination = "Error getting the destination file";
const char *const s_pszOpenDestination = "Error creating or opening the destination file";
const char *const s_pszInitEncoder = "Error initializing encoder";
const char *const s_pszInitParameters = "Error initializing encoder parameters";
const char *const s_pszReadData = "Error reading data from source";
const char *const s_pszBufferTooSmall = "mp3 buffer is not big enough";
const char *const s_pszInternalError = "mp3 internal error:  error code=";
const char *const s_pszWriteOutput = "Error writing mp3 output";

struct EncoderCloser
{
    void operator()(lame_global_flags *pEncoder) const
    {
        TLameLibraryLock lock;
        lame_close(pEncoder);
    }
};
using EncoderPtr = std::unique_ptr<lame_global_flags, EncoderCloser>;

// The status text of a negative encoder result.
std::string EncoderErrorText(int nResult)
{
    // -1 gets its own text; any other negative value is appended, e.g. -3 gives "mp3 internal
    // error:  error code=-3".
    if (nResult == -1)
        return s_pszBufferTooSmall;
    return s_pszInternalError + std::to_string(nResult);
}

} // namespace

// Reached only when Encode returns early: a completed encode releases the stream and closes it
// itself, checking the result.
void TTaskExportMp3::FileCloser::operator()(std::FILE *pFile) const
{
    std::fclose(pFile);
}

// Keys, not paths: the paths are looked up in the task's properties when the task runs.
TTaskExportMp3::TTaskExportMp3(
    const std::string &srcKey, const std::string &dstKey, std::int32_t nBitRate, bool bStereo)
    : m_strSrcKey(srcKey)
    , m_strDstKey(dstKey)
    , m_nBitRate(nBitRate)
    , m_bStereo(bStereo)
{ }

TTaskExportMp3::~TTaskExportMp3() = default;

std::int32_t TTaskExportMp3::ReadFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    // Each read seeks from the frame count, so no read relies on where the last one stopped: data
    // offset 44 and frame 1,152 give byte 4,652.
    stream.Seek(nDataOffset + 4 * nFrame);
    // A count shorter than requested marks the end of the data.
    return static_cast<std::int32_t>(stream.Read(pBuffer, static_cast<std::size_t>(nByteCount)));
}

std::int32_t TTaskExportMp3::WriteFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nFrame, const std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    stream.Seek(nDataOffset + 4 * nFrame);
    stream.Write(pBuffer, static_cast<std::size_t>(nByteCount));
    return nByteCount;
}

bool TTaskExportMp3::OpenSource()
{
    try {
        m_pSrc = FileStream::Open(m_strSrcPath, FileStream::Mode::ReadOnly);
        if (m_pSrc)
            m_nSrcSize = m_pSrc->Size();
    } catch (const FileStreamError &) {
        // A throw and a null stream end in the same failure text.
        m_pSrc.reset();
    }
    if (!m_pSrc) {
        Fail(s_pszReadSource);
        return false;
    }
    bool bRead = false;
    try {
        bRead = WaveFileUtils::ReadWavHeader(
            m_pSrc.get(), m_nSrcDataOffset, m_nSrcFrames, m_nSrcRate, m_nSrcChannels, m_nSrcBits);
    } catch (const std::exception &) {
        Fail(s_pszReadSource);
        return false;
    }
    if (!bRead) {
        Fail(s_pszInvalidFormat);
        m_pSrc.reset();
        return false;
    }
    return true;
}

bool TTaskExportMp3::Encode(FilePtr pFile)
{
    EncoderPtr pEncoder;
    {
        TLameLibraryLock lock;
        pEncoder.reset(lame_init());
    }
    if (!pEncoder) {
        Fail(s_pszInitEncoder);
        return false;
    }
    int nResult = 0;
    {
        TLameLibraryLock lock;
        lame_set_num_channels(pEncoder.get(), static_cast<int>(m_nSrcChannels));
        lame_set_in_samplerate(pEncoder.get(), static_cast<int>(m_nSrcRate));
        lame_set_num_samples(pEncoder.get(), static_cast<std::uint32_t>(m_nSrcFrames));
        lame_set_brate(pEncoder.get(), m_nBitRate);
        lame_set_mode(pEncoder.get(), m_bStereo ? STEREO : MONO);
        // Negative when the library rejects the combination of settings; the encoder is then
        // closed by EncoderPtr.
        nResult = lame_init_params(pEncoder.get());
    }
    if (nResult < 0) {
        Fail(s_pszInitParameters);
        return false;
    }

    // 2 × 1,152 samples of 2 bytes each, exactly s_nBlockBytes, so a full read fills the array.
    std::array<std::int16_t, 2 * s_nBlockFrames> pcm {};
    std::array<unsigned char, s_nOutputBytes> output {};
    std::int64_t nFramesRead = 0;
    for (;;) {
        std::int32_t nRead = 0;
        try {
            nRead = ReadFrames(*m_pSrc, m_nSrcDataOffset, nFramesRead,
                reinterpret_cast<std::uint8_t *>(pcm.data()), s_nBlockBytes);
        } catch (const std::exception &) {
            Fail(s_pszReadData);
            return false;
        }
        // A last partial block is encoded for its whole frames: 1,002 bytes give 250 frames and
        // the trailing 2 bytes are dropped. Fewer than 4 bytes ends the loop.
        const std::int32_t nFrames = nRead / 4;
        if (nRead < 4)
            break;
        // Advances the next read's seek position.
        nFramesRead += nFrames;
        {
            TLameLibraryLock lock;
            nResult = lame_encode_buffer_interleaved(
                pEncoder.get(), pcm.data(), nFrames, output.data(), s_nOutputBytes);
        }
        if (nResult < 0) {
            Fail(EncoderErrorText(nResult));
            return false;
        }
        // The encoder may return 0 bytes while it buffers; writing 0 bytes then succeeds.
        if (std::fwrite(output.data(), 1, static_cast<std::size_t>(nResult), pFile.get())
            != static_cast<std::size_t>(nResult)) {
            Fail(s_pszWriteOutput);
            return false;
        }
        // Progress counts source bytes: with a 44-byte offset and 1,152 frames read, 4,652 of the
        // source's size.
        SetDone(m_nSrcDataOffset + 4 * nFramesRead, m_nSrcSize);
        PostProgress();
        // A stop ends the run as a failure does, but without a text; the wait for the disk
        // hears it too.
        if (!m_pDst->KeepPace())
            return false;
    }

    {
        TLameLibraryLock lock;
        // Emits what the encoder still holds after the last block.
        nResult = lame_encode_flush(pEncoder.get(), output.data(), s_nOutputBytes);
    }
    if (nResult < 0) {
        Fail(EncoderErrorText(nResult));
        return false;
    }
    // The last frames and the tag rewrite can fail like any other write (a full disk); the
    // library does not report a failed tag rewrite, the stream's error flag does.
    bool bWritten = std::fwrite(output.data(), 1, static_cast<std::size_t>(nResult), pFile.get())
        == static_cast<std::size_t>(nResult);
    if (bWritten) {
        TLameLibraryLock lock;
        lame_mp3_tags_fid(pEncoder.get(), pFile.get());
    }
    // fflush comes first, so an error in still-buffered data shows in ferror before the close.
    bWritten = bWritten && std::fflush(pFile.get()) == 0 && !std::ferror(pFile.get());
    // release() hands the stream to fclose so FileCloser does not close it again; a failing fclose
    // is reported too.
    if (!bWritten || std::fclose(pFile.release()) != 0) {
        Fail(s_pszWriteOutput);
        return false;
    }
    return true;
}

void TTaskExportMp3::DoTask()
{
    ZLog(0, "TTaskExportMp3::DoTask", "Task %d", GetId());
    ResetRun();
    const bool bExported = Export();
    // Closed on every path: a chain that failed may be kept for a while. Without a commit the
    // destination is left as it was.
    m_pDst.reset();
    m_pSrc.reset();
    if (bExported)
        PostFinished();
}

bool TTaskExportMp3::Export()
{
    // An empty property, or one that LongFileName turns into an empty path, fails before any file
    // is opened.
    m_strSrcPath = FormatFiles::LongFileName(GetPropString(m_strSrcKey));
    if (m_strSrcPath.empty()) {
        Fail(s_pszNoSource);
        return false;
    }
    if (!OpenSource())
        return false;
    m_strDstPath = GetPropString(m_strDstKey);
    if (m_strDstPath.empty()) {
        Fail(s_pszNoDestination);
        return false;
    }
    // The encoder writes through a C stream, the library's tag rewrite needs one; it shares the
    // temporary file that replaces the destination at the end.
    FilePtr pDst;
    try {
        // The stop callback lets the destination's waits end when the task is stopped.
        m_pDst = TDestinationFile::Create(m_strDstPath, m_pSrc->Identity(),
            TDestinationFile::Kind::User, [this] { return IsStopped(); });
        if (m_pDst)
            pDst.reset(m_pDst->Stream().DuplicateFile("w+b"));
    } catch (const FileStreamError &) {
        pDst.reset();
    }
    if (!pDst) {
        Fail(s_pszOpenDestination);
        return false;
    }
    // Nothing is put in place after a stop, however late it came.
    if (!Encode(std::move(pDst)) || IsStopped())
        return false;
    if (!m_pDst->Commit()) {
        // A stop before the rename is no failure: it ends without a text.
        if (!IsStopped())
            Fail(s_pszWriteOutput);
        return false;
    }
    // Reached only after a successful Commit and with no stop requested.
    Complete();
    return true;
}
