/*
 * Keeps the percentage progress of TTaskPercent. Progress values are clamped into 0 … total, and
 * the error text stays that of the first failure until ResetRun.
 */
#include "engine/tasks/TTaskPercent.h"

#include <algorithm>

void TTaskPercent::Prepare()
{
    m_nTotal = s_nTotalUnits;
}

std::int32_t TTaskPercent::Percent(std::int64_t nPart, std::int64_t nWhole)
{
    if (nWhole <= 0 || nPart <= 0)
        return 0;
    if (nPart >= nWhole)
        return s_nTotalUnits;
    // The 128-bit product cannot overflow for any 64-bit nPart; for example, nPart 3 of nWhole 8
    // gives 300 / 8 = 37.
    return static_cast<std::int32_t>(static_cast<__int128>(nPart) * s_nTotalUnits / nWhole);
}

void TTaskPercent::SetDone(std::int32_t nDone)
{
    m_nDone = std::clamp(nDone, 0, std::max(m_nTotal.load(), 0));
}

void TTaskPercent::SetDone(std::int64_t nPart, std::int64_t nWhole)
{
    // Capping at total − 1 keeps IsDone false until Complete: 100 bytes of 100 still report 99.
    SetDone(std::min(Percent(nPart, nWhole), m_nTotal.load() - 1));
}

void TTaskPercent::Complete()
{
    if (m_nDone < m_nTotal) {
        m_nDone = m_nTotal.load();
        PostProgress();
    }
}

void TTaskPercent::Fail(const std::string &text)
{
    if (m_strError.empty()) {
        m_strError = text;
        SetStatus(text);
    }
    // A failure ends the run: the window hears of it whatever the pace of progress.
    PostFinished();
}

void TTaskPercent::ResetRun()
{
    m_strError.clear();
    m_nDone = 0;
}
