#pragma once

#include "engine/effects/TSoftEdges.h"
#include "engine/tasks/TTaskCopySound.h"

#include <cstdint>
#include <string>

// Copies a frame range while scaling it by a gain that runs in a straight line from the start
// level to the end level (percent, 100 = unchanged), blended into the untouched sound over the
// soft edges. The levels may instead come from the chain's property store, read when the first
// block is written. Threads as TTaskCopySound.
class TTaskChangeVolume : public TTaskCopySound
{
public:
    TTaskChangeVolume(const std::string &srcKey, std::int64_t nFirst, std::int64_t nLast,
        const std::string &dstKey, bool bAppend, double dStartLevel, double dEndLevel,
        std::int32_t nSoftStart, std::int32_t nSoftEnd);
    // Both levels read with ZPropStore::GetDouble(key, 0) from the chain's store.
    TTaskChangeVolume(const std::string &srcKey, std::int64_t nFirst, std::int64_t nLast,
        const std::string &dstKey, bool bAppend, const std::string &startKey,
        const std::string &endKey, std::int32_t nSoftStart, std::int32_t nSoftEnd);

protected:
    std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset, std::int64_t nFrame,
        std::uint8_t *pBuffer, std::int32_t nByteCount) override;

private:
    double m_dStartLevel;
    double m_dEndLevel;
    const std::string m_strStartKey;
    const std::string m_strEndKey;
    const TSoftEdges m_softEdges;
    std::int64_t m_nProcessed = 0;
};

using TTaskChangeVolumePtr = ZBaseObjectTypedPtr<TTaskChangeVolume>;
