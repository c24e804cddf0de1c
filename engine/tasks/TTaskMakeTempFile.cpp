/*
 * Creates a uniquely named empty file in the temporary folder with mkstemp and stores its path in
 * the property store for the tasks after this one. On failure it sets a status and stores nothing.
 */
#include "engine/tasks/TTaskMakeTempFile.h"

#include "engine/base/ZLog.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <stdlib.h>
#include <vector>

#include <unistd.h>

TTaskMakeTempFile::TTaskMakeTempFile(const std::string &key)
    : m_strKey(key)
{ }

void TTaskMakeTempFile::DoTask()
{
    ZLog(0, "TTaskMakeTempFile::DoTask", "Task %d", GetId());
    PostProgress();
    // An empty folder is what Qt gives for a temporary folder that does not exist.
    const std::string folder = QFile::encodeName(QDir::tempPath()).toStdString();
    const std::string pattern = folder + "/fvw_XXXXXX";
    // mkstemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated buffer
    // rather than the string's own storage.
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    const int nDescriptor = folder.empty() ? -1 : ::mkstemp(path.data());
    if (nDescriptor >= 0)
        ::close(nDescriptor);
    std::error_code error;
    if (nDescriptor < 0 || !std::filesystem::exists(path.data(), error)) {
        SetStatus("Unable to create temp file");
    } else {
        SetDone();
        if (ZPropStorePtr pStore = GetPropStore())
            pStore->SetString(m_strKey, path.data());
    }
    PostFinished();
}
