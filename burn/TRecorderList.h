#pragma once

#include <string>
#include <utility>
#include <vector>

// The recorders of one burn method as name=device id lines, in order: the name is what the
// user sees, the device id what the burn routine gets.
class TRecorderList
{
public:
    using Line = std::pair<std::string, std::string>;

    void Clear() { m_vLines.clear(); }
    // Replaces the device id of the first line with that name, or appends a line.
    void SetValue(const std::string &strName, const std::string &strDeviceId);
    // Appends a line, even when the name is listed already.
    void Add(const std::string &strName, const std::string &strDeviceId);
    // The device id of the first line with that name; empty when there is none.
    [[nodiscard]] std::string Value(const std::string &strName) const;

    [[nodiscard]] const std::vector<Line> &Lines() const { return m_vLines; }

private:
    std::vector<Line> m_vLines;
};
