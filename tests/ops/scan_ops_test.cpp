// The scanner operations with SANE's test backend: a scan's failure is the result's message and
// is reported to the sink at once; a Cancel is no failure and reports nothing.
#include "ops/scan_ops.h"
#include "res/string_ids.h"

#include "tests/support/sane_test_device.h"

#include <gtest/gtest.h>

namespace rastovec::ops {
namespace {

// Gives each test its own SANE test device. Google Test builds a new fixture object for every
// test, so no device state passes from one to the next.
class ScanOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Missing() returns what is lacking as text, or an empty string. A skip in SetUp keeps the
        // test's body from running.
        if (const std::string missing = testing::SaneTestDevice::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    }
    testing::SaneTestDevice m_sane;
};

TEST_F(ScanOpsTest, ADoneScanHoldsThePageAndReportsNothing) {
    // At 25 dots per inch, 20 mm by 10 mm comes to 19.7 by 9.8 pixels; the page expected below is
    // that size cut down to 19 by 9.
    devices::ScanSettings settings{25, devices::ScanMode::Colour, {{"br-x", "20"}, {"br-y", "10"}}};
    core::DibImage image;
    core::QuietProgress progress;
    const Result result = Scan("test:0", settings, image, progress);
    EXPECT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(image.GetWidth(), 19);
    EXPECT_EQ(image.GetHeight(), 9);
    EXPECT_TRUE(progress.Reported().empty());
}

TEST_F(ScanOpsTest, AFailureIsTheResultsMessageAndIsReported) {
    core::DibImage image;
    core::QuietProgress progress;
    const Result result = Scan("test:9", {}, image, progress);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.message.id, res::IDS_SCANNER_UNKNOWN_DEVICE_FMT);
    // Exactly one report: the failure must reach the sink, but not twice.
    ASSERT_EQ(progress.Reported().size(), 1u);
    EXPECT_EQ(progress.Reported()[0].Text(), result.message.Text());
}

TEST_F(ScanOpsTest, ACancelIsNoFailureAndReportsNothing) {
    // Asks for the cancel at the very first question.
    core::QuietProgress progress([] { return true; });
    core::DibImage image;
    const Result result = Scan("test:0", {10, devices::ScanMode::Grey, {}}, image, progress);
    EXPECT_EQ(result.outcome, Outcome::Cancelled);
    EXPECT_TRUE(result.Succeeded());
    // The result does carry a message, so a caller can show it; only the sink hears nothing.
    EXPECT_EQ(result.message.id, res::IDS_SCANNER_CANCELLED);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_TRUE(progress.Reported().empty());
}

TEST_F(ScanOpsTest, TheListAndTheLimitsComeFromTheDevice) {
    std::vector<devices::ScannerDevice> devices;
    ASSERT_TRUE(ListScanners(devices).Succeeded());
    // The size is asserted because the second entry is used by index below.
    ASSERT_EQ(devices.size(), 2u);
    devices::ScannerLimits limits;
    ASSERT_TRUE(ReadScannerLimits(devices[1].name, limits).Succeeded());
    EXPECT_EQ(limits.modes.size(), 3u);
    const Result unknown = ReadScannerLimits("test:9", limits);
    EXPECT_EQ(unknown.message.id, res::IDS_SCANNER_UNKNOWN_DEVICE_FMT);
}

}  // namespace
}  // namespace rastovec::ops
