#include "engine/tasks/TTaskReplaceFile.h"

#include "engine/base/ZLog.h"
#include "engine/tasks/TDestinationFile.h"

TTaskReplaceFile::TTaskReplaceFile(const std::string &fromKey, const std::string &toKey)
    : m_strFromKey(fromKey)
    , m_strToKey(toKey)
{ }

void TTaskReplaceFile::DoTask()
{
    ZLog(0, "TTaskReplaceFile::DoTask", "Task %d", GetId());
    PostProgress();
    // A stop up to the rename leaves the target as it was, and is no failure to report. The
    // text is that of the rename that this step replaces in the Save chain.
    if (TDestinationFile::Replace(
            GetPropString(m_strFromKey), GetPropString(m_strToKey), [this] { return IsStopped(); }))
        SetDone();
    else if (!IsStopped())
        SetStatus("Unable to rename file");
    PostFinished();
}
