/*
 * Creates or empties the file whose path is stored under the task's key and writes an empty header
 * into it. Success is judged by whether the file exists afterwards, not by the write; a missing
 * path sets a status and touches nothing.
 */
#include "engine/tasks/TTaskFormatEmptySndFile.h"

#include "engine/base/FileStream.h"
#include "engine/base/ZLog.h"
#include "engine/wave/WaveFileUtils.h"

#include <exception>
#include <filesystem>

TTaskFormatEmptySndFile::TTaskFormatEmptySndFile(const std::string &key)
    : m_strKey(key)
{ }

void TTaskFormatEmptySndFile::DoTask()
{
    ZLog(0, "TTaskFormatEmptySndFile::DoTask", "Task %d", GetId());
    PostProgress();
    const std::string path = GetPropString(m_strKey);
    if (path.empty()) {
        SetStatus("Error getting the destination file");
        PostFinished();
        return;
    }
    // Only whether the file exists afterwards decides: a later append writes a missing header.
    try {
        FileStream stream(path, FileStream::Mode::Create);
        WaveFileUtils::WriteWavHeader(stream, 44, 0, 44100, 2, 16);
    } catch (const std::exception &) {
        ZLog(1, "TTaskFormatEmptySndFile::DoTask", "Header not written");
    }
    // The error_code overload of exists does not throw: a failed query counts as a missing file.
    std::error_code error;
    if (std::filesystem::exists(path, error))
        SetDone();
    else
        SetStatus("Unable to create file");
    PostFinished();
}
