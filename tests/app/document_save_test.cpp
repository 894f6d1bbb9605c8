// CRastoDoc's save through the save layer: a picture saved through a symbolic link lands in
// the file the link names, and a failed save names the system's reason with its own texts.
#include "app/rasto_doc.h"
#include "core/headless_platform.h"
#include "tests/support/device_nodes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace rastovec::app {
namespace {

namespace fs = std::filesystem;
using Event = core::HeadlessPlatform::EventType;

// The order of the members matters. The platform exists before it is installed, the scratch folder
// before the reference into it, and destruction runs the other way round, so the document goes
// first while the platform is still installed.
struct DocumentSave : ::testing::Test {
    DocumentSave() {
        doc.m_dibImage.Create(6, 5, 24);
        // Three different channel values make a swapped channel visible when the file is read
        // back.
        doc.m_dibImage.SetPixel(3, 2, 10, 20, 30);
        // Set so that a successful save has a flag to clear and a failed one has a flag to keep.
        doc.SetModifiedFlag(true);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    rastovec::testing::ScratchDir scratch;
    const fs::path& dir = scratch.Path();
    CRastoDoc doc;
};

TEST_F(DocumentSave, ThroughALinkTheNamedFileGetsThePictureAndTheLinkStays) {
    fs::create_directory(dir / "pictures");
    std::ofstream(Path("pictures/plan.bmp")) << "old";
    // The link's target is relative, so it resolves against the folder of the link and not against
    // the working directory.
    fs::create_symlink("pictures/plan.bmp", dir / "link.bmp");
    std::string error;
    ASSERT_TRUE(doc.OnSaveDocument(Path("link.bmp"), &error)) << error;
    // A save that renamed a finished file over the link would turn the link into a plain file and
    // leave the old contents in the target.
    EXPECT_TRUE(fs::is_symlink(dir / "link.bmp"));
    EXPECT_EQ(fs::read_symlink(dir / "link.bmp"), "pictures/plan.bmp");
    EXPECT_FALSE(doc.IsModified());
    // The document keeps the name it was given, not the resolved one.
    EXPECT_EQ(doc.GetPathName(), Path("link.bmp"));
    // A second document proves that the pixel comes from the file and not from memory.
    CRastoDoc back;
    ASSERT_TRUE(back.OnOpenDocument(Path("pictures/plan.bmp")));
    uint8_t r = 0, g = 0, b = 0;
    ASSERT_TRUE(back.m_dibImage.GetPixel(3, 2, &r, &g, &b));
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{10, 20, 30}));
}

TEST_F(DocumentSave, AFullDeviceNamesTheReasonAndShowsTheSaveError) {
    // An empty result means the device is not available here, so the test is skipped and not
    // failed.
    const std::string full = rastovec::testing::DeviceNode(dir, "device", 1, 7, "/dev/full");
    if (full.empty()) GTEST_SKIP() << "no full device to write";
    fs::create_symlink(full, dir / "full.bmp");
    std::string error;
    EXPECT_FALSE(doc.OnSaveDocument(Path("full.bmp"), &error));
    // The device can be opened but refuses the data, so this failure comes from writing. The
    // reason reaches the caller through error, while the box shows the general text alone.
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(platform.TextsOf(Event::MessageBox), std::vector<std::string>{"Error Saving Bitmap File"});
    EXPECT_EQ(platform.StatusText(core::StatusPane::Message), "Error Saving Bitmap File");
    EXPECT_TRUE(doc.IsModified());  // closing still asks
    // The node must still be a device: replacing it by a regular file would hide the failure.
    EXPECT_TRUE(fs::is_character_file(full));
    EXPECT_TRUE(fs::is_symlink(dir / "full.bmp"));
}

TEST_F(DocumentSave, AFileThatCannotBeOpenedIsReportedAndThePictureStaysModified) {
    const std::string target = Path("no-such-folder/plan.bmp");
    std::string error;
    EXPECT_FALSE(doc.OnSaveDocument(target, &error));
    EXPECT_EQ(error, "No such file or directory");
    // A failed open is reported differently from a failed write: the box itself names the path and
    // the reason.
    EXPECT_EQ(platform.TextsOf(Event::MessageBox),
              std::vector<std::string>{"Unable to open file for saving:\n" + target + "\nNo such file or directory"});
    EXPECT_TRUE(doc.IsModified());
    // A failed save does not adopt the target as the document's name.
    EXPECT_TRUE(doc.GetPathName().empty());
}

}  // namespace
}  // namespace rastovec::app
