/*
 * Checks which burn device library the factory builds from the image-recorder environment
 * variables, and how the libburn library answers addresses. Because no recorder is attached,
 * enumeration may find nothing, so the name check over found drives may run zero times. Every
 * invalid address must fail in both GetDeviceName and CreateDevice, leave the output unchanged,
 * and fill the report.
 */
#include "platform/burn/BurnDeviceLibraryFactory.h"
#include "platform/image/ImageBurnDeviceLibrary.h"
#include "platform/linux/LibburnBurnDeviceLibrary.h"
#include "tests/platform/burn/ImageRecorderVariables.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

// The machine that runs the tests has no CD recorder: libburn runs for real, but only the paths
// that need no drive can be reached.
namespace {

using BurnDeviceLibraryTest = ImageRecorderVariablesTest;

TEST_F(BurnDeviceLibraryTest, TheImageRecorderOnlyWhenItIsAskedForAndWellFormed)
{
    EXPECT_NE(dynamic_cast<LibburnBurnDeviceLibrary *>(CreateBurnDeviceLibrary().get()), nullptr);
    ::setenv("KORVANTEL_IMAGE_RECORDER", m_folder.path().c_str(), 1);
    EXPECT_NE(dynamic_cast<ImageBurnDeviceLibrary *>(CreateBurnDeviceLibrary().get()), nullptr);
    ::setenv("KORVANTEL_IMAGE_RECORDER_PLAN", "address=1,2", 1);
    // A malformed plan makes the factory return no library at all, rather than falling back to
    // libburn.
    EXPECT_EQ(CreateBurnDeviceLibrary(), nullptr);
}

TEST_F(BurnDeviceLibraryTest, LibburnListsOnlyAddressesItCanOpenAndRefusesOthers)
{
    LibburnBurnDeviceLibrary library;
    // The library is started for as long as this object lives.
    const BurnLibraryUse use(library);
    ASSERT_TRUE(use.IsStarted());
    BurnCommandReport report;
    std::vector<BurnDeviceAddress> vFound;
    EXPECT_EQ(library.EnumerateDevices(report,
                  [&](std::uint8_t byReason, const BurnDeviceAddress &address) {
                      EXPECT_EQ(byReason, BurnDeviceLibrary::DeviceFound);
                      vFound.push_back(address);
                  }),
        0);
    for (const BurnDeviceAddress &address : vFound) {
        std::string strName;
        EXPECT_EQ(library.GetDeviceName(address, strName), 0);
        EXPECT_FALSE(strName.empty());
    }

    // Numbers beyond libburn's int, or an address no drive answers at.
    for (const BurnDeviceAddress &address : { BurnDeviceAddress { 5000000000, 0, 0, 0 },
             BurnDeviceAddress { 97, 98, 99, 100 }, BurnDeviceAddress { -1, 0, 0, 0 } }) {
        std::string strName = "unchanged";
        EXPECT_NE(library.GetDeviceName(address, strName), 0);
        EXPECT_EQ(strName, "unchanged");
        std::unique_ptr<BurnDevice> pDevice;
        BurnCommandReport createReport;
        EXPECT_NE(library.CreateDevice(pDevice, createReport, {}, address, {}), 0);
        EXPECT_EQ(pDevice, nullptr);
        EXPECT_FALSE(createReport.strError.empty());
        EXPECT_NE(createReport.nStatus, 0u);
    }
}

} // namespace
