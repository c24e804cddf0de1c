#include "TTaskImportMp3.h"

#include "engine/base/ZLog.h"
#include "engine/formats/FormatFiles.h"
#include "engine/formats/TMp3Decoder.h"
#include "engine/wave/WaveFileUtils.h"
#include "engine/wave/WaveFileUtilsConvert.h"
#include "engine/wave/WaveFileUtilsResample.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <vector>

namespace {

constexpr std::int32_t s_nTrackRate = 44100;
constexpr std::int32_t s_nTrackChannels = 2;
constexpr std::int32_t s_nTrackBits = 16;
constexpr std::int32_t s_nInputBytes = 1024;
constexpr std::int32_t s_nHeaderSearchBytes = 100;
// The decoder's own delay, plus the one frame by which its output lags.
constexpr std::int64_t s_nDecoderDelay = 529;
// Bytes read at a time while looking for the first frame header.
constexpr std::int32_t s_nSearchBytes = 4096;
// Frames gathered before a write.
constexpr std::size_t s_nWriteFrames = 16384;
// No resampler call makes more than about this many frames, however low the source rate.
constexpr std::int64_t s_nMaxResampledFrames = std::int64_t(1) << 20;

const char *const s_pszNoSource = "Error getting the source file";
const char *const s_pszOpenSource = "Error opening the source file";
const char *const s_pszNoDestination = "Error getting the destination file";
const char *const s_pszOpenDestination = "Error creating or opening the destination file";
const char *const s_pszInitDecoder = "Error initializing decoder";
const char *const s_pszBadHeader = "Error decoding mp3 header";
const char *const s_pszDecodeData = "Error decoding data from source file";
const char *const s_pszBadStream = "Error decoding mp3 file";
const char *const s_pszWriteData = "Error writing data to destination";
const char *const s_pszReadData = "Error reading data from source file";

// Samples are written as they lie in memory.
static_assert(std::endian::native == std::endian::little);

// An MPEG audio Layer III frame header (MPEG-1, 2 or 2.5) with a valid bit rate, sampling rate
// and emphasis. Layer I and II headers are passed over.
bool IsAcceptedHeader(const std::uint8_t *pHeader)
{
    return pHeader[0] == 0xFF && (pHeader[1] & 0xE0) == 0xE0 && (pHeader[1] & 0x18) != 0x08
        && (pHeader[1] & 0x06) == 0x02 && (pHeader[2] & 0xF0) != 0xF0 && (pHeader[2] & 0x0C) != 0x0C
        && (pHeader[3] & 0x03) != 2;
}

// The length in bytes of the Layer III frame that the accepted header starts; 0 for the free
// bit rate, whose frames do not say their length.
std::size_t FrameBytes(const std::uint8_t *pHeader)
{
    static constexpr int s_vMpeg1Rates[16] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192,
        224, 256, 320, 0 };
    static constexpr int s_vMpeg2Rates[16] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128,
        144, 160, 0 };
    static constexpr int s_vSampleRates[3] = { 44100, 48000, 32000 };
    const int nVersion = (pHeader[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const bool bMpeg1 = nVersion == 3;
    const int nKbps = (bMpeg1 ? s_vMpeg1Rates : s_vMpeg2Rates)[pHeader[2] >> 4];
    const int nRate = s_vSampleRates[(pHeader[2] >> 2) & 3] >> (bMpeg1 ? 0 : nVersion == 2 ? 1 : 2);
    const int nPadding = (pHeader[2] >> 1) & 1;
    return static_cast<std::size_t>((bMpeg1 ? 144000 : 72000) * nKbps / nRate + nPadding);
}

// A header that continues the stream the first one started: same version, layer and rate.
bool ContinuesStream(const std::uint8_t *pFirst, const std::uint8_t *pNext)
{
    return IsAcceptedHeader(pNext) && (pNext[1] & 0x1E) == (pFirst[1] & 0x1E)
        && (pNext[2] & 0x0C) == (pFirst[2] & 0x0C);
}

} // namespace

TTaskImportMp3::TTaskImportMp3(
    const std::string &srcKey, const std::string &dstKey, TDestinationFile::Kind kind)
    : m_strSrcKey(srcKey)
    , m_strDstKey(dstKey)
    , m_kind(kind)
{ }

TTaskImportMp3::~TTaskImportMp3() = default;

std::int32_t TTaskImportMp3::ReadFrames(
    FileStream &stream, std::uint8_t *pBuffer, std::int32_t nCount)
{
    const auto nRead = static_cast<std::int32_t>(
        stream.ReadAt(pBuffer, static_cast<std::size_t>(nCount), m_nReadPosition));
    m_nReadPosition += nRead;
    return nRead;
}

std::int32_t TTaskImportMp3::WriteFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nFrame, const std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    stream.WriteAt(pBuffer, static_cast<std::size_t>(nByteCount), nDataOffset + 4 * nFrame);
    return nByteCount;
}

void TTaskImportMp3::ReadExactly(std::uint8_t *pBuffer, std::int32_t nCount)
{
    if (ReadFrames(*m_pSrc, pBuffer, nCount) != nCount)
        throw WaveFileUtils::BadFileFormat();
}

void TTaskImportMp3::FindFrameHeader(std::array<std::uint8_t, 8> &window)
{
    // Bytes from nStart on; one system call a block rather than a seek and a read a byte.
    std::int64_t nStart = m_nReadPosition;
    std::vector<std::uint8_t> vBytes;
    std::size_t nAt = 0;
    bool bEnd = false;
    for (;;) {
        bool bNeedMore = false;
        for (; nAt + window.size() <= vBytes.size(); ++nAt) {
            if (!IsAcceptedHeader(&vBytes[nAt]))
                continue;
            // Four bytes that look like a header turn up in any data (a WAV, an Ogg, noise):
            // a frame counts when the next one follows where its length says, or the stream
            // ends there, or a tag does.
            const std::size_t nNext = nAt + FrameBytes(&vBytes[nAt]);
            if (nNext > nAt && nNext + 4 > vBytes.size() && !bEnd) {
                bNeedMore = true;
                break;
            }
            if (nNext == nAt || nNext + 4 > vBytes.size()
                || ContinuesStream(&vBytes[nAt], &vBytes[nNext])
                || std::memcmp(&vBytes[nNext], "TAG", 3) == 0) {
                std::copy_n(vBytes.begin() + std::ptrdiff_t(nAt), window.size(), window.begin());
                m_nReadPosition = nStart + std::int64_t(nAt + window.size());
                return;
            }
        }
        if (bEnd && !bNeedMore)
            throw WaveFileUtils::BadFileFormat();
        // A large file that holds no frame would otherwise be read to its end after a Cancel.
        if (IsStopped())
            throw WaveFileUtils::BadFileFormat();
        vBytes.erase(vBytes.begin(), vBytes.begin() + std::ptrdiff_t(nAt));
        nStart += std::int64_t(nAt);
        nAt = 0;
        const std::size_t nHeld = vBytes.size();
        vBytes.resize(nHeld + s_nSearchBytes);
        m_nReadPosition = nStart + std::int64_t(nHeld);
        const std::int32_t nRead = ReadFrames(*m_pSrc, vBytes.data() + nHeld, s_nSearchBytes);
        vBytes.resize(nHeld + std::size_t(std::max(nRead, 0)));
        bEnd = nRead <= 0;
    }
}

bool TTaskImportMp3::Probe(TMp3Decoder &decoder, StreamFormat &format)
{
    std::array<std::uint8_t, TMp3Decoder::s_nOutputBytes> output {};
    int nBytesDone = 0;
    try {
        std::array<std::uint8_t, 10> start {};
        ReadExactly(start.data(), 4);
        if (std::memcmp(start.data(), "ID3", 3) == 0) {
            ReadExactly(start.data() + 4, 6);
            std::int64_t nTagSize = 0;
            for (std::size_t i = 6; i < 10; ++i)
                nTagSize = (nTagSize << 7) | (start[i] & 0x7F);
            m_nReadPosition += nTagSize;
            ReadExactly(start.data(), 4);
        }
        if (std::memcmp(start.data(), "AiD\1", 4) == 0) {
            ReadExactly(start.data(), 2);
            const std::int64_t nHeaderSize = start[0] + 256 * start[1];
            m_nReadPosition += nHeaderSize - 6;
            ReadExactly(start.data(), 4);
        }
        std::array<std::uint8_t, 8> window {};
        // The search starts with the 4 bytes just read.
        m_nReadPosition -= 4;
        FindFrameHeader(window);

        if (decoder.Decode(window.data(), window.size(), output.data(), nBytesDone)
            == TMp3Decoder::s_nError)
            return false;
        std::array<std::uint8_t, s_nHeaderSearchBytes> more {};
        while (!decoder.HeaderParsed()) {
            ReadExactly(more.data(), s_nHeaderSearchBytes);
            if (decoder.Decode(more.data(), more.size(), output.data(), nBytesDone)
                == TMp3Decoder::s_nError)
                return false;
        }
    } catch (const std::exception &) {
        return false;
    }
    format.m_nRate = decoder.SampleRate();
    format.m_bStereo = decoder.Channels() == 2;
    return decoder.SamplesPerFrame() >= 1 && format.m_nRate >= 1;
}

bool TTaskImportMp3::OpenDestination()
{
    try {
        m_pDst = TDestinationFile::Create(
            m_strDstPath, m_pSrc->Identity(), m_kind, [this] { return IsStopped(); });
    } catch (const FileStreamError &) {
        m_pDst.reset();
    }
    if (!m_pDst) {
        Fail(s_pszOpenDestination);
        return false;
    }
    try {
        WaveFileUtils::WriteWavHeader(
            m_pDst->Stream(), m_nDstDataOffset, 0, s_nTrackRate, s_nTrackChannels, s_nTrackBits);
    } catch (const std::exception &) {
        Fail(s_pszWriteData);
        return false;
    }
    return true;
}

bool TTaskImportMp3::Decode(TMp3Decoder &decoder, const StreamFormat &format)
{
    WaveFileUtils::resample_struct resampler;
    if (!resampler.SetRates(format.m_nRate, s_nTrackRate)) {
        Fail(s_pszBadHeader);
        return false;
    }
    // Frames still to drop: the encoder's delay from the information tag, and the decoder's.
    std::int64_t nSkip = decoder.EncoderDelay() + s_nDecoderDelay;
    const std::size_t nStep = format.m_bStereo ? 4 : 2;
    const auto nPiece = static_cast<std::size_t>(
        std::max<std::int64_t>(1, s_nMaxResampledFrames * format.m_nRate / s_nTrackRate));

    std::array<std::uint8_t, s_nInputBytes> input {};
    std::array<std::uint8_t, TMp3Decoder::s_nOutputBytes> output {};
    std::int32_t nInput = 0;
    WaveFileUtils::t_vecSamples vDecoded;
    // Frames made but not yet written. Writing them in blocks rather than one decoded frame at a
    // time saves most of the system calls, which cost as much as decoding.
    WaveFileUtils::t_vecSamples vPending;

    // Writes what is pending; false after a failure, which it reports.
    const auto flush = [&]() -> bool {
        if (vPending.empty())
            return true;
        const auto nBytes = static_cast<std::int32_t>(4 * vPending.size());
        std::int32_t nWritten = -1;
        try {
            nWritten = WriteFrames(m_pDst->Stream(), m_nDstDataOffset, m_nFramesWritten,
                reinterpret_cast<const std::uint8_t *>(vPending.data()), nBytes);
        } catch (const std::exception &) {
            nWritten = -1;
        }
        if (nWritten != nBytes) {
            Fail(s_pszWriteData);
            return false;
        }
        m_nFramesWritten += static_cast<std::int64_t>(vPending.size());
        vPending.clear();
        // A stop during the wait for the disk is heard below, after the progress.
        (void)m_pDst->KeepPace();
        return true;
    };
    // Random bytes, a WAV or an Ogg file may hold something that looks like a frame header,
    // yet no frame of them decodes: that is no MP3 stream, not an empty one.
    bool bDecodedAny = false;
    const auto failAfterFlush = [&](const char *pszText) {
        Fail(bDecodedAny ? pszText : s_pszBadHeader);
        return false;
    };

    // Once the source is read to its end, the decoder may still hold whole frames: a call that
    // completes the tail of a frame reports that it needs more, so each time a read ended inside
    // a tail, one frame more stayed behind. They come out on calls without input; two such calls
    // in a row that make no frame leave nothing.
    bool bSourceEnded = false;
    for (;;) {
        int nBytesDone = 0;
        int nResult = TMp3Decoder::s_nError;
        try {
            nResult = decoder.Decode(
                input.data(), static_cast<std::size_t>(nInput), output.data(), nBytesDone);
        } catch (const std::exception &) {
            return failAfterFlush(s_pszDecodeData);
        }
        const bool bMadeFrame = nResult == TMp3Decoder::s_nFrame;
        while (nResult == TMp3Decoder::s_nFrame) {
            bDecodedAny = true;
            // The frames of the delay are dropped; the rest are widened, at the track's rate
            // straight into those pending (which for stereo is a copy of the bytes).
            const std::size_t nFrames = static_cast<std::size_t>(std::max(nBytesDone, 0)) / nStep;
            const auto nDrop = static_cast<std::size_t>(
                std::clamp<std::int64_t>(nSkip, 0, static_cast<std::int64_t>(nFrames)));
            nSkip -= static_cast<std::int64_t>(nDrop);
            WaveFileUtils::t_vecSamples &widened =
                format.m_nRate == s_nTrackRate ? vPending : vDecoded;
            const std::size_t nAt = format.m_nRate == s_nTrackRate ? vPending.size() : 0;
            widened.resize(nAt + nFrames - nDrop);
            // A frame of 576 may be dropped whole, and an empty vector has no storage to copy to.
            if (nFrames > nDrop)
                WaveFileUtils::BytesToSamples(output.data() + nDrop * nStep, nFrames - nDrop, true,
                    format.m_bStereo, widened.data() + nAt);
            try {
                for (std::size_t nFirst = 0;
                     format.m_nRate != s_nTrackRate && nFirst < vDecoded.size(); nFirst += nPiece) {
                    WaveFileUtils::Resample(resampler, vDecoded.data() + nFirst,
                        std::min(nPiece, vDecoded.size() - nFirst), vPending);
                    if (vPending.size() >= s_nWriteFrames && !flush())
                        return false;
                }
            } catch (const std::exception &) {
                Fail(s_pszWriteData);
                return false;
            }
            if (vPending.size() >= s_nWriteFrames && !flush())
                return false;
            try {
                nResult = decoder.Decode(nullptr, 0, output.data(), nBytesDone);
            } catch (const std::exception &) {
                return failAfterFlush(s_pszDecodeData);
            }
        }

        SetDone(m_nReadPosition, m_nSrcSize);
        PostProgress();
        if (nResult == TMp3Decoder::s_nError)
            return failAfterFlush(s_pszBadStream);
        // A stop ends the run as a failure does, but without a text.
        if (IsStopped())
            return false;
        if (bSourceEnded) {
            if (!bMadeFrame)
                return bDecodedAny ? flush() : failAfterFlush(s_pszBadHeader);
            continue;
        }
        try {
            nInput = ReadFrames(*m_pSrc, input.data(), s_nInputBytes);
        } catch (const std::exception &) {
            return failAfterFlush(s_pszReadData);
        }
        if (nInput < 1) {
            bSourceEnded = true;
            nInput = 0;
        }
    }
}

void TTaskImportMp3::DoTask()
{
    ZLog(0, "TTaskImportMp3::DoTask", "Task %d", GetId());
    ResetRun();
    const bool bImported = Import();
    // Closed on every path: a chain that failed may be kept for a while. Without a commit the
    // destination is left as it was.
    m_pDst.reset();
    m_pSrc.reset();
    if (bImported)
        PostFinished();
}

bool TTaskImportMp3::Import()
{
    m_strSrcPath = FormatFiles::LongFileName(GetPropString(m_strSrcKey));
    if (m_strSrcPath.empty()) {
        Fail(s_pszNoSource);
        return false;
    }
    try {
        m_pSrc = FileStream::Open(m_strSrcPath, FileStream::Mode::ReadOnly);
        if (m_pSrc)
            m_nSrcSize = m_pSrc->Size();
    } catch (const FileStreamError &) {
        m_pSrc.reset();
    }
    if (!m_pSrc) {
        Fail(s_pszOpenSource);
        return false;
    }
    m_strDstPath = GetPropString(m_strDstKey);
    if (m_strDstPath.empty()) {
        Fail(s_pszNoDestination);
        return false;
    }
    if (!OpenDestination())
        return false;

    std::unique_ptr<TMp3Decoder> pDecoder = TMp3Decoder::Create();
    if (!pDecoder) {
        Fail(s_pszInitDecoder);
        return false;
    }
    m_nFramesWritten = 0;
    m_nReadPosition = 0;
    StreamFormat format;
    if (!Probe(*pDecoder, format)) {
        if (!IsStopped())
            Fail(s_pszBadHeader);
        return false;
    }
    // Nothing is put in place after a stop, however late it came.
    if (!Decode(*pDecoder, format) || IsStopped())
        return false;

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
