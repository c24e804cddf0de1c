#pragma once

#include "engine/tasks/TTaskOneUnit.h"

#include <string>

// Makes a new empty file "fvw_…" in the temporary folder and stores its path under the key.
class TTaskMakeTempFile : public TTaskOneUnit
{
public:
    explicit TTaskMakeTempFile(const std::string &key);

    void DoTask() override;

private:
    const std::string m_strKey;
};

using TTaskMakeTempFilePtr = ZBaseObjectTypedPtr<TTaskMakeTempFile>;
