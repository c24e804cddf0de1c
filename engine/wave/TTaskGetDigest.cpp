/*
 * Runs a waveform digest as a task. SetRequest, under the engine's lock, points the WAV reader at
 * the file, starts its request and restarts the task. DoTask then calls DigestSome slice by slice,
 * appending each slice's columns to m_vDigest and posting progress, until the accepted count is
 * reached, the task stops or a status is set. The getters and CopyDigest read the same fields
 * under that lock.
 */
#include "engine/wave/TTaskGetDigest.h"

#include "engine/base/ZLog.h"
#include "engine/tasks/TTaskDoerAutoLock.h"
#include "engine/wave/WaveFileUtils.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <thread>

namespace {

const char *const s_pszErrorOpening = "Error opening file";
const char *const s_pszInvalidFormat = "Invalid file format";
const char *const s_pszErrorReading = "Error reading file";

// Clamps to the largest int32, so a count above 2,147,483,647 columns reports as that maximum
// instead of turning negative.
std::int32_t ToUnits(std::uint32_t dwColumns)
{
    return static_cast<std::int32_t>(
        std::min<std::uint32_t>(dwColumns, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

TTaskGetDigest::TTaskGetDigest()
    : m_pReader(new TSoundDigestWav)
{ }

TTaskGetDigest::~TTaskGetDigest()
{
    TTaskDoerAutoLock lock(DoerPointer());
    m_pReader = nullptr;
}

void TTaskGetDigest::SetRequest(
    const std::string &path, std::int64_t nFirst, std::int64_t nLast, std::uint32_t nColumns)
{
    TTaskDoerAutoLock lock(DoerPointer());
    m_strStatus.clear();
    m_vDigest.clear();
    m_strFileName = path;
    m_nFirst = nFirst;
    m_nLast = nLast;
    m_dwDigestCount = nColumns;
    m_dwDone = 0;

    std::uint32_t dwAccepted = 0;
    // SetFileName opens the new file here, so its exceptions become a status text; dwAccepted
    // stays 0 on any throw, so the request ends with no columns.
    try {
        m_pReader->SetFileName(path);
        dwAccepted = m_pReader->BeginDigest(nFirst, nLast, nColumns);
    } catch (const WaveFileUtils::FileOperation &) {
        m_strStatus = s_pszErrorOpening;
    } catch (const WaveFileUtils::BadFileFormat &) {
        m_strStatus = s_pszInvalidFormat;
    } catch (const std::exception &) {
        m_strStatus = s_pszErrorOpening;
    }
    // The run waits for the columns the reader took on: a refused request ends at once, with no
    // columns, instead of waiting for ones that never come.
    m_dwDigestCount = dwAccepted;

    // Taken from the reader, not the arguments: BeginDigest settles an nLast of -1 to a real
    // frame, and the reader reports -1 when it holds no request.
    m_nFirst = m_pReader->GetFirstFrame();
    m_nLast = m_pReader->GetLastFrame();
    m_nFrameCount = m_pReader->GetFrameCount();
    SetStatus(m_strStatus);
    Restart();
}

void TTaskGetDigest::DoTask()
{
    ZLog(0, "TTaskGetDigest::DoTask", "TTaskGetDigest::DoTask");
    TSoundDigestWavPtr pReader;
    {
        TTaskDoerAutoLock lock(DoerPointer());
        // A failure SetRequest found was cleared by the restart; it is this run's outcome.
        SetStatus(m_strStatus);
        pReader = m_pReader;
    }
    PostProgress();

    for (;;) {
        {
            TTaskDoerAutoLock lock(DoerPointer());
            // Ends before any slice when SetRequest recorded a failure, there is no reader, or the
            // file has no frames.
            if (!m_strStatus.empty() || !pReader || m_nFrameCount <= 0)
                break;
        }
        if (IsStopped())
            break;
        // Lets the user-interface thread in between two slices.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

        bool bEnded = false;
        {
            TTaskDoerAutoLock lock(DoerPointer());
            try {
                TSoundDigest::t_vecDigest vColumns;
                m_dwDone = pReader->DigestSome(vColumns);
                m_vDigest.insert(m_vDigest.end(), vColumns.begin(), vColumns.end());
                // Checked inside the lock together with m_dwDone, so a stop during the slice still
                // ends the run after that slice's columns are kept.
                bEnded = IsStopped() || m_dwDone >= m_dwDigestCount;
            } catch (const std::exception &) {
                // A failed slice leaves a status that the next loop test sees, ending the run with
                // the columns kept so far.
                m_strStatus = s_pszErrorReading;
                SetStatus(m_strStatus);
            }
        }
        if (bEnded) {
            ZLog(0, "TTaskGetDigest::DoTask", "IsStopped() || m_dwDone >= m_dwDigestCount");
            PostProgress();
            break;
        }
        PostProgress();
    }
    PostFinished();
}

std::int32_t TTaskGetDigest::GetTotal() const
{
    TTaskDoerAutoLock lock(DoerPointer());
    return ToUnits(m_dwDigestCount);
}

std::int32_t TTaskGetDigest::GetDone() const
{
    TTaskDoerAutoLock lock(DoerPointer());
    return ToUnits(m_dwDone);
}

bool TTaskGetDigest::IsDone() const
{
    TTaskDoerAutoLock lock(DoerPointer());
    return m_dwDone >= m_dwDigestCount;
}

void TTaskGetDigest::CopyDigest(TSoundDigest::t_vecDigest &vColumns) const
{
    TTaskDoerAutoLock lock(DoerPointer());
    // Copies only the smaller count: a caller vector of 500 with 120 columns done gets the first
    // 120, and its other elements are left untouched.
    const std::size_t nCount = std::min(vColumns.size(), m_vDigest.size());
    std::copy_n(m_vDigest.begin(), nCount, vColumns.begin());
}

std::int64_t TTaskGetDigest::GetFirstFrame() const
{
    TTaskDoerAutoLock lock(DoerPointer());
    return m_nFirst;
}

std::int64_t TTaskGetDigest::GetLastFrame() const
{
    TTaskDoerAutoLock lock(DoerPointer());
    return m_nLast;
}

std::int64_t TTaskGetDigest::GetFrameCount() const
{
    TTaskDoerAutoLock lock(DoerPointer());
    return m_nFrameCount;
}
