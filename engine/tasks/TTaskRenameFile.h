#pragma once

#include "engine/tasks/TTaskOneUnit.h"

#include <string>

// Moves the file named under the first key to the name under the second; fails, changing
// nothing, when the second name exists.
class TTaskRenameFile : public TTaskOneUnit
{
public:
    TTaskRenameFile(const std::string &fromKey, const std::string &toKey);

    void DoTask() override;

private:
    const std::string m_strFromKey;
    const std::string m_strToKey;
};

using TTaskRenameFilePtr = ZBaseObjectTypedPtr<TTaskRenameFile>;
