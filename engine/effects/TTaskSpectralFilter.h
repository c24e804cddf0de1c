#pragma once

#include "engine/effects/FILTER.h"
#include "engine/effects/MRFFT.h"
#include "engine/effects/TSoftEdges.h"
#include "engine/tasks/TTaskCopySound.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// What the filter tasks share: each block of the range is filtered on its own, channel by
// channel, blended with the source over the soft edges, clipped to 16 bits and written. No
// samples carry from one block to the next. Both channels on the task's thread: a helper
// thread for one of them cost more processor time than it saved in waiting. Threads as
// TTaskCopySound.
class TTaskSpectralFilter : public TTaskCopySound
{
public:
    // nLast must be a real frame of the source: the soft end counts from it.
    TTaskSpectralFilter(const std::string &srcKey, std::int64_t nFirst, std::int64_t nLast,
        const std::string &dstKey, bool bAppend, std::int32_t nSoftStart, std::int32_t nSoftEnd);

protected:
    std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset, std::int64_t nFrame,
        std::uint8_t *pBuffer, std::int32_t nByteCount) override;

    // Filters one channel of a block of at least two samples into vOut (sized as vSource).
    virtual void FilterChannel(const std::vector<double> &vSource, std::vector<double> &vOut) = 0;

    // trunc(1 / width): the zeros wanted behind a block for an edge of that width.
    [[nodiscard]] static std::int32_t PadFor(double dWidth);
    // A filter of the samples with that padding, its transform's tables made once per length
    // for the whole task; throws std::bad_alloc when it cannot be made.
    [[nodiscard]] std::unique_ptr<FILTER> NewFilter(
        const std::vector<double> &vSamples, std::int32_t nPad);
    // The same for what source.HighPass(vGains, out) writes; source is used up.
    [[nodiscard]] std::unique_ptr<FILTER> NewFilter(
        std::unique_ptr<FILTER> pSource, const std::vector<double> &vGains, std::int32_t nPad);
    // The weights of FILTER::LowPassGains and FILTER::HighPassGains, made once per padded
    // length, kind and edge for the whole task.
    [[nodiscard]] const std::vector<double> &LowPassGains(
        const FILTER &filter, double dCutOff, double dWidth);
    [[nodiscard]] const std::vector<double> &HighPassGains(
        const FILTER &filter, double dCutOff, double dWidth);

private:
    const TSoftEdges m_softEdges;
    std::map<std::int64_t, std::unique_ptr<MRFFT>> m_mapTransforms;
    std::map<std::tuple<bool, std::int64_t, double, double>, std::vector<double>> m_mapGains;
    std::int64_t m_nProcessed = 0;
    // The block's arrays, kept from block to block.
    std::array<std::vector<double>, 2> m_vSource;
    std::array<std::vector<double>, 2> m_vFiltered;
};
