#include "engine/tasks/TTaskDeleteFile.h"

#include "engine/base/ZLog.h"

#include <sys/stat.h>
#include <unistd.h>

TTaskDeleteFile::TTaskDeleteFile(const std::string &key)
    : m_strKey(key)
{ }

void TTaskDeleteFile::DoTask()
{
    ZLog(0, "TTaskDeleteFile::DoTask", "Task %d", GetId());
    PostProgress();
    const std::string path = GetPropString(m_strKey);
    // A folder is no file; a link is removed itself, never what it points to.
    struct stat status
    { };
    const bool bIsFile =
        !path.empty() && ::lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
    if (bIsFile && ::unlink(path.c_str()) != 0)
        SetStatus("Error deleting file");
    else
        SetDone();
    PostFinished();
}
