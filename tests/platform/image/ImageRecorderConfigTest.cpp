/*
 * Checks how ImageRecorderConfig turns a plan string of semicolon-separated entries into recorder
 * settings and injected faults, and how it is chosen from the environment. ApplyPlan may be called
 * again on a configuration it has already changed, an empty plan leaves the defaults, and a plan
 * with any bad entry is refused with none of its entries applied.
 */
#include "platform/image/ImageRecorderConfig.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageRecorderConfig, ThePlanSetsFaultsAndPacing)
{
    ImageRecorderConfig config;
    ASSERT_TRUE(config.ApplyPlan(
        "no-recorder;block-size=0;complete=0x8004020F;fail=create-track:2;fail=open;"
        "delay-ms=50;hold=/tmp/hold;"));
    EXPECT_TRUE(config.bNoRecorder);
    EXPECT_FALSE(config.bNoDiscMaster);
    EXPECT_EQ(config.nBlockSize, 0);
    // The value is given in hex here; the second plan gives one in decimal, so both forms are
    // accepted.
    EXPECT_EQ(config.completion, 0x8004020Fu);
    ASSERT_EQ(config.vFailingSteps.size(), 2u);
    EXPECT_EQ(config.vFailingSteps[0].step, ImageRecorderStep::CreateTrack);
    // An explicit occurrence such as ":2" is kept as given; with no ":N" suffix the occurrence is
    // 0, while an explicit ":0" is refused as malformed.
    EXPECT_EQ(config.vFailingSteps[0].nOccurrence, 2);
    EXPECT_EQ(config.vFailingSteps[1].step, ImageRecorderStep::Open);
    EXPECT_EQ(config.vFailingSteps[1].nOccurrence, 0);
    EXPECT_EQ(config.stepDelay.count(), 50);
    EXPECT_EQ(config.holdFile, "/tmp/hold");

    // A second plan applies on top of the first: the no-master flag is set and the completion
    // value is replaced.
    ASSERT_TRUE(config.ApplyPlan("no-master;complete=2147746321"));
    EXPECT_TRUE(config.bNoDiscMaster);
    EXPECT_EQ(config.completion, 0x80040211u);
}

TEST(ImageRecorderConfig, ThePlanSetsTheDeviceCommandsAddressAndFaults)
{
    ImageRecorderConfig config;
    // The defaults, before any plan: address 9,0,0,0 and 360000 disc blocks.
    EXPECT_EQ(config.address, (BurnDeviceAddress { 9, 0, 0, 0 }));
    EXPECT_EQ(config.nDiscBlocks, 360000);
    ASSERT_TRUE(config.ApplyPlan("address=300,1,2,5000000000;drive=/dev/sr0;reader;no-tao;"
                                 "empty-error;empty-device;fail=write-track:2;fail=eject;"
                                 "disc-blocks=1200;full-speed-0"));
    // The last address field holds 5000000000, a value beyond 32 bits, while a negative field is
    // refused in the malformed test.
    EXPECT_EQ(config.address, (BurnDeviceAddress { 300, 1, 2, 5000000000 }));
    EXPECT_EQ(config.strDriveName, "/dev/sr0");
    EXPECT_TRUE(config.bReader);
    EXPECT_TRUE(config.bNoTrackAtOnce);
    EXPECT_TRUE(config.bEmptyErrors);
    EXPECT_TRUE(config.bEmptyDevice);
    EXPECT_EQ(config.nDiscBlocks, 1200);
    EXPECT_TRUE(config.bFullDiscSpeedZero);
    ASSERT_EQ(config.vFailingSteps.size(), 2u);
    EXPECT_EQ(config.vFailingSteps[0].step, ImageRecorderStep::WriteTrack);
    EXPECT_EQ(config.vFailingSteps[0].nOccurrence, 2);
    EXPECT_EQ(config.vFailingSteps[1].step, ImageRecorderStep::Eject);
}

TEST(ImageRecorderConfig, AnEmptyPlanChangesNothing)
{
    ImageRecorderConfig config;
    ASSERT_TRUE(config.ApplyPlan(""));
    EXPECT_EQ(config.nBlockSize, 2352);
    EXPECT_EQ(config.nMaxWriteSpeed, 24);
    EXPECT_FALSE(config.completion);
    EXPECT_TRUE(config.vFailingSteps.empty());
}

TEST(ImageRecorderConfig, AMalformedPlanIsRefusedWhole)
{
    // Each plan fails on one entry; "no-recorder;speed=4" shows that a valid entry before an
    // unknown one still leaves bNoRecorder unset.
    for (const char *pPlan : { "fail=burn", "fail=open:0", "address=1,2,3", "address=1,2,3,4,5",
             "address=1,-2,3,4", "fail=open:x", "block-size=", "complete=0xZZ", "delay-ms=-1",
             "hold=", "unknown", "no-recorder;speed=4", "disc-blocks=-1", "disc-blocks=x" }) {
        ImageRecorderConfig config;
        EXPECT_FALSE(config.ApplyPlan(pPlan)) << pPlan;
        EXPECT_FALSE(config.bNoRecorder) << pPlan;
        EXPECT_TRUE(config.vFailingSteps.empty()) << pPlan;
    }
}

// The test changes the process environment, so it removes the variable again at its end to keep
// other tests independent of it.
TEST(ImageRecorderConfig, SelectedOnlyByTheFolderVariable)
{
    ::unsetenv("KORVANTEL_IMAGE_RECORDER");
    EXPECT_FALSE(ImageRecorderConfig::IsSelected());
    EXPECT_FALSE(ImageRecorderConfig::FromEnvironment());
    ::setenv("KORVANTEL_IMAGE_RECORDER", "/tmp/discs", 1);
    EXPECT_TRUE(ImageRecorderConfig::IsSelected());
    const auto config = ImageRecorderConfig::FromEnvironment();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->folder, "/tmp/discs");
    // The configuration built from the environment takes the folder from the variable and a fixed
    // default name.
    EXPECT_EQ(config->strName, "Image Recorder");
    ::unsetenv("KORVANTEL_IMAGE_RECORDER");
}

} // namespace
