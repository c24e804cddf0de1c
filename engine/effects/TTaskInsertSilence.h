#pragma once

#include "engine/tasks/TTaskCopySound.h"

#include <cstdint>
#include <string>

// Writes a number of zero frames into the destination (created or appended to); it reads no
// source. Threads as TTaskCopySound.
class TTaskInsertSilence : public TTaskCopySound
{
public:
    TTaskInsertSilence(const std::string &dstKey, bool bAppend, std::int64_t nFrames);

    void Prepare() override;

protected:
    // Hands back the zeros of the buffer, which nothing else writes to.
    std::int32_t ReadFrames(FileStream &stream, std::int64_t nDataOffset, std::int64_t nFrame,
        std::uint8_t *pBuffer, std::int32_t nByteCount) override;

private:
    const std::int64_t m_nFrames;
};

using TTaskInsertSilencePtr = ZBaseObjectTypedPtr<TTaskInsertSilence>;
