// WorkImage: sizes, the three failure messages, and complete release after row rotation.
#include "core/headless_platform.h"
#include "core/work_image.h"

#include <gtest/gtest.h>

#include <utility>

namespace rastovec::core {
namespace {

using Event = HeadlessPlatform::EventType;

TEST(WorkImage, RowsAreSeparateBlocksOfTheColumnCount) {
    HeadlessPlatform platform;
    ScopedPlatform installed(platform);
    WorkImage* image = NewWorkImage(4, 7);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->nRows, 4);
    EXPECT_EQ(image->nCols, 7);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 7; ++c) image->pRow[r][c] = static_cast<uint8_t>(r * 7 + c);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(image->pRow[r][6], r * 7 + 6);
    // Rotating the table (as the tracer's three-row window does) still releases every block.
    std::swap(image->pRow[0], image->pRow[2]);
    std::swap(image->pRow[1], image->pRow[3]);
    FreeWorkImage(image);  // the leak checker of the sanitizer build proves the release
    EXPECT_TRUE(platform.Events().empty());
}

// A large raster's rows share one mapping: each row still holds its own nCols bytes (no row
// overlaps the next, for odd widths too), and rotating rows within it is allowed.
TEST(WorkImage, RowsOfALargeRasterAreDistinctAndKeepTheirBytes) {
    HeadlessPlatform platform;
    ScopedPlatform installed(platform);
    for (const auto& [rows, cols] : {std::pair{1500, 3001}, std::pair{5000, 1024}}) {
        WorkImage* image = NewWorkImage(rows, cols);
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image->pMapped, nullptr) << rows << " x " << cols;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) image->pRow[r][c] = static_cast<uint8_t>(r * 31 + c);
        std::swap(image->pRow[0], image->pRow[rows - 1]);
        int bad = 0;
        for (int r = 0; r < rows; ++r) {
            const int was = r == 0 ? rows - 1 : r == rows - 1 ? 0 : r;
            for (int c = 0; c < cols; ++c) bad += image->pRow[r][c] != static_cast<uint8_t>(was * 31 + c);
        }
        EXPECT_EQ(bad, 0) << rows << " x " << cols;
        FreeWorkImage(image);
    }
    EXPECT_TRUE(platform.Events().empty());
}

TEST(WorkImage, ZeroSizesAreAccepted) {
    HeadlessPlatform platform;
    ScopedPlatform installed(platform);
    for (auto [rows, cols] : {std::pair{0, 0}, {0, 5}, {3, 0}}) {
        WorkImage* image = NewWorkImage(rows, cols);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->nRows, rows);
        FreeWorkImage(image);
    }
    EXPECT_TRUE(platform.Events().empty());
}

TEST(WorkImage, EachFailureShowsExactlyOneMessageAndYieldsNull) {
    struct Case {
        int rows, cols, failAt;
        const char* message;
    } cases[] = {
        {-1, 5, 0, "Error: Bad image size (-1,5)"},
        {5, -1, 0, "Error: Bad image size (5,-1)"},
        {5, 5, 1, "Out of storage in new image."},  // the raster record
        {5, 5, 2, "Out of storage in new image."},  // the row table
        {5, 5, 3, "Out of storage. New image - row 0"},
        {5, 5, 6, "Out of storage. New image - row 3"},
    };
    for (const Case& c : cases) {
        HeadlessPlatform platform;
        ScopedPlatform installed(platform);
        FailWorkImageAllocationAt(c.failAt);
        EXPECT_EQ(NewWorkImage(c.rows, c.cols), nullptr) << c.message;
        FailWorkImageAllocationAt(0);
        const auto boxes = platform.EventsOf(Event::MessageBox);
        ASSERT_EQ(boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].value1, static_cast<int64_t>(MessageBoxKind::Ok));
    }
}

}  // namespace
}  // namespace rastovec::core
