/*
 * Keeps name and device id pairs in insertion order; SetValue and Value find the first pair by
 * exact name with a linear search.
 */
#include "burn/TRecorderList.h"

#include <algorithm>

void TRecorderList::SetValue(const std::string &strName, const std::string &strDeviceId)
{
    const auto it = std::find_if(
        m_vLines.begin(), m_vLines.end(), [&](const Line &line) { return line.first == strName; });
    if (it == m_vLines.end())
        Add(strName, strDeviceId);
    else
        it->second = strDeviceId;
}

void TRecorderList::Add(const std::string &strName, const std::string &strDeviceId)
{
    m_vLines.emplace_back(strName, strDeviceId);
}

std::string TRecorderList::Value(const std::string &strName) const
{
    const auto it = std::find_if(
        m_vLines.begin(), m_vLines.end(), [&](const Line &line) { return line.first == strName; });
    // An unknown name returns the same empty id as a line stored with an empty one.
    return it == m_vLines.end() ? std::string() : it->second;
}
