// Grey-scale conversion and thresholding, plain and fast: values, depths, colour tables, the
// progress record, and what a Cancel leaves.
#include "tests/support/window_progress.h"
#include "core/headless_platform.h"
#include "enhance/grey_threshold.h"
#include "enhance_fixtures.h"
#include "tests/support/event_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace rastovec::enhance {
namespace {

using testing::Clone;
using testing::PixelAt;
using testing::Rgb;
using testing::TableEntry;
using Event = core::HeadlessPlatform::EventType;

// One way of running the conversion under test. The name is what a failure message shows and what
// ends the name of each generated test.
struct Version {
    const char* name;
    core::Variant variant;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Version; without it a parameter would be printed as raw bytes.
void PrintTo(const Version& v, std::ostream* os) { *os << v.name; }

const Version kVersions[] = {{"Plain", core::Variant::Plain}, {"Fast", core::Variant::Fast}};

// GoogleTest builds a new fixture for each test and each version, so every run starts with its own
// platform and event record.
struct GreyThreshold : ::testing::TestWithParam<Version> {
    core::HeadlessPlatform platform;
    // Must be declared after platform: members are built in order and destroyed in reverse, so the
    // platform exists for as long as this object refers to it.
    core::ScopedPlatform installed{platform};

    std::vector<int64_t> Positions() const {
        return rastovec::testing::ProgressPositions(platform);
    }
    // Demands the whole life of exactly one progress window: one caption, one range from 0 to
    // upper, one item text, every position from firstPos to lastPos once and in order, and no
    // window left open. Rows count from 1, so a picture of two rows passes (2, 1, 2); table
    // entries count from 0, so sixteen of them pass (16, 0, 15).
    void ExpectProgress(const char* caption, int upper, int firstPos, int lastPos) const {
        EXPECT_EQ(platform.TextsOf(Event::ProgressCaption), std::vector<std::string>{caption});
        const auto ranges = platform.EventsOf(Event::ProgressRange);
        // An assertion that stops here, as ranges[0] is read next. It leaves only this helper; the
        // calling test goes on.
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges[0].value1, 0);
        EXPECT_EQ(ranges[0].value2, upper);
        EXPECT_EQ(platform.TextsOf(Event::ProgressItem), std::vector<std::string>{"Working..."});
        std::vector<int64_t> expected;
        for (int p = firstPos; p <= lastPos; ++p) expected.push_back(p);
        EXPECT_EQ(Positions(), expected);
        EXPECT_EQ(platform.EventsOf(Event::ProgressCreate).size(), 1u);
        EXPECT_EQ(platform.OpenProgressWindows(), 0);
    }
};

// The grey 128 is the telling case: its sum falls just short of 128, so cutting off the fraction
// gives 127 where rounding would give 128.
TEST(GreyValue, WeightsTruncateAsInTheExamples) {
    struct Case {
        Rgb colour;
        uint8_t grey;
    } cases[] = {
        {{255, 0, 0}, 76}, {{0, 255, 0}, 149}, {{0, 0, 255}, 29},   {{255, 255, 255}, 255},
        {{0, 0, 0}, 0},    {{128, 128, 128}, 127},  // the double sum lies just below 128
    };
    for (const Case& c : cases)
        EXPECT_EQ(GreyValue(c.colour.r, c.colour.g, c.colour.b), c.grey)
            << int{c.colour.r} << "," << int{c.colour.g} << "," << int{c.colour.b};
}

// The 4096 x 4096 pixels are exactly 2^24, so each colour appears once. Row y starts at colour (y
// - 1) * 4096: row 2, c = 5 holds 4101, or 0x001005, which is blue 0, green 16, red 5.
TEST(GreyValue, FastConversionAgreesOnEveryColour) {
    // One pixel per 24-bit colour, converted by the fast path; each must hold GreyValue.
    core::DibImage image;
    ASSERT_TRUE(image.Create(4096, 4096, 24));
    for (int32_t y = 1; y <= 4096; ++y) {
        uint8_t* row = image.RowBits(y);
        for (int32_t c = 0; c < 4096; ++c) {
            const uint32_t colour = static_cast<uint32_t>(y - 1) * 4096 + static_cast<uint32_t>(c);
            // Pixel bytes lie in the order blue, green, red, while GreyValue takes red first.
            // RowBits counts rows from 1, but the byte offset in a row counts from 0.
            row[3 * c] = PackedBlue(colour);
            row[3 * c + 1] = PackedGreen(colour);
            row[3 * c + 2] = PackedRed(colour);
        }
    }
    ASSERT_TRUE(ConvertToGrey(image, rastovec::testing::Window()));
    // Mismatches are counted and checked once at the end, which avoids some 16 million separate
    // assertions and a flood of messages on failure.
    int64_t wrong = 0;
    for (int32_t y = 1; y <= 4096; ++y) {
        const uint8_t* row = image.RowBits(y);
        for (int32_t c = 0; c < 4096; ++c) {
            const uint32_t colour = static_cast<uint32_t>(y - 1) * 4096 + static_cast<uint32_t>(c);
            const uint8_t g = GreyValue(PackedRed(colour), PackedGreen(colour), PackedBlue(colour));
            wrong += row[3 * c] != g || row[3 * c + 1] != g || row[3 * c + 2] != g;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_P(GreyThreshold, Grey24BitStoresTheGreyInAllThreeChannels) {
    core::DibImage image = testing::Picture24({{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                               {{128, 128, 128}, {255, 255, 255}, {10, 200, 30}}});
    // Rows are padded to a multiple of four bytes: three pixels fill bytes 0 to 8, and bytes 9 to
    // 11 are padding that the conversion must not touch.
    image.RowBits(1)[9] = 0xAB;  // padding byte after three pixels
    ASSERT_TRUE(ConvertToGrey(image, rastovec::testing::Window(), GetParam().variant));
    const uint8_t expected[2][3] = {{76, 149, 29}, {127, 255, GreyValue(10, 200, 30)}};
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x) {
            const uint8_t g = expected[y - 1][x - 1];
            EXPECT_EQ(PixelAt(image, x, y), (Rgb{g, g, g})) << x << "," << y;
        }
    EXPECT_EQ(image.RowBits(1)[9], 0xAB);
    ExpectProgress("Grey Scale", 2, 1, 2);
    // Messages are pumped once for each of the two rows.
    EXPECT_EQ(platform.PumpCount(), 2);
    EXPECT_TRUE(platform.EventsOf(Event::MessageBox).empty());
}

// Each pixel's index is replaced by the grey of the colour it pointed to, and the table then
// becomes a ramp in which entry i is grey i. Index 1 (green) thus becomes 149, and entry 149 shows
// grey 149.
TEST_P(GreyThreshold, Grey8BitStoresGreyIndicesAndReplacesTheTableWithTheRamp) {
    core::DibImage image = testing::PalettePicture(8, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 128, 128}}, 5, 1);
    // This pointer is used again after the conversion, so the test also relies on the table being
    // rewritten in place.
    uint8_t* table = image.GetColorTable();
    // The XOR gives each entry a different reserved byte, so a byte that is cleared, overwritten
    // or moved to another entry shows up.
    for (int i = 0; i < 256; ++i) table[4 * i + 3] = static_cast<uint8_t>(i ^ 0x5A);  // reserved bytes
    const uint8_t indices[5] = {0, 1, 2, 3, 200};  // entry 200 is black
    for (int c = 0; c < 5; ++c) image.RowBits(1)[c] = indices[c];

    ASSERT_TRUE(ConvertToGrey(image, rastovec::testing::Window(), GetParam().variant));
    const uint8_t expected[5] = {76, 149, 29, 127, 0};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(image.RowBits(1)[c], expected[c]) << c;
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(TableEntry(image, i), (Rgb{uint8_t(i), uint8_t(i), uint8_t(i)})) << i;
        EXPECT_EQ(table[4 * i + 3], static_cast<uint8_t>(i ^ 0x5A)) << i;
    }
    ExpectProgress("Grey Scale", 1, 1, 1);
}

TEST_P(GreyThreshold, Grey8BitKeepsTheColoursUsedCount) {
    core::DibImage source = testing::PalettePicture(8, {{9, 9, 9}}, 3, 2);
    core::MemoryFile file;
    ASSERT_TRUE(source.Write(file));
    std::vector<uint8_t> bytes = file.Bytes();
    // The 14-byte file header comes before the info header, to which the offset refers. The field
    // is little-endian, so writing its lowest byte is enough to make the count 16.
    bytes[14 + core::bmp::kOffClrUsed] = 16;
    core::MemoryFile in(bytes);
    core::DibImage image;
    ASSERT_TRUE(image.Read(in));
    ASSERT_TRUE(ConvertToGrey(image, rastovec::testing::Window(), GetParam().variant));
    EXPECT_EQ(image.GetInfoField32(core::bmp::kOffClrUsed), 16u);
    EXPECT_EQ(TableEntry(image, 255), (Rgb{255, 255, 255}));  // beyond the count, still rewritten
}

TEST_P(GreyThreshold, GreyRefusesPicturesBelowEightBitsWithTheDepthMessage) {
    for (uint16_t depth : {1, 4}) {
        // Both depths share the fixture's platform; without this the second pass would also find
        // the first one's message box.
        platform.ClearEvents();
        core::DibImage image = testing::PalettePicture(depth, {{0, 0, 0}, {255, 0, 0}}, 9, 3);
        // A non-zero pixel byte, so that the comparison below would notice cleared pixels.
        image.GetBits()[0] = 0x40;
        const core::DibImage before = Clone(image);
        EXPECT_FALSE(ConvertToGrey(image, rastovec::testing::Window(), GetParam().variant)) << depth;
        EXPECT_EQ(platform.TextsOf(Event::MessageBox),
                  std::vector<std::string>{"Image depth must be greater than 8 bits."});
        EXPECT_TRUE(platform.EventsOf(Event::ProgressCreate).empty());
        EXPECT_EQ(testing::FirstDifference(image, before), "") << depth;
    }
}

// A default-constructed picture has no pixels. Both operations return false without any event, so
// not even the depth message appears here.
TEST_P(GreyThreshold, BothFailAtOnceWithoutPixelData) {
    core::DibImage empty;
    EXPECT_FALSE(ConvertToGrey(empty, rastovec::testing::Window(), GetParam().variant));
    EXPECT_FALSE(Threshold(empty, 0, 0xFFFFFF, rastovec::testing::Window(), GetParam().variant));
    EXPECT_TRUE(platform.Events().empty());
}

// Cancel is checked before each row, so stopping at check 3 leaves rows 1 and 2 grey and rows 3 to
// 5 in colour. The result is still true, so a caller cannot tell a cancelled run by it.
TEST_P(GreyThreshold, CancelledGreyKeepsTheRowsAboveAndStillSucceeds) {
    core::DibImage image = testing::Picture24(std::vector<std::vector<Rgb>>(5, {{200, 10, 10}, {0, 0, 250}}));
    platform.CancelAtCheck(3);  // the check before row 3
    ASSERT_TRUE(ConvertToGrey(image, rastovec::testing::Window(), GetParam().variant));
    const uint8_t g = GreyValue(200, 10, 10);
    for (int y = 1; y <= 5; ++y) {
        EXPECT_EQ(PixelAt(image, 1, y), (y < 3 ? Rgb{g, g, g} : Rgb{200, 10, 10})) << y;
    }
    EXPECT_EQ(Positions(), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(platform.OpenProgressWindows(), 0);
}

TEST_P(GreyThreshold, CancelledGrey8BitStillGetsTheRampTable) {
    core::DibImage image = testing::PalettePicture(8, {{255, 0, 0}}, 2, 3);
    // Green at entry 7 gives 149, a value that row 1 can only get by looking up the old table
    // before the ramp replaces it.
    image.SetColorTableEntry(7, 0, 255, 0);
    for (int y = 1; y <= 3; ++y) image.RowBits(y)[0] = 7;
    platform.CancelAtCheck(2);
    ASSERT_TRUE(ConvertToGrey(image, rastovec::testing::Window(), GetParam().variant));
    EXPECT_EQ(image.RowBits(1)[0], 149);
    EXPECT_EQ(image.RowBits(2)[0], 7);  // not converted: now shows grey level 7
    EXPECT_EQ(image.RowBits(3)[0], 7);
    EXPECT_EQ(TableEntry(image, 7), (Rgb{7, 7, 7}));
    EXPECT_EQ(TableEntry(image, 0), (Rgb{0, 0, 0}));
}

// A 24-bit colour is compared as one number with blue in the top byte, then green, then red. {200,
// 50, 50} packs to 0x3232C8, below 0x808080, and stays although its red exceeds 128; {255, 255,
// 128} packs to 0x80FFFF and turns white.
TEST_P(GreyThreshold, Threshold24BitTestsThePackedValue) {
    struct Case {
        Rgb pixel;
        bool kept;
    } cases[] = {
        {{200, 50, 50}, true},     // blue 50 in the top byte lies below 128
        {{0, 0, 129}, false},      // top byte 129
        {{128, 128, 128}, true},   // the bounds are inclusive
        {{255, 255, 128}, false},  // top byte equal, green above
        {{0, 0, 0}, true},
        {{255, 0, 0}, true},
    };
    std::vector<Rgb> row;
    for (const Case& c : cases) row.push_back(c.pixel);
    core::DibImage image = testing::Picture24({row});
    ASSERT_TRUE(Threshold(image, PackColour(0, 0, 0), PackColour(128, 128, 128), rastovec::testing::Window(), GetParam().variant));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(PixelAt(image, static_cast<int32_t>(i) + 1, 1), (cases[i].kept ? cases[i].pixel : Rgb{255, 255, 255}))
            << i;
    ExpectProgress("Threshold", 1, 1, 1);
}

TEST_P(GreyThreshold, Threshold24BitLowerBoundWhitensColoursBelowIt) {
    core::DibImage image = testing::Picture24({{{9, 9, 9}, {10, 10, 10}, {255, 255, 255}, {11, 0, 0}}});
    ASSERT_TRUE(Threshold(image, PackColour(10, 10, 10), PackColour(200, 200, 200), rastovec::testing::Window(), GetParam().variant));
    EXPECT_EQ(PixelAt(image, 1, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(image, 2, 1), (Rgb{10, 10, 10}));
    EXPECT_EQ(PixelAt(image, 3, 1), (Rgb{255, 255, 255}));  // above: white anyway
    EXPECT_EQ(PixelAt(image, 4, 1), (Rgb{255, 255, 255}));  // packed 11 < 0x0A0A0A
}

// Palette entries follow another rule than 24-bit pixels: an entry turns white only if all three
// channels are strictly above the upper bound, or all strictly below the lower. {130, 130, 128}
// stays here, while as a 24-bit pixel it would pack to 0x808282, above 0x808080, and turn white.
TEST_P(GreyThreshold, ThresholdPaletteChangesOnlyEntriesEntirelyOutside) {
    const std::vector<Rgb> table = {{200, 50, 50}, {129, 129, 129}, {0, 0, 0}, {128, 128, 128}, {130, 130, 128},
                                    {128, 200, 200}};
    core::DibImage image = testing::PalettePicture(8, table, 4, 2);
    for (int32_t i = 0; i < image.GetBitsSize(); ++i) image.GetBits()[i] = static_cast<uint8_t>(i % 6);
    // Copied before the call, since thresholding a palette picture may change only the table and
    // never the indices.
    const std::vector<uint8_t> pixels(image.GetBits(), image.GetBits() + image.GetBitsSize());

    ASSERT_TRUE(Threshold(image, PackColour(0, 0, 0), PackColour(128, 128, 128), rastovec::testing::Window(), GetParam().variant));
    EXPECT_EQ(TableEntry(image, 0), (Rgb{200, 50, 50}));  // not all channels above
    EXPECT_EQ(TableEntry(image, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(TableEntry(image, 2), (Rgb{0, 0, 0}));      // not strictly below 0
    EXPECT_EQ(TableEntry(image, 3), (Rgb{128, 128, 128}));
    EXPECT_EQ(TableEntry(image, 4), (Rgb{130, 130, 128}));  // blue not above
    EXPECT_EQ(TableEntry(image, 5), (Rgb{128, 200, 200}));  // red on the bound: not above
    EXPECT_EQ(std::vector<uint8_t>(image.GetBits(), image.GetBits() + image.GetBitsSize()), pixels);
    // Progress runs over table entries, not rows: all 256 are visited, including those the test
    // never set.
    ExpectProgress("Threshold", 256, 0, 255);
}

TEST_P(GreyThreshold, ThresholdPaletteLowerBoundAndReservedBytes) {
    core::DibImage image =
        testing::PalettePicture(4, {{5, 5, 5}, {5, 20, 5}, {20, 20, 20}, {10, 5, 5}, {5, 5, 10}, {9, 9, 9}}, 3, 1);
    // Byte 3 is the reserved byte of entry 0, the very entry that turns white, so a four-byte
    // write of white would be caught.
    image.GetColorTable()[3] = 0x77;
    ASSERT_TRUE(Threshold(image, PackColour(10, 10, 10), PackColour(255, 255, 255), rastovec::testing::Window(), GetParam().variant));
    EXPECT_EQ(TableEntry(image, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(image.GetColorTable()[3], 0x77);
    EXPECT_EQ(TableEntry(image, 1), (Rgb{5, 20, 5}));  // green inside the range
    EXPECT_EQ(TableEntry(image, 2), (Rgb{20, 20, 20}));
    EXPECT_EQ(TableEntry(image, 3), (Rgb{10, 5, 5}));  // red on the bound: not strictly below
    EXPECT_EQ(TableEntry(image, 4), (Rgb{5, 5, 10}));  // blue on the bound
    EXPECT_EQ(TableEntry(image, 5), (Rgb{255, 255, 255}));
    ExpectProgress("Threshold", 16, 0, 15);
}

// One entry lies on each side of the range: 0 is below 1 and 250 is above 200, so both turn white.
TEST_P(GreyThreshold, ThresholdOneBitWorksOnItsTwoEntries) {
    core::DibImage image = testing::PalettePicture(1, {{0, 0, 0}, {250, 250, 250}}, 10, 2);
    ASSERT_TRUE(Threshold(image, PackColour(1, 1, 1), PackColour(200, 200, 200), rastovec::testing::Window(), GetParam().variant));
    EXPECT_EQ(TableEntry(image, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(TableEntry(image, 1), (Rgb{255, 255, 255}));
    ExpectProgress("Threshold", 2, 0, 1);
}

// No channel can be below 0 or above 255 and no packed colour exceeds 0xFFFFFF, so the picture
// must come back identical, random padding and reserved bytes included.
TEST_P(GreyThreshold, DefaultBoundsKeepEveryPixelAndEntry) {
    std::mt19937 rng(7);
    for (uint16_t depth : {1, 4, 8, 24}) {
        core::DibImage image = testing::RandomPicture(depth, 13, 6, rng);
        const core::DibImage before = Clone(image);
        ASSERT_TRUE(Threshold(image, 0, 0xFFFFFF, rastovec::testing::Window(), GetParam().variant));
        EXPECT_EQ(testing::FirstDifference(image, before), "") << depth;
    }
}

TEST_P(GreyThreshold, CancelledPaletteThresholdKeepsTheEntriesDone) {
    core::DibImage image = testing::PalettePicture(4, std::vector<Rgb>(16, Rgb{250, 250, 250}), 2, 2);
    // Entries count from 0, so check 4 comes before entry 3, and entries 0 to 2 are already white.
    // With rows, which count from 1, check n comes before row n.
    platform.CancelAtCheck(4);  // the check before entry 3
    ASSERT_TRUE(Threshold(image, 0, PackColour(100, 100, 100), rastovec::testing::Window(), GetParam().variant));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(TableEntry(image, i), (i < 3 ? Rgb{255, 255, 255} : Rgb{250, 250, 250})) << i;
    EXPECT_EQ(Positions(), (std::vector<int64_t>{0, 1, 2}));
}

// Runs every TEST_P above once per version. The name becomes the test's suffix, so names in
// kVersions must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Versions, GreyThreshold, ::testing::ValuesIn(kVersions),
                         [](const ::testing::TestParamInfo<Version>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rastovec::enhance
