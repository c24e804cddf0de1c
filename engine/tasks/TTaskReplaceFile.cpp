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
    // The text of the rename that this step replaces in the Save chain.
    if (TDestinationFile::Replace(GetPropString(m_strFromKey), GetPropString(m_strToKey)))
        SetDone();
    else
        SetStatus("Unable to rename file");
    PostFinished();
}
