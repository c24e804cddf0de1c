/*
 * Reads a WAV source's header, then encodes its audio into an Ogg Vorbis stream. The stream is
 * written page by page to a destination file, which replaces the target only on commit. DoTask
 * drives the run: OpenSource fills the source fields, and CreateDestination opens m_pDst. Encode
 * is then given a fresh Encoder: it writes the three header packets and loops over blocks read
 * through ReadFrames, reading every frame as four bytes (two 16-bit little-endian samples) and
 * passing the encoder's pages out through WriteBlocks and WritePage. A failure sets the status
 * through Fail, and the callers then return false.
 */
#include "engine/formats/TTaskExportOgg.h"

#include "engine/base/ZLog.h"
#include "engine/formats/FormatFiles.h"
#include "engine/wave/WaveFileUtils.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <limits>
#include <vector>

#include <vorbis/vorbisenc.h>

namespace {

// Bytes in one track-format frame: two channels of two bytes each.
constexpr std::int64_t s_nTrackFrameBytes = 4;
// Dividing a 16-bit sample by this gives the encoder's float range: -32768 becomes -1.0 and 32767
// lands just under 1.0.
constexpr float s_dFullScale = 32768.0f;

const char *const s_pszNoSource = "Error getting the source file";
const char *const s_pszReadSource = "Error reading source file";
const char *const s_pszInvalidFormat = "Invalid source file format";
const char *const s_pszNoDestination = "Error getting the destination file";
const char *const s_pszOpenDestination = "Error creating or opening the destination file";
const char *const s_pszInitEncoder = "Error initializing encoder";
const char *const s_pszReadData = "Error reading data from source";
const char *const s_pszWriteData = "Error writing data to destination";
const char *const s_pszEncoderName = "Korvantel CD Recorder";

// Joins two bytes, low byte first, into a signed sample: {0x34, 0x12} gives 0x1234 (4660), and
// {0x00, 0x80} gives -32768.
std::int16_t Read16(const std::uint8_t *pBytes)
{
    return static_cast<std::int16_t>(pBytes[0] | pBytes[1] << 8);
}

} // namespace

// The encoder states of one run, released in reverse order of their set-up on every way out.
class TTaskExportOgg::Encoder
{
public:
    // vorbis_info is set up here rather than in Init, so the destructor can always clear it.
    Encoder() { vorbis_info_init(&m_info); }
    // Each flag is set only after its set-up call succeeded, so a run that failed partway through
    // Init clears exactly the states it made.
    ~Encoder()
    {
        if (m_bStream)
            ogg_stream_clear(&m_stream);
        if (m_bBlock)
            vorbis_block_clear(&m_block);
        if (m_bDsp)
            vorbis_dsp_clear(&m_dsp);
        if (m_bComment)
            vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }

    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    // False when the encoder refuses the channels, rate or quality.
    [[nodiscard]] bool Init(long nChannels, long nRate, float dQuality, int nSerial)
    {
        // A refusal here leaves every flag false, so only m_info is cleared later.
        if (vorbis_encode_init_vbr(&m_info, nChannels, nRate, dQuality) != 0)
            return false;
        vorbis_comment_init(&m_comment);
        m_bComment = true;
        vorbis_comment_add_tag(&m_comment, "ENCODER", s_pszEncoderName);
        // Analysis needs m_info as vorbis_encode_init_vbr configured it, and the block needs the
        // analysis state, so this order is fixed.
        if (vorbis_analysis_init(&m_dsp, &m_info) != 0)
            return false;
        m_bDsp = true;
        if (vorbis_block_init(&m_dsp, &m_block) != 0)
            return false;
        m_bBlock = true;
        // nSerial identifies this logical stream in every page it produces.
        if (ogg_stream_init(&m_stream, nSerial) != 0)
            return false;
        m_bStream = true;
        return true;
    }

    vorbis_info m_info {};
    vorbis_comment m_comment {};
    vorbis_dsp_state m_dsp {};
    vorbis_block m_block {};
    ogg_stream_state m_stream {};

private:
    bool m_bComment = false;
    bool m_bDsp = false;
    bool m_bBlock = false;
    bool m_bStream = false;
};

TTaskExportOgg::TTaskExportOgg(
    const std::string &srcKey, const std::string &dstKey, float dQuality, bool bStereo)
    : m_strSrcKey(srcKey)
    , m_strDstKey(dstKey)
    , m_dQuality(dQuality)
    , m_bStereo(bStereo)
{ }

TTaskExportOgg::~TTaskExportOgg() = default;

bool TTaskExportOgg::OpenSource()
{
    // The property's path is passed through LongFileName; an empty result fails before any open is
    // tried.
    m_strSrcPath = FormatFiles::LongFileName(GetPropString(m_strSrcKey));
    if (m_strSrcPath.empty()) {
        Fail(s_pszNoSource);
        return false;
    }
    bool bRead = false;
    try {
        m_pSrc = FileStream::Open(m_strSrcPath, FileStream::Mode::ReadOnly);
        if (!m_pSrc) {
            Fail(s_pszReadSource);
            return false;
        }
        // ReadWavHeader fills the data offset, frame count, rate, channels and bits; of these,
        // only the rate is checked below.
        bRead = WaveFileUtils::ReadWavHeader(
            m_pSrc.get(), m_nSrcDataOffset, m_nSrcFrames, m_nSrcRate, m_nSrcChannels, m_nSrcBits);
    } catch (const std::exception &) {
        m_pSrc.reset();
        Fail(s_pszReadSource);
        return false;
    }
    // A rate of 0 or one beyond 32 signed bits is no sound at all, whatever the encoder says.
    if (!bRead || m_nSrcRate == 0
        || m_nSrcRate > std::uint32_t(std::numeric_limits<std::int32_t>::max())) {
        m_pSrc.reset();
        Fail(s_pszInvalidFormat);
        return false;
    }
    return true;
}

bool TTaskExportOgg::CreateDestination()
{
    m_strDstPath = GetPropString(m_strDstKey);
    if (m_strDstPath.empty()) {
        Fail(s_pszNoDestination);
        return false;
    }
    try {
        // The source's identity and the stop test go to Create. Only FileStreamError is caught
        // here; any other std::exception reaches the handler in DoTask and is reported as a write
        // error.
        m_pDst = TDestinationFile::Create(m_strDstPath, m_pSrc->Identity(),
            TDestinationFile::Kind::User, [this] { return IsStopped(); });
    } catch (const FileStreamError &) {
        m_pDst.reset();
    }
    if (!m_pDst) {
        Fail(s_pszOpenDestination);
        return false;
    }
    return true;
}

void TTaskExportOgg::DoTask()
{
    ZLog(0, "TTaskExportOgg::DoTask", "Task %d", GetId());
    ResetRun();
    bool bEncoded = false;
    if (OpenSource()) {
        try {
            if (CreateDestination()) {
                Encoder encoder;
                // Encode returns false both after a failure it reported and after a stop, which
                // carries no text.
                bEncoded = Encode(encoder);
            }
        } catch (const std::exception &) {
            // A page that could not be written whole; the encoder is already released.
            Fail(s_pszWriteData);
        }
    }
    if (bEncoded && !m_pDst->Commit()) {
        // A stop before the rename is no failure: it ends without a text.
        if (!IsStopped())
            Fail(s_pszWriteData);
        bEncoded = false;
    }
    // Without a commit the destination is left as it was.
    m_pSrc.reset();
    m_pDst.reset();
    if (!bEncoded)
        return;
    // Complete is reached only after a commit, so PostFinished never follows a failure or a stop.
    Complete();
    PostFinished();
}

bool TTaskExportOgg::Encode(Encoder &encoder)
{
    // The serial depends on the start time; the mask keeps it between 0 and 32767.
    m_random.seed(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
    const auto nSerial = static_cast<int>(m_random() & 0x7FFF);
    if (!encoder.Init(m_bStereo ? 2 : 1, static_cast<long>(m_nSrcRate), m_dQuality, nSerial)) {
        Fail(s_pszInitEncoder);
        return false;
    }

    // The identification, comment and codebook packets must come before any audio. Flushing,
    // unlike pageout, forces them out even when a page is not full, so the audio starts on a page
    // of its own.
    ogg_packet identification {};
    ogg_packet comment {};
    ogg_packet codebooks {};
    vorbis_analysis_headerout(
        &encoder.m_dsp, &encoder.m_comment, &identification, &comment, &codebooks);
    ogg_stream_packetin(&encoder.m_stream, &identification);
    ogg_stream_packetin(&encoder.m_stream, &comment);
    ogg_stream_packetin(&encoder.m_stream, &codebooks);
    ogg_page page {};
    while (ogg_stream_flush(&encoder.m_stream, &page) != 0)
        WritePage(page.header, page.header_len, page.body, page.body_len);

    // One block holds s_nPcmBytes bytes, which is 4096 frames of four bytes.
    std::vector<std::uint8_t> buffer(s_nPcmBytes);
    std::int64_t nFramesRead = 0;
    for (;;) {
        std::int32_t nRead = 0;
        try {
            nRead = ReadFrames(*m_pSrc, m_nSrcDataOffset, nFramesRead, buffer.data(), s_nPcmBytes);
        } catch (const std::exception &) {
            Fail(s_pszReadData);
            return false;
        }
        // Only whole frames are counted, and nFramesRead advances by whole frames, so a trailing
        // fragment is read again with the next block; fewer than four bytes end the loop.
        const int nFrames = std::max(nRead, 0) / static_cast<int>(s_nTrackFrameBytes);
        if (nRead < s_nTrackFrameBytes)
            break;
        nFramesRead += nFrames;
        // The returned buffer holds one float array per channel, each with room for nFrames
        // samples.
        float **ppChannels = vorbis_analysis_buffer(&encoder.m_dsp, nFrames);
        for (int i = 0; i < nFrames; ++i) {
            const float dLeft = Read16(&buffer[std::size_t(i) * 4]);
            const float dRight = Read16(&buffer[std::size_t(i) * 4 + 2]);
            // Mono averages the two channels: samples 1000 and -200 give 400, which is then
            // divided by 32768.
            if (m_bStereo) {
                ppChannels[0][i] = dLeft / s_dFullScale;
                ppChannels[1][i] = dRight / s_dFullScale;
            } else
                ppChannels[0][i] = (dLeft + dRight) * 0.5f / s_dFullScale;
        }
        // Tells the encoder how many of the buffered samples are valid before blocks are taken
        // out.
        vorbis_analysis_wrote(&encoder.m_dsp, nFrames);
        WriteBlocks(encoder);
        // Progress is left unchanged when the header gives no frame count.
        if (m_nSrcFrames > 0)
            SetDone(nFramesRead, m_nSrcFrames);
        PostProgress();
        // A stop ends the run as a failure does, but without a text; the wait for the disk
        // hears it too.
        if (!m_pDst->KeepPace())
            return false;
    }
    // A count of zero marks the end of input, so the encoder releases its last blocks and flags
    // the end of the stream.
    vorbis_analysis_wrote(&encoder.m_dsp, 0);
    WriteBlocks(encoder);
    // Nothing is put in place after a stop, however late it came.
    return !IsStopped();
}

void TTaskExportOgg::WriteBlocks(Encoder &encoder)
{
    // Each block is analysed and passed through bitrate management (hence nullptr for the packet).
    // Every packet that comes out is added to the stream. pageout yields only complete pages, plus
    // the last page once the end-of-stream packet is in.
    ogg_packet packet {};
    ogg_page page {};
    while (vorbis_analysis_blockout(&encoder.m_dsp, &encoder.m_block) == 1) {
        vorbis_analysis(&encoder.m_block, nullptr);
        vorbis_bitrate_addblock(&encoder.m_block);
        while (vorbis_bitrate_flushpacket(&encoder.m_dsp, &packet) == 1) {
            ogg_stream_packetin(&encoder.m_stream, &packet);
            while (ogg_stream_pageout(&encoder.m_stream, &page) != 0)
                WritePage(page.header, page.header_len, page.body, page.body_len);
        }
    }
}

void TTaskExportOgg::WritePage(
    const void *pHeader, long nHeaderBytes, const void *pBody, long nBodyBytes)
{
    // A failed write throws FileStreamError, which passes out of Encode to the handler in DoTask.
    m_pDst->Stream().Write(pHeader, static_cast<std::size_t>(nHeaderBytes));
    m_pDst->Stream().Write(pBody, static_cast<std::size_t>(nBodyBytes));
}

std::int32_t TTaskExportOgg::ReadFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    // Frame nFrame starts 4 × nFrame bytes into the data: frame 4096 is at nDataOffset + 16384.
    return FormatFiles::ReadAt(
        stream, nDataOffset + s_nTrackFrameBytes * nFrame, pBuffer, nByteCount);
}

std::int32_t TTaskExportOgg::WriteFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nFrame, const std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    return FormatFiles::WriteAt(
        stream, nDataOffset + s_nTrackFrameBytes * nFrame, pBuffer, nByteCount);
}
