#pragma once

#include "engine/tasks/TTaskCopySound.h"
#include "engine/wave/WaveFileUtils.h"

#include <cstdint>
#include <string>

// Copies a frame range as its second difference x - 2 x1 + x2 per channel; the first two frames
// of the range become silence. The two previous frames carry over from block to block, so the
// result does not depend on where blocks begin. Threads as TTaskCopySound.
class TTaskSecondDerivRMS : public TTaskCopySound
{
public:
    // dUnused is kept for the callers' sake and changes nothing.
    TTaskSecondDerivRMS(const std::string &srcKey, std::int64_t nFirst, std::int64_t nLast,
        const std::string &dstKey, bool bAppend, double dUnused);

protected:
    std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset, std::int64_t nFrame,
        std::uint8_t *pBuffer, std::int32_t nByteCount) override;

private:
    double m_dUnused;
    WaveFileUtils::Sample m_previous;
    WaveFileUtils::Sample m_beforePrevious;
    std::int64_t m_nProcessed = 0;
};

using TTaskSecondDerivRMSPtr = ZBaseObjectTypedPtr<TTaskSecondDerivRMS>;
