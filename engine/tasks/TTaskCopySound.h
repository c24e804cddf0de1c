#pragma once

#include "engine/base/FileStream.h"
#include "engine/tasks/TTask.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Copies frames first..last of one track-format WAV into another, created or appended to, in
// blocks of 8,192 frames; the effect tasks change each block between ReadFrames and
// WriteFrames. The source key is read when the task is added, the destination key when it runs.
// Prepare runs on the adding thread under the engine's lock, DoTask on the worker; the unit
// counts and GetDestFrameCount may be read from any thread.
class TTaskCopySound : public TTask
{
public:
    static constexpr std::int32_t s_nBlockBytes = 32768;

    // A last frame of -1 means the source's last frame.
    TTaskCopySound(const std::string &srcKey, std::int64_t nFirst, std::int64_t nLast,
        const std::string &dstKey, bool bAppend);
    ~TTaskCopySound() override;

    void Prepare() override;
    void DoTask() override;
    [[nodiscard]] std::int32_t GetTotal() const override;
    [[nodiscard]] std::int32_t GetDone() const override;
    [[nodiscard]] bool IsDone() const override;

    // Start frame + frames written, once DoTask has rewritten the destination's header.
    [[nodiscard]] std::int64_t GetDestFrameCount() const;

    // Opens the file in the given mode (the writing modes create a missing file); throws
    // WaveFileUtils::FileOperation when it cannot. nSize receives the file's size.
    [[nodiscard]] static std::unique_ptr<FileStream> OpenStream(
        const std::string &path, FileStream::Mode mode, std::int64_t &nSize);

protected:
    // The block hooks. byteCount is a multiple of 4, at most 32,768. Each returns the bytes
    // moved; a failure throws.
    virtual std::int32_t ReadFrames(FileStream &stream, std::int64_t nDataOffset,
        std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount);
    virtual std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset,
        std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount);

    // For the effect tasks: where the range starts, and its length in frames.
    [[nodiscard]] std::int64_t GetDestStartFrame() const { return m_nDstStart; }
    [[nodiscard]] std::int64_t GetFirstFrame() const { return m_nFirst; }
    [[nodiscard]] std::int64_t GetLastFrame() const { return m_nLast; }

    // Prepare for a task that makes its frames in ReadFrames instead of reading them: the range
    // 0 .. nFrames - 1 with no source to open, the units and texts settled as the source-reading
    // Prepare settles them. Under the engine's lock, as Prepare.
    void PrepareWithoutSource(std::int64_t nFrames);

private:
    // Keeps the first failure as the task's own text and hands it to the engine.
    void Fail(const std::string &text);
    // Opens or creates the destination and settles its start frame; false after a failure.
    bool OpenDestination();
    void RaiseDone(std::int32_t nDone);
    // The bytes the kernel is to move next, before the range's end cuts them.
    [[nodiscard]] std::int64_t NextKernelBytes() const;
    // Moves the next nBytes from the source to the destination inside the kernel; false when
    // not all of them could be moved so.
    bool CopyInKernel(std::int64_t nBytes);

    std::string m_strError;
    const std::string m_strSrcKey;
    const std::string m_strDstKey;
    std::int64_t m_nFirst;
    std::int64_t m_nLast;
    const bool m_bAppend;
    bool m_bWithoutSource = false;
    std::int64_t m_nDstStart = 0;
    std::string m_strSrcPath;
    std::string m_strDstPath;
    std::atomic<std::int32_t> m_nTotal { 0 };
    std::atomic<std::int32_t> m_nDone { 0 };

    std::unique_ptr<FileStream> m_pSrc;
    std::int64_t m_nSrcSize = 0;
    std::int64_t m_nSrcDataOffset = 0;
    std::int64_t m_nSrcFrames = 0;
    std::uint32_t m_nSrcRate = 0;
    std::uint32_t m_nSrcChannels = 0;
    std::uint32_t m_nSrcBits = 0;

    std::unique_ptr<FileStream> m_pDst;
    std::int64_t m_nDstSize = 0;
    std::int32_t m_nDstRate = 0;
    std::int32_t m_nDstChannels = 0;
    std::int32_t m_nDstBits = 0;
    std::atomic<std::int64_t> m_nDstFrames { 0 };

    std::int64_t m_nFramesRead = 0;
    std::int64_t m_nFramesWritten = 0;
    std::vector<std::uint8_t> m_vBuffer;
};

using TTaskCopySoundPtr = ZBaseObjectTypedPtr<TTaskCopySound>;
