#pragma once

#include <filesystem>
#include <string_view>

// The image recorder's record of what was asked of it, one operation a line, appended to
// "recorder.log" in its folder so that a test can read back the order of events.
class ImageOperationLog
{
public:
    explicit ImageOperationLog(std::filesystem::path folder);

    // A line that cannot be written is dropped; the log never fails an operation.
    void Append(std::string_view line) const;

    [[nodiscard]] std::filesystem::path Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
