#include "engine/tasks/TTaskRenameFile.h"

#include "engine/base/ZLog.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool NameIsFree(const std::string &path)
{
    struct stat status
    { };
    return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

// Never replaces an existing target. Filesystems that refuse the no-replace flag get a hard
// link (which fails on an existing name) and the removal of the old name; those that refuse
// links as well (FAT, some network shares) get a plain rename once the target is seen absent.
bool MoveWithoutReplacing(const std::string &from, const std::string &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0)
            return true;
        ::unlink(to.c_str());
        return false;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    return NameIsFree(to) && std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

TTaskRenameFile::TTaskRenameFile(const std::string &fromKey, const std::string &toKey)
    : m_strFromKey(fromKey)
    , m_strToKey(toKey)
{ }

void TTaskRenameFile::DoTask()
{
    ZLog(0, "TTaskRenameFile::DoTask", "Task %d", GetId());
    PostProgress();
    const std::string from = GetPropString(m_strFromKey);
    const std::string to = GetPropString(m_strToKey);
    if (!from.empty() && !to.empty() && MoveWithoutReplacing(from, to))
        SetDone();
    else
        SetStatus("Unable to rename file");
    PostFinished();
}
