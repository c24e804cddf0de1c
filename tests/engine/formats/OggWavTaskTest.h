#pragma once

#include "engine/tasks/TTask.h"
#include "tests/engine/tasks/ChainRunner.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

// One engine and a temporary folder, with a source and a destination path in the store under
// "SrcFile" and "DstFile" as the import and export runs put them.
class OggWavTaskTest : public ::testing::Test
{
protected:
    OggWavTaskTest(const char *pszSource, const char *pszDestination)
        : source(dir.file(pszSource))
        , destination(dir.file(pszDestination))
    {
        chain.Store().SetString("SrcFile", source);
        chain.Store().SetString("DstFile", destination);
    }

    // Adds the task, runs the chain and gives the engine's status.
    std::string Run(TTask *pTask)
    {
        chain.Add(pTask);
        return chain.Run();
    }

    TempDir dir;
    const std::string source;
    const std::string destination;
    ChainRunner chain;
};
