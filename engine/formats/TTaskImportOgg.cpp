#include "engine/formats/TTaskImportOgg.h"

#include "engine/base/ZLog.h"
#include "engine/formats/FormatFiles.h"
#include "engine/formats/WaveFileUtilsResampleBlocks.h"
#include "engine/wave/WaveFileUtils.h"
#include "engine/wave/WaveFileUtilsConvert.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <exception>
#include <limits>
#include <optional>
#include <vector>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace {

constexpr std::int32_t s_nTrackRate = 44100;
constexpr std::int32_t s_nTrackChannels = 2;
constexpr std::int32_t s_nTrackBits = 16;
constexpr std::int64_t s_nTrackFrameBytes = 4;

const char *const s_pszNoSource = "Error getting the source file";
const char *const s_pszOpenSource = "Error opening the source file";
const char *const s_pszNotOgg = "Source file does not appear to be an Ogg file";
const char *const s_pszInvalidFormat = "Invalid source file format";
const char *const s_pszNoDestination = "Error getting the destination file";
const char *const s_pszOpenDestination = "Error creating or opening the destination file";
const char *const s_pszReadData = "Error reading data from source file";
const char *const s_pszWriteData = "Error writing data to destination";

// The frames go to the file as they lie in memory.
static_assert(std::endian::native == std::endian::little);

// A write hook that moved fewer bytes than it was given.
class ShortWrite : public std::exception
{ };

struct FileCloser
{
    void operator()(std::FILE *pFile) const { std::fclose(pFile); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// One vorbisfile decoder; once open it owns the file and closes it with ov_clear.
class OggDecoder
{
public:
    OggDecoder() = default;
    ~OggDecoder() { Clear(); }

    OggDecoder(const OggDecoder &) = delete;
    OggDecoder &operator=(const OggDecoder &) = delete;

    // False when the file is not Ogg Vorbis; the file then stays the caller's.
    [[nodiscard]] bool Open(FilePtr &pFile)
    {
        if (ov_open(pFile.get(), &m_file, nullptr, -1) < 0)
            return false;
        (void)pFile.release();
        m_bOpen = true;
        return true;
    }
    void Clear()
    {
        if (m_bOpen)
            ov_clear(&m_file);
        m_bOpen = false;
    }
    [[nodiscard]] OggVorbis_File *Get() { return &m_file; }

private:
    OggVorbis_File m_file {};
    bool m_bOpen = false;
};

// A rate the resampler can take to the track's: a header may hold any 32-bit value.
bool IsUsableRate(long nRate)
{
    // Any rate from 1 Hz up keeps the output within the resampler's ratio limit.
    return nRate > 0 && nRate <= std::numeric_limits<std::int32_t>::max();
}

// One or two channels: the widening reads any other count as mono, which turns the samples of
// a surround stream into noise.
bool IsUsableChannelCount(int nChannels)
{
    return nChannels == 1 || nChannels == 2;
}

// Every logical stream of the file is looked at before a destination exists.
bool HasUsableRates(OggVorbis_File &file)
{
    const long nStreams = ov_streams(&file);
    for (long i = 0; i < nStreams; ++i) {
        const vorbis_info *pInfo = ov_info(&file, static_cast<int>(i));
        if (!pInfo || !IsUsableRate(pInfo->rate))
            return false;
    }
    return true;
}

bool HasUsableChannels(OggVorbis_File &file)
{
    const long nStreams = ov_streams(&file);
    for (long i = 0; i < nStreams; ++i) {
        const vorbis_info *pInfo = ov_info(&file, static_cast<int>(i));
        if (pInfo && !IsUsableChannelCount(pInfo->channels))
            return false;
    }
    return true;
}

} // namespace

TTaskImportOgg::TTaskImportOgg(
    const std::string &srcKey, const std::string &dstKey, TDestinationFile::Kind kind)
    : m_strSrcKey(srcKey)
    , m_strDstKey(dstKey)
    , m_kind(kind)
{ }

TTaskImportOgg::~TTaskImportOgg() = default;

void TTaskImportOgg::DoTask()
{
    ZLog(0, "TTaskImportOgg::DoTask", "Task %d", GetId());
    ResetRun();
    const bool bImported = Import();
    // Without a commit the destination is left as it was.
    m_pDst.reset();
    if (bImported)
        PostFinished();
}

bool TTaskImportOgg::Import()
{
    m_strSrcPath = FormatFiles::LongFileName(GetPropString(m_strSrcKey));
    if (m_strSrcPath.empty()) {
        Fail(s_pszNoSource);
        return false;
    }
    // Opened as every stream is (a regular file, never waiting on a FIFO), then handed to the
    // decoder as the C stream it takes.
    std::unique_ptr<FileStream> pSource =
        FileStream::Open(m_strSrcPath, FileStream::Mode::ReadOnly);
    std::optional<FileIdentity> source;
    FilePtr pFile;
    try {
        if (pSource) {
            source = pSource->Identity();
            pFile.reset(pSource->DuplicateFile("rb"));
        }
    } catch (const FileStreamError &) {
        source.reset();
    }
    pSource.reset();
    if (!source || !pFile) {
        Fail(s_pszOpenSource);
        return false;
    }
    OggDecoder decoder;
    if (!decoder.Open(pFile) || !HasUsableRates(*decoder.Get())) {
        Fail(s_pszNotOgg);
        return false;
    }
    if (!HasUsableChannels(*decoder.Get())) {
        Fail(s_pszInvalidFormat);
        return false;
    }
    m_nSrcFrames = ov_pcm_total(decoder.Get(), -1);

    m_strDstPath = GetPropString(m_strDstKey);
    if (m_strDstPath.empty()) {
        Fail(s_pszNoDestination);
        return false;
    }
    m_pDst =
        TDestinationFile::Create(m_strDstPath, *source, m_kind, [this] { return IsStopped(); });
    try {
        if (m_pDst)
            WaveFileUtils::WriteWavHeader(m_pDst->Stream(), WaveFileUtils::GetWavHeaderSize(), 0,
                s_nTrackRate, s_nTrackChannels, s_nTrackBits);
    } catch (const std::exception &) {
        m_pDst.reset();
    }
    if (!m_pDst) {
        Fail(s_pszOpenDestination);
        return false;
    }

    m_nFramesWritten = 0;
    std::int64_t nDecoded = 0;
    WaveFileUtils::resample_struct resampler;
    std::vector<char> buffer(s_nPcmBytes);
    for (;;) {
        int nSection = 0;
        const long nRead = ov_read(decoder.Get(), buffer.data(), s_nPcmBytes, 0, 2, 1, &nSection);
        if (nRead < 0) {
            Fail(s_pszReadData);
            return false;
        }
        if (nRead == 0)
            break;
        if (const vorbis_info *pInfo = ov_info(decoder.Get(), -1)) {
            // Checked again: a stream that is not seekable shows its later links only here.
            if (!IsUsableChannelCount(pInfo->channels)) {
                Fail(s_pszInvalidFormat);
                return false;
            }
            bool bUsable = IsUsableRate(pInfo->rate);
            if (bUsable) {
                m_nRate = static_cast<std::int32_t>(pInfo->rate);
                m_nChannels = pInfo->channels;
                bUsable = resampler.SetRates(m_nRate, s_nTrackRate);
            }
            if (!bUsable) {
                Fail(s_pszReadData);
                return false;
            }
        }
        if (!WriteDecoded(resampler, reinterpret_cast<const std::uint8_t *>(buffer.data()), nRead))
            return false;
        nDecoded += nRead / (m_nChannels == 2 ? 4 : 2);
        // A stream that cannot tell its length shows no progress until it ends.
        if (m_nSrcFrames > 0)
            SetDone(nDecoded, m_nSrcFrames);
        PostProgress();
        // A stop ends the run as a failure does, but without a text; the wait for the disk
        // hears it too.
        if (!m_pDst->KeepPace())
            return false;
    }

    decoder.Clear();
    // Nothing is put in place after a stop, however late it came.
    if (IsStopped())
        return false;
    try {
        WritePending();
    } catch (const std::exception &) {
        Fail(s_pszWriteData);
        return false;
    }
    if (!FormatFiles::CommitWav(
            *m_pDst, m_nFramesWritten, s_nTrackRate, s_nTrackChannels, s_nTrackBits)) {
        // A stop before the rename is no failure: it ends without a text.
        if (!IsStopped())
            Fail(s_pszWriteData);
        return false;
    }
    Complete();
    return true;
}

bool TTaskImportOgg::WriteDecoded(
    WaveFileUtils::resample_struct &resampler, const std::uint8_t *pBytes, std::int64_t nBytes)
{
    const bool bStereo = m_nChannels == 2;
    const auto nFrames = static_cast<std::size_t>(nBytes / (bStereo ? 4 : 2));
    // Decoded pieces are small: they are gathered so that a system call writes many.
    const auto write = [this](const void *pFrames, std::size_t nCount) {
        const auto *pFirst = static_cast<const std::uint8_t *>(pFrames);
        m_vPending.insert(m_vPending.end(), pFirst, pFirst + nCount * s_nTrackFrameBytes);
        if (m_vPending.size() >= s_nWriteBytes)
            WritePending();
    };
    try {
        // Decoded 16-bit stereo at the track's rate already is the track format.
        if (m_nRate == s_nTrackRate && bStereo) {
            write(pBytes, nFrames);
            return true;
        }
        m_vWidened.resize(nFrames);
        WaveFileUtils::BytesToSamples(pBytes, nFrames, true, bStereo, m_vWidened.data());
        if (m_nRate == s_nTrackRate)
            write(m_vWidened.data(), m_vWidened.size());
        else
            WaveFileUtils::ResampleInBlocks(resampler, m_vWidened.data(), m_vWidened.size(),
                [&write](const WaveFileUtils::t_vecSamples &frames) {
                    write(frames.data(), frames.size());
                });
    } catch (const std::exception &) {
        Fail(s_pszWriteData);
        return false;
    }
    return true;
}

void TTaskImportOgg::WritePending()
{
    if (m_vPending.empty())
        return;
    const auto nBytes = static_cast<std::int32_t>(m_vPending.size());
    const std::int32_t nWritten = WriteFrames(m_pDst->Stream(), WaveFileUtils::GetWavHeaderSize(),
        m_nFramesWritten, m_vPending.data(), nBytes);
    m_nFramesWritten += std::clamp(nWritten, 0, nBytes) / s_nTrackFrameBytes;
    m_vPending.clear();
    // Short of a throw, a write that took fewer bytes is as failed.
    if (nWritten != nBytes)
        throw ShortWrite();
}

std::int32_t TTaskImportOgg::ReadFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    return FormatFiles::ReadAt(
        stream, nDataOffset + s_nTrackFrameBytes * nFrame, pBuffer, nByteCount);
}

std::int32_t TTaskImportOgg::WriteFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nFrame, const std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    return FormatFiles::WriteAt(
        stream, nDataOffset + s_nTrackFrameBytes * nFrame, pBuffer, nByteCount);
}
