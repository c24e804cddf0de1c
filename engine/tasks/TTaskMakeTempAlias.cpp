#include "engine/tasks/TTaskMakeTempAlias.h"

#include "engine/base/FileStream.h"
#include "engine/base/ZLog.h"

#include <cerrno>
#include <memory>

#include <sys/stat.h>

namespace {

bool NameTaken(const std::string &path)
{
    struct stat status
    { };
    return ::lstat(path.c_str(), &status) == 0;
}

// The copy that is to replace the target is as private as the target before its first byte
// is written; the owner keeps the right to write it, which the copy needs. The rename that puts
// it in place gives it the target's permissions whole.
void TakeTargetPermissions(const std::string &target, FileStream &alias)
{
    struct stat status
    { };
    if (::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    try {
        alias.SetPermissions((status.st_mode & 07777) | S_IRUSR | S_IWUSR);
    } catch (const FileStreamError &) {
        // The rename still gives the saved file the target's permissions.
    }
}

} // namespace

TTaskMakeTempAlias::TTaskMakeTempAlias(const std::string &srcKey, const std::string &dstKey)
    : m_strSrcKey(srcKey)
    , m_strDstKey(dstKey)
{ }

void TTaskMakeTempAlias::DoTask()
{
    ZLog(0, "TTaskMakeTempAlias::DoTask", "Task %d", GetId());
    PostProgress();
    const std::string source = GetPropString(m_strSrcKey);
    const std::string::size_type nSlash = source.rfind('/');
    const std::string folder = nSlash == std::string::npos ? "." : source.substr(0, nSlash);

    // The name is claimed by creating it exclusively, without following a link: a name that
    // appears between the look and the copy, or a planted link, is never written through.
    // Any entry (a folder or a dangling link too) counts as taken.
    std::string candidate;
    for (long long n = 1;; ++n) {
        candidate = folder + "/~F000" + std::to_string(n);
        if (NameTaken(candidate))
            continue;
        int nError = 0;
        if (const std::unique_ptr<FileStream> pAlias =
                FileStream::Open(candidate, FileStream::Mode::CreateNew, &nError)) {
            TakeTargetPermissions(source, *pAlias);
            break;
        }
        // Another error (a read-only folder) will fail again for every name: the copy that
        // follows reports it.
        if (nError != EEXIST)
            break;
    }
    SetDone();
    if (ZPropStorePtr pStore = GetPropStore())
        pStore->SetString(m_strDstKey, candidate);
    PostFinished();
}
