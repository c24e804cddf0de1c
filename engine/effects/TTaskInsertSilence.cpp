/*
 * The range 0 .. nFrames - 1 sizes the copy, and ReadFrames leaves the buffer untouched, so every
 * written frame is zero.
 */
#include "engine/effects/TTaskInsertSilence.h"

TTaskInsertSilence::TTaskInsertSilence(
    const std::string &dstKey, bool bAppend, std::int64_t nFrames)
    : TTaskCopySound(std::string(), 0, nFrames - 1, dstKey, bAppend)
    , m_nFrames(nFrames)
{ }

void TTaskInsertSilence::Prepare()
{
    PrepareWithoutSource(m_nFrames);
}

std::int32_t TTaskInsertSilence::ReadFrames(FileStream & /*stream*/, std::int64_t /*nDataOffset*/,
    std::int64_t /*nFrame*/, std::uint8_t * /*pBuffer*/, std::int32_t nByteCount)
{
    return nByteCount;
}
