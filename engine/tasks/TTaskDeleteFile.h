#pragma once

#include "engine/tasks/TTaskOneUnit.h"

#include <string>

// Deletes the file named under the key; a name that is no file counts as deleted.
class TTaskDeleteFile : public TTaskOneUnit
{
public:
    explicit TTaskDeleteFile(const std::string &key);

    void DoTask() override;

private:
    const std::string m_strKey;
};

using TTaskDeleteFilePtr = ZBaseObjectTypedPtr<TTaskDeleteFile>;
