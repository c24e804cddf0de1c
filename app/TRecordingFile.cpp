/*
 * Records a track as a WAV file of 16-bit stereo at 44100 Hz. Create writes a header for 0 frames.
 * Append writes whole 4-byte frames at an offset worked out from m_nFramesWritten, and Finish
 * rewrites the header with the final count and closes the file. Discard closes the file and
 * deletes it. The destructor calls Finish, so a file still open is always given its header.
 */
#include "app/TRecordingFile.h"

#include "engine/base/FileStream.h"
#include "engine/wave/WaveFileUtils.h"

#include <algorithm>
#include <filesystem>

#include <system_error>

namespace {

constexpr std::int32_t s_nRate = 44100;
constexpr std::int32_t s_nChannels = 2;
constexpr std::int32_t s_nBits = 16;
// 2 channels of 16 bits make 4 bytes per frame.
constexpr std::int64_t s_nFrameBytes = 4;

} // namespace

TRecordingFile::TRecordingFile() = default;

TRecordingFile::~TRecordingFile()
{
    Finish();
}

bool TRecordingFile::Create(const std::string &strPath)
{
    // A file left open by an earlier Create is finished first.
    Finish();
    std::unique_ptr<FileStream> pStream = FileStream::Open(strPath, FileStream::Mode::Create);
    if (!pStream)
        return false;
    try {
        WaveFileUtils::WriteWavHeader(
            *pStream, WaveFileUtils::GetWavHeaderSize(), 0, s_nRate, s_nChannels, s_nBits);
    } catch (const FileStreamError &) {
        // A full disk leaves no empty track behind, and its number stays free.
        pStream.reset();
        std::error_code error;
        std::filesystem::remove(strPath, error);
        return false;
    }
    m_pRecordStream = std::move(pStream);
    m_strPath = strPath;
    m_bFileOpen = true;
    m_nFramesWritten = 0;
    return true;
}

TRecordingFile::AppendResult TRecordingFile::Append(const std::uint8_t *pData, std::size_t nBytes)
{
    AppendResult result;
    if (!m_pRecordStream || !pData)
        return result;
    // With 1000 frames written, the data holds 4000 bytes and the write starts at 44 + 4000 =
    // 4044. A request of 10 bytes is cut down to 8, two whole frames.
    const auto nDataBytes = static_cast<std::int64_t>(m_nFramesWritten) * s_nFrameBytes;
    const std::int64_t nRoom = std::max<std::int64_t>(m_nMaxDataBytes - nDataBytes, 0);
    const std::int64_t nWanted =
        std::min(static_cast<std::int64_t>(nBytes), nRoom) / s_nFrameBytes * s_nFrameBytes;
    const std::int64_t nStart = WaveFileUtils::GetWavHeaderSize() + nDataBytes;
    std::int64_t nWritten = nWanted;
    try {
        m_pRecordStream->Seek(nStart);
        m_pRecordStream->Write(pData, static_cast<std::size_t>(nWanted));
    } catch (const FileStreamError &) {
        result.bFailed = true;
        try {
            // The stream's position after the partial write shows how much got in. It is clamped
            // to the bytes asked for, and taken as 0 when the position cannot be read.
            nWritten = std::clamp<std::int64_t>(m_pRecordStream->Position() - nStart, 0, nWanted);
        } catch (const FileStreamError &) {
            nWritten = 0;
        }
        nWritten = nWritten / s_nFrameBytes * s_nFrameBytes;
        // A torn frame at the end would read as data of its own.
        try {
            m_pRecordStream->SetSize(nStart + nWritten);
        } catch (const FileStreamError &) { }
    }
    m_nFramesWritten += static_cast<std::uint64_t>(nWritten / s_nFrameBytes);
    result.nBytesAppended = nWritten;
    // The file is full once less than one frame of room is left. With a maximum of 100 bytes, 24
    // frames (96 bytes) still leave room, while 25 frames give 100 > 96.
    result.bFull = static_cast<std::int64_t>(m_nFramesWritten) * s_nFrameBytes
        > m_nMaxDataBytes - s_nFrameBytes;
    return result;
}

void TRecordingFile::Finish()
{
    if (m_pRecordStream) {
        try {
            // A header that cannot be rewritten is ignored, and the stream is closed all the same.
            WaveFileUtils::WriteWavHeader(*m_pRecordStream, WaveFileUtils::GetWavHeaderSize(),
                static_cast<std::int64_t>(m_nFramesWritten), s_nRate, s_nChannels, s_nBits);
        } catch (const FileStreamError &) { }
    }
    m_pRecordStream.reset();
    m_bFileOpen = false;
}

void TRecordingFile::Discard()
{
    // With no file open, for example after Finish, the file already written stays on disk.
    if (!m_pRecordStream)
        return;
    m_pRecordStream.reset();
    m_bFileOpen = false;
    std::error_code error;
    std::filesystem::remove(m_strPath, error);
}
