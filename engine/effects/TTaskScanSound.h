#pragma once

#include "engine/base/FileStream.h"
#include "engine/tasks/TTask.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Reads frames first..last of a WAV file in 32,768-byte blocks, as 16-bit stereo frames, and
// hands every block to ScanFrames, then calls ScanFinished once; it writes no file. The source
// key is read when the task is added. Prepare runs on the adding thread under the engine's lock,
// DoTask on the worker; the unit counts may be read from any thread.
class TTaskScanSound : public TTask
{
public:
    // A last frame of -1 (or beyond the end) means the source's last frame.
    TTaskScanSound(const std::string &srcKey, std::int64_t nFirst, std::int64_t nLast);
    ~TTaskScanSound() override;

    void Prepare() override;
    void DoTask() override;
    [[nodiscard]] std::int32_t GetTotal() const override;
    [[nodiscard]] std::int32_t GetDone() const override;
    [[nodiscard]] bool IsDone() const override;

protected:
    // Reads up to byteCount bytes of frames from nFrame on; returns the bytes read; a failure
    // throws.
    virtual std::int32_t ReadFrames(FileStream &stream, std::int64_t nDataOffset,
        std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount);
    // Every block that delivered bytes, in order; a throw ends the scan as a failed read.
    virtual void ScanFrames(const std::uint8_t *pBuffer, std::int32_t nByteCount);
    // Once after the last block, whatever happened before.
    virtual void ScanFinished();

private:
    void Fail(const std::string &text);

    std::string m_strError;
    const std::string m_strSrcKey;
    std::int64_t m_nFirst;
    std::int64_t m_nLast;
    std::string m_strSrcPath;
    std::atomic<std::int32_t> m_nTotal { 0 };
    std::atomic<std::int32_t> m_nDone { 0 };
    std::unique_ptr<FileStream> m_pSrc;
    std::int64_t m_nSrcSize = 0;
    std::int64_t m_nSrcDataOffset = 0;
    std::int64_t m_nSrcFrames = 0;
    std::uint32_t m_nSrcRate = 0;
    std::uint32_t m_nSrcChannels = 0;
    std::uint32_t m_nSrcBits = 0;
    std::int64_t m_nFramesRead = 0;
    std::vector<std::uint8_t> m_vBuffer;
};

using TTaskScanSoundPtr = ZBaseObjectTypedPtr<TTaskScanSound>;
