/*
 * Checks that CreateDiscMaster builds the libburn master by default, and the image master when a
 * folder is named in the environment. The image recorder takes its display name and maximum speed
 * from further variables. An empty folder value selects nothing, while a no-master plan, a failing
 * plan or a malformed speed makes the factory return null.
 */
#include "platform/burn/DiscMasterFactory.h"

#include "platform/image/ImageDiscMaster.h"
#include "platform/linux/LibburnDiscMaster.h"
#include "tests/platform/burn/ImageRecorderVariables.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using DiscMasterFactoryTest = ImageRecorderVariablesTest;

TEST_F(DiscMasterFactoryTest, TheRealRecorderUnlessTheImageRecorderIsAskedFor)
{
    const auto pMaster = CreateDiscMaster();
    EXPECT_NE(dynamic_cast<LibburnDiscMaster *>(pMaster.get()), nullptr);

    ::setenv("KORVANTEL_IMAGE_RECORDER", "", 1);
    EXPECT_NE(dynamic_cast<LibburnDiscMaster *>(CreateDiscMaster().get()), nullptr)
        << "an empty folder selects nothing";
}

TEST_F(DiscMasterFactoryTest, TheImageRecorderWithItsNameAndSpeed)
{
    ::setenv("KORVANTEL_IMAGE_RECORDER", m_folder.path().c_str(), 1);
    ::setenv("KORVANTEL_IMAGE_RECORDER_NAME", "Test Writer", 1);
    ::setenv("KORVANTEL_IMAGE_RECORDER_MAX_SPEED", "16", 1);
    const auto pMaster = CreateDiscMaster();
    ASSERT_NE(dynamic_cast<ImageDiscMaster *>(pMaster.get()), nullptr);
    ASSERT_EQ(pMaster->Open(), DiscMasterResult::Ok);
    const auto recorders = pMaster->EnumDiscRecorders();
    ASSERT_TRUE(recorders && recorders->size() == 1);
    const auto &pRecorder = recorders->front();
    ASSERT_TRUE(pRecorder->GetDisplayNames());
    // The name variable is split into vendor and product, and rejoined with one space it must read
    // back unchanged.
    EXPECT_EQ(
        pRecorder->GetDisplayNames()->strVendor + " " + pRecorder->GetDisplayNames()->strProduct,
        "Test Writer");
    EXPECT_EQ(pRecorder->GetPath(), "image:" + m_folder.path().string());
    EXPECT_EQ(pRecorder->GetRecorderProperties()->ReadInt("MaxWriteSpeed"), 16);
}

TEST_F(DiscMasterFactoryTest, NoDiscMasterWhenThePlanSaysSoOrTheVariablesAreMalformed)
{
    ::setenv("KORVANTEL_IMAGE_RECORDER", m_folder.path().c_str(), 1);
    ::setenv("KORVANTEL_IMAGE_RECORDER_PLAN", "no-master", 1);
    EXPECT_EQ(CreateDiscMaster(), nullptr);
    ::setenv("KORVANTEL_IMAGE_RECORDER_PLAN", "fail=nowhere", 1);
    EXPECT_EQ(CreateDiscMaster(), nullptr);
    ::setenv("KORVANTEL_IMAGE_RECORDER_PLAN", "", 1);
    ::setenv("KORVANTEL_IMAGE_RECORDER_MAX_SPEED", "fast", 1);
    EXPECT_EQ(CreateDiscMaster(), nullptr);
}

} // namespace
