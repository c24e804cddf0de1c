#pragma once

#include "engine/base/ZBaseObjectTypedPtr.h"
#include "engine/tasks/TTask.h"
#include "engine/wave/TSoundDigest.h"
#include "engine/wave/TSoundDigestWav.h"

#include <cstdint>
#include <string>

// The editor's waveform overview as a task on its own engine: each request restarts the engine,
// and DoTask computes the columns in slices of at most 100 ms, posting progress after each.
// SetRequest, CopyDigest and the getters run on the user-interface thread, DoTask on the
// engine's worker; every field both touch is guarded by the engine's lock, so a user-interface
// call may wait for up to one slice.
class TTaskGetDigest : public TTask
{
public:
    TTaskGetDigest();
    ~TTaskGetDigest() override;

    void DoTask() override;
    // Columns requested and columns done.
    [[nodiscard]] std::int32_t GetTotal() const override;
    [[nodiscard]] std::int32_t GetDone() const override;
    [[nodiscard]] bool IsDone() const override;

    // Call after the task was added to its engine. nLast -1 means the file's last frame.
    void SetRequest(
        const std::string &path, std::int64_t nFirst, std::int64_t nLast, std::uint32_t nColumns);
    // Copies as many columns of the digest so far as the caller's vector is long.
    void CopyDigest(TSoundDigest::t_vecDigest &vColumns) const;

    // The range the reader settled for the request, and the file's frame count.
    [[nodiscard]] std::int64_t GetFirstFrame() const;
    [[nodiscard]] std::int64_t GetLastFrame() const;
    [[nodiscard]] std::int64_t GetFrameCount() const;

private:
    std::string m_strFileName;
    std::string m_strStatus;
    std::int64_t m_nFirst = -1;
    std::int64_t m_nLast = -1;
    std::int64_t m_nFrameCount = 0;
    std::uint32_t m_dwDigestCount = 0;
    std::uint32_t m_dwDone = 0;
    TSoundDigestWavPtr m_pReader;
    TSoundDigest::t_vecDigest m_vDigest;
};

using TTaskGetDigestPtr = ZBaseObjectTypedPtr<TTaskGetDigest>;
