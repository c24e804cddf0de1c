#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class FileStream;

// The track file being recorded: created with the 44-byte header of the track format, grown by
// whole frames, and closed with the frame count in its header. Every append starts at
// 44 + 4 × frames written, so a write that stops part-way (a full disk) never shifts the frames
// that follow. User-interface thread only.
class TRecordingFile
{
public:
    // The header and the program's byte positions are 32-bit: the data stops 44 bytes short
    // of 2 GiB.
    static constexpr std::int64_t s_nMaxDataBytes = (std::int64_t(1) << 31) - 44;

    struct AppendResult
    {
        std::int64_t nBytesAppended = 0; // whole frames only
        bool bFailed = false; // the write stopped early; nBytesAppended is what got in
        bool bFull = false; // the data has reached its largest size: nothing more fits
    };

    TRecordingFile();
    // A file still open gets its final header.
    ~TRecordingFile();

    TRecordingFile(const TRecordingFile &) = delete;
    TRecordingFile &operator=(const TRecordingFile &) = delete;

    // Creates the file (replacing one of that name) with a header for 0 frames. False, with
    // nothing open and no file left behind, when the file cannot be created or the header not
    // written.
    [[nodiscard]] bool Create(const std::string &strPath);
    // Appends the whole frames of the bytes, as many as fit. Nothing when no file is open.
    AppendResult Append(const std::uint8_t *pData, std::size_t nBytes);
    // Rewrites the header with the frames written (a failure is ignored) and closes the file.
    void Finish();
    // Closes the file and removes it.
    void Discard();

    [[nodiscard]] bool IsOpen() const { return m_bFileOpen; }
    [[nodiscard]] std::uint64_t FramesWritten() const { return m_nFramesWritten; }

    // The largest data a track may hold; only tests lower it.
    void SetMaxDataBytes(std::int64_t nMaxDataBytes) { m_nMaxDataBytes = nMaxDataBytes; }

private:
    std::unique_ptr<FileStream> m_pRecordStream;
    std::string m_strPath;
    bool m_bFileOpen = false;
    std::uint64_t m_nFramesWritten = 0;
    std::int64_t m_nMaxDataBytes = s_nMaxDataBytes;
};
