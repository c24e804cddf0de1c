#pragma once

#include "tests/support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Tests that choose between the real recorder and the image recorder: every variable of the
// image recorder is cleared before and after each test, and a folder is at hand for it.
class ImageRecorderVariablesTest : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void Clear()
    {
        for (const char *pName : { "KORVANTEL_IMAGE_RECORDER", "KORVANTEL_IMAGE_RECORDER_NAME",
                 "KORVANTEL_IMAGE_RECORDER_MAX_SPEED", "KORVANTEL_IMAGE_RECORDER_PLAN" })
            ::unsetenv(pName);
    }

    TempDir m_folder;
};
