#pragma once

#include "engine/effects/FILTER.h"
#include "engine/effects/MRFFT.h"
#include "engine/effects/TSoftEdges.h"
#include "engine/tasks/TTaskCopySound.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// What the filter tasks share: each block of the range is filtered on its own, channel by
// channel, blended with the source over the soft edges, clipped to 16 bits and written. No
// samples carry from one block to the next. The two channels of a block are filtered side by
// side: the left one on a helper thread that lives as long as the task. Threads as
// TTaskCopySound.
class TTaskSpectralFilter : public TTaskCopySound
{
public:
    // nLast must be a real frame of the source: the soft end counts from it.
    TTaskSpectralFilter(const std::string &srcKey, std::int64_t nFirst, std::int64_t nLast,
        const std::string &dstKey, bool bAppend, std::int32_t nSoftStart, std::int32_t nSoftEnd);
    ~TTaskSpectralFilter() override;

protected:
    std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset, std::int64_t nFrame,
        std::uint8_t *pBuffer, std::int32_t nByteCount) override;

    // Filters one channel of a block of at least two samples into vOut (sized as vSource).
    virtual void FilterChannel(const std::vector<double> &vSource, std::vector<double> &vOut) = 0;

    // trunc(1 / width): the zeros wanted behind a block for an edge of that width.
    [[nodiscard]] static std::int32_t PadFor(double dWidth);
    // A filter of the samples with that padding, its transform's tables made once per length
    // for the whole task; throws std::bad_alloc when it cannot be made. Any thread.
    [[nodiscard]] std::unique_ptr<FILTER> NewFilter(
        const std::vector<double> &vSamples, std::int32_t nPad);
    // The same for what source.HighPass(vGains, out) writes; source is used up.
    [[nodiscard]] std::unique_ptr<FILTER> NewFilter(
        std::unique_ptr<FILTER> pSource, const std::vector<double> &vGains, std::int32_t nPad);
    // The weights of FILTER::LowPassGains and FILTER::HighPassGains, made once per padded
    // length, kind and edge for the whole task. Any thread.
    [[nodiscard]] const std::vector<double> &LowPassGains(
        const FILTER &filter, double dCutOff, double dWidth);
    [[nodiscard]] const std::vector<double> &HighPassGains(
        const FILTER &filter, double dCutOff, double dWidth);

private:
    // The helper thread's loop: one channel per block, handed over under m_channelLock.
    void FilterLeftChannels(const std::stop_token &stop);

    const TSoftEdges m_softEdges;
    std::mutex m_transformsLock;
    std::map<std::int64_t, std::unique_ptr<MRFFT>> m_mapTransforms;
    std::map<std::tuple<bool, std::int64_t, double, double>, std::vector<double>> m_mapGains;
    std::int64_t m_nProcessed = 0;
    // The block's arrays, kept from block to block.
    std::array<std::vector<double>, 2> m_vSource;
    std::array<std::vector<double>, 2> m_vFiltered;
    std::mutex m_channelLock;
    std::condition_variable_any m_channelChanged;
    bool m_bLeftWanted = false;
    bool m_bLeftDone = false;
    std::exception_ptr m_pLeftError;
    // Last: stopped and joined before the fields it uses go.
    std::jthread m_leftThread;
};
