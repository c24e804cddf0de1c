#pragma once

#include "engine/tasks/TTaskOneUnit.h"

#include <string>

// Finds the first free name "~F000<n>" in the folder of the file under the source key, claims
// it as a new empty file and stores its path under the destination key. Never fails.
class TTaskMakeTempAlias : public TTaskOneUnit
{
public:
    TTaskMakeTempAlias(const std::string &srcKey, const std::string &dstKey);

    void DoTask() override;

private:
    const std::string m_strSrcKey;
    const std::string m_strDstKey;
};

using TTaskMakeTempAliasPtr = ZBaseObjectTypedPtr<TTaskMakeTempAlias>;
