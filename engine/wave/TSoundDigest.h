#pragma once

#include "engine/base/ZBaseObject.h"
#include "engine/base/ZBaseObjectTypedPtr.h"
#include "engine/wave/WaveFileUtils.h"

#include <cstdint>
#include <string>
#include <vector>

// The waveform overview of a sound: for each pixel column a range of frames and the extremes of
// both channels in it, read through a cache of 131,072 frames aligned to multiples of that
// size. A subclass supplies the frames. One thread at a time; TTaskGetDigest serialises its
// callers with its engine's lock.
class TSoundDigest : public ZBaseObject
{
public:
    // One column. Frames are inclusive at both ends.
    struct SampleDigest
    {
        std::int64_t m_nFirst = 0;
        std::int64_t m_nLast = 0;
        std::int16_t m_nMaxLeft = 0;
        std::int16_t m_nMinLeft = 0;
        std::int16_t m_nMaxRight = 0;
        std::int16_t m_nMinRight = 0;

        friend bool operator==(const SampleDigest &, const SampleDigest &) = default;
    };
    using t_vecDigest = std::vector<SampleDigest>;

    static constexpr std::int64_t s_nCacheFrames = 131072;

    TSoundDigest();
    ~TSoundDigest() override;

    // True when the source is ready (at once when it already is); false when there is no source
    // to open. May throw what opening the source throws.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // One frame as stored: the left sample in the low 16 bits, the right in the high 16 bits;
    // 0 for a frame the source does not have.
    virtual std::uint32_t GetSample(std::int64_t nFrame) = 0;

    // A new path closes the old source, empties the cache and opens the new one (whose
    // exceptions pass to the caller); the same path changes nothing.
    void SetFileName(const std::string &path);
    [[nodiscard]] const std::string &GetFileName() const { return m_strFileName; }

    // Frames nFirst.. of the source, at most nCount, replacing what the vector held; the vector
    // is left as it was when the source cannot be opened.
    void GetSamples(
        WaveFileUtils::t_vecSamples &vSamples, std::int64_t nFirst, std::uint32_t nCount);

    // Starts a request for nColumns columns over frames nFirst..nLast (nLast -1: to the last
    // frame). Returns the columns accepted, 0 when refused.
    std::uint32_t BeginDigest(std::int64_t nFirst, std::int64_t nLast, std::uint32_t nColumns);
    // Computes further columns of the request for at most about 100 ms and returns only those in
    // vColumns; the result is the request's running total of columns done.
    std::uint32_t DigestSome(t_vecDigest &vColumns);

    [[nodiscard]] std::int64_t GetFrameCount() const { return m_nFrameCount; }
    // The request's range as settled by BeginDigest; -1 when there is none.
    [[nodiscard]] std::int64_t GetFirstFrame() const { return m_nFirst; }
    [[nodiscard]] std::int64_t GetLastFrame() const { return m_nLast; }

protected:
    // The cache of the subclasses' GetSample: m_nCacheCount frames from m_nCacheFirst.
    [[nodiscard]] bool IsCached(std::int64_t nFrame) const
    {
        return m_nCacheFirst >= 0 && nFrame >= m_nCacheFirst
            && nFrame < m_nCacheFirst + m_nCacheCount;
    }
    void EmptyCache();

    std::string m_strFileName;
    std::int64_t m_nFrameCount = 0;
    std::vector<std::uint32_t> m_vCache;
    std::int64_t m_nCacheFirst = -1;
    std::int64_t m_nCacheCount = 0;

private:
    void DigestColumn(SampleDigest &column);

    std::int64_t m_nFirst = -1;
    std::int64_t m_nLast = -1;
    double m_dFramesPerColumn = 0.0;
    std::uint32_t m_dwStep = 0;
    std::uint32_t m_dwDone = 0;
    std::uint32_t m_dwCount = 0;
};
