#pragma once

#include "engine/tasks/TTaskOneUnit.h"

#include <string>

// Puts the complete file named under the first key in place of the file named under the second
// in one rename, so that the second name holds the old file or the new one at every moment
// (TDestinationFile::Replace: flushed first, the replaced file's permissions, a link kept).
// Fails, changing nothing, where a user's file would be refused (not a regular file, not
// writable). The first file must stand in the folder of what is replaced.
class TTaskReplaceFile : public TTaskOneUnit
{
public:
    TTaskReplaceFile(const std::string &fromKey, const std::string &toKey);

    void DoTask() override;

private:
    const std::string m_strFromKey;
    const std::string m_strToKey;
};

using TTaskReplaceFilePtr = ZBaseObjectTypedPtr<TTaskReplaceFile>;
