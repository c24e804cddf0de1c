#pragma once

#include "engine/tasks/TTaskOneUnit.h"

#include <string>

// Writes a track-format header of 0 frames into the file named under the key (created, or
// emptied when it exists).
class TTaskFormatEmptySndFile : public TTaskOneUnit
{
public:
    explicit TTaskFormatEmptySndFile(const std::string &key);

    void DoTask() override;

private:
    const std::string m_strKey;
};

using TTaskFormatEmptySndFilePtr = ZBaseObjectTypedPtr<TTaskFormatEmptySndFile>;
