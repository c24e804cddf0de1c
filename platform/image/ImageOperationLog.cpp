/*
 * Appends each line to recorder.log by opening the file in append mode for that line and closing
 * it again, so every copy of a log writes to the same file without holding a descriptor open.
 */
#include "platform/image/ImageOperationLog.h"

#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

ImageOperationLog::ImageOperationLog(std::filesystem::path folder)
    : m_path(std::move(folder) / "recorder.log")
{ }

void ImageOperationLog::Append(std::string_view line) const
{
    const int fd =
        ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::string strLine(line);
    strLine += '\n';
    // One write of a whole line keeps lines of concurrent writers apart.
    [[maybe_unused]] const ssize_t nWritten = ::write(fd, strLine.data(), strLine.size());
    ::close(fd);
}
