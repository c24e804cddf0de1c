#include "platform/image/ImageCueSheet.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageCueSheet, TracksStartWhereThePreviousOnesEndInMinutesSecondsAndFrames)
{
    // 3 blocks, then a minute and one block (4,501 blocks at 75 a second), then 1 block.
    EXPECT_EQ(ImageCueSheet::Text("disc1.bin", { 3, 4501, 1 }),
        "FILE \"disc1.bin\" BINARY\n"
        "  TRACK 01 AUDIO\n"
        "    INDEX 01 00:00:00\n"
        "  TRACK 02 AUDIO\n"
        "    INDEX 01 00:00:03\n"
        "  TRACK 03 AUDIO\n"
        "    INDEX 01 01:00:04\n");
}

} // namespace
