// Random pictures: the plain and the fast pixel reading trace identically at every depth; the
// tracer never fails on arbitrary pictures and keeps every vertex inside the picture; on
// pictures without crowded pixels it scans everything, warns about nothing, puts vertices only
// on ink, and ends exactly one polyline at every end pixel.
#include "core/window_progress.h"
#include "trace_fixtures.h"

#include "tests/support/event_record.h"

#include <gtest/gtest.h>

#include <map>

namespace rastovec::vector::testing {
namespace {

// Colours that tell the two foreground tests apart, and some that are never ink.
constexpr uint8_t kColours[][3] = {{0, 0, 0},       {255, 255, 255}, {255, 0, 255}, {6, 9, 255},
                                   {254, 253, 251}, {0, 0, 1},       {128, 64, 32}, {1, 2, 4}};

void RandomColour(std::mt19937& rng, uint8_t* rgb) {
    if (rng() % 4 == 0) {
        for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(rng());
        return;
    }
    const auto& c = kColours[rng() % std::size(kColours)];
    for (int i = 0; i < 3; ++i) rgb[i] = c[i];
}

// A picture of any depth: most pixels white (table entry 0 for palette depths), the others of
// random colours (random table entries).
core::DibImage RandomPicture(std::mt19937& rng, int32_t w, int32_t h, uint16_t depth, double density) {
    core::DibImage image;
    image.Create(w, h, depth);
    std::bernoulli_distribution marked(density);
    if (depth != 24) {
        image.SetColorTableEntry(0, 255, 255, 255);
        for (int i = 1; i < (1 << depth); ++i) {
            uint8_t rgb[3];
            RandomColour(rng, rgb);
            image.SetColorTableEntry(i, rgb[0], rgb[1], rgb[2]);
        }
    }
    for (int32_t y = 1; y <= h; ++y) {
        uint8_t* row = image.RowBits(y);
        for (int32_t c = 0; c < w; ++c) {
            const bool on = marked(rng);
            if (depth == 24) {
                uint8_t rgb[3] = {255, 255, 255};
                if (on) RandomColour(rng, rgb);
                image.SetPixel(c + 1, y, rgb[0], rgb[1], rgb[2]);
                continue;
            }
            const unsigned index = on ? 1 + rng() % ((1u << depth) - 1) : 0;
            if (depth == 8) {
                row[c] = static_cast<uint8_t>(index);
            } else if (depth == 4) {
                uint8_t& b = row[c >> 1];
                b = static_cast<uint8_t>((c & 1) ? (b & 0xF0) | index : (b & 0x0F) | (index << 4));
            } else if (index) {
                row[c >> 3] = static_cast<uint8_t>(row[c >> 3] | (0x80 >> (c & 7)));
            }
        }
    }
    return image;
}

TEST(TraceDifferential, PlainAndFastReadingAgreeAtEveryDepth) {
    std::mt19937 rng(20240611);
    const uint16_t depths[] = {1, 4, 8, 24};
    const double densities[] = {0.05, 0.15, 0.3, 0.5};
    for (int i = 0; i < 320; ++i) {
        const int32_t w = 1 + static_cast<int32_t>(rng() % 37);
        const int32_t h = 1 + static_cast<int32_t>(rng() % 23);
        const uint16_t depth = depths[i % 4];
        const core::DibImage image = RandomPicture(rng, w, h, depth, densities[(i / 4) % 4]);
        const TraceResult plain = Trace(image, core::Variant::Plain);
        const TraceResult fast = Trace(image, core::Variant::Fast);
        ASSERT_EQ(plain.result, fast.result) << "picture " << i;
        ASSERT_EQ(plain.polylines, fast.polylines) << "picture " << i << " depth " << depth;
        ASSERT_EQ(plain.messages, fast.messages) << "picture " << i;
    }
}

// Black-and-white pictures are read a word of 64 columns at a time: widths at and around the
// word edges, both colour orders of the table, tables whose two colours are both ink or both
// background (and one that only the later rows count as ink), and random bits in the padding
// after each row's last pixel, which must never count.
TEST(TraceDifferential, OneBitPicturesAgreeAtWordEdgesAndWithEveryTable) {
    std::mt19937 rng(20261218);
    const int32_t widths[] = {1, 2, 7, 8, 9, 62, 63, 64, 65, 66, 126, 127, 128, 129, 130, 191, 192, 193, 250};
    const uint8_t tables[][2][3] = {
        {{255, 255, 255}, {0, 0, 0}}, {{0, 0, 0}, {255, 255, 255}}, {{0, 0, 0}, {0, 0, 0}},
        {{255, 255, 255}, {255, 255, 255}}, {{255, 0, 255}, {255, 255, 255}}, {{0, 0, 0}, {255, 0, 255}}};
    const double densities[] = {0.03, 0.1, 0.25, 0.5};
    int picture = 0;
    for (const int32_t w : widths) {
        for (const auto& table : tables) {
            for (const double density : densities) {
                const int32_t h = 1 + static_cast<int32_t>(rng() % 12);
                core::DibImage image;
                image.Create(w, h, 1);
                for (int i = 0; i < 2; ++i) image.SetColorTableEntry(i, table[i][0], table[i][1], table[i][2]);
                std::bernoulli_distribution marked(density);
                for (int32_t y = 1; y <= h; ++y) {
                    uint8_t* row = image.RowBits(y);
                    for (int32_t b = 0; b < image.GetStride(); ++b) row[b] = static_cast<uint8_t>(rng());
                    for (int32_t c = 0; c < w; ++c) {
                        const uint8_t bit = static_cast<uint8_t>(0x80 >> (c & 7));
                        row[c >> 3] = static_cast<uint8_t>(marked(rng) ? row[c >> 3] | bit : row[c >> 3] & ~bit);
                    }
                }
                // The whole run, and runs cancelled before the first, a middle and the last row.
                for (const int64_t cancel : {int64_t{0}, int64_t{1}, int64_t{1} + h / 2, int64_t{h}}) {
                    const TraceResult plain = Trace(image, core::Variant::Plain, cancel);
                    const TraceResult fast = Trace(image, core::Variant::Fast, cancel);
                    ASSERT_EQ(plain.result, fast.result) << "picture " << picture << " width " << w;
                    ASSERT_EQ(plain.polylines, fast.polylines) << "picture " << picture << " width " << w;
                    ASSERT_EQ(plain.messages, fast.messages) << "picture " << picture << " width " << w;
                    ASSERT_EQ(rastovec::testing::RecordDifference(plain.events, fast.events), "")
                        << "picture " << picture << " width " << w << " cancel at " << cancel;
                }
                ++picture;
            }
        }
    }
}

TEST(TraceDifferential, LargerDrawingTracesAlikeAtEveryDepthAndReading) {
    const int32_t w = 640, h = 420;
    const auto mask = LineDrawingMask(7, w, h, 70);
    const TraceResult reference = Trace(MaskPicture(mask, w, h), core::Variant::Plain);
    EXPECT_EQ(reference.result, 1);
    EXPECT_TRUE(reference.messages.empty());
    EXPECT_GT(reference.polylines.size(), 100u);
    for (uint16_t depth : {1, 4, 8, 24}) {
        const TraceResult fast = Trace(MaskPicture(mask, w, h, depth), core::Variant::Fast);
        EXPECT_EQ(fast.result, 1);
        EXPECT_EQ(fast.polylines, reference.polylines) << "depth " << depth;
    }
}

// Every vertex of every polyline lies inside the picture; lines have at least two vertices.
void ExpectInside(const std::vector<Points>& polylines, int32_t w, int32_t h) {
    for (const Points& p : polylines) {
        ASSERT_GE(p.size(), 2u);
        for (const auto& [x, y] : p) {
            ASSERT_TRUE(x >= 0 && x <= w - 1 && y >= 0 && y <= h - 1) << x << "," << y;
        }
    }
}

TEST(TraceRobustness, ArbitraryPicturesWithLineOutputStayInside) {
    std::mt19937 rng(99);
    for (int i = 0; i < 250; ++i) {
        const int32_t w = 1 + static_cast<int32_t>(rng() % 30);
        const int32_t h = 1 + static_cast<int32_t>(rng() % 30);
        const auto mask = RandomMask(rng, w, h, 0.1 + 0.5 * (i % 5) / 4.0);
        core::HeadlessPlatform platform;
        core::ScopedPlatform installed(platform);
        PolylineCollector collector;
        collector.options = {true, true, 0.1 * (1 + i % 30)};
        CLineOutput output = collector.Output();
        core::WindowProgress progress;
        CVectoriser tracer(output, progress);
        tracer.Vectorise(MaskPicture(mask, w, h));
        ExpectInside(AsPoints(collector.polylines), w, h);
        int32_t segments = 0;
        for (const auto& p : collector.polylines) segments += p->m_nNodes - 1;
        EXPECT_EQ(collector.nLinesRemaining, segments);
    }
}

// Ink neighbours of each pixel, for the property checks.
int Neighbours(const std::vector<uint8_t>& mask, int32_t w, int32_t h, int32_t x, int32_t y) {
    int k = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            k += (dx || dy) && nx >= 0 && ny >= 0 && nx < w && ny < h && mask[ny * w + nx];
        }
    return k;
}

TEST(TraceProperties, SkeletonsTraceCompletelyWithEveryEndPixelEndingOneLine) {
    std::mt19937 rng(5);
    for (int i = 0; i < 200; ++i) {
        const int32_t w = 2 + static_cast<int32_t>(rng() % 30);
        const int32_t h = 2 + static_cast<int32_t>(rng() % 30);
        auto mask = i % 2 ? RandomMask(rng, w, h, 0.15 + 0.3 * (i % 7) / 6.0) : LineDrawingMask(rng(), w, h, 4);
        RemoveCrowdedPixels(mask, w, h);
        const TraceResult r = Trace(MaskPicture(mask, w, h));
        ASSERT_EQ(r.result, 1);
        ASSERT_TRUE(r.messages.empty()) << r.messages[0];
        ExpectInside(r.polylines, w, h);
        std::map<std::pair<int32_t, int32_t>, int> endsAt;
        for (const Points& p : r.polylines) {
            for (const auto& [x, y] : p) ASSERT_TRUE(mask[static_cast<int32_t>(y) * w + static_cast<int32_t>(x)]);
            ++endsAt[{static_cast<int32_t>(p.front().first), static_cast<int32_t>(p.front().second)}];
            ++endsAt[{static_cast<int32_t>(p.back().first), static_cast<int32_t>(p.back().second)}];
        }
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (mask[y * w + x] && Neighbours(mask, w, h, x, y) == 1) {
                    const auto it = endsAt.find({x, y});
                    ASSERT_TRUE(it != endsAt.end() && it->second == 1) << "end pixel " << x << "," << y;
                }
    }
}

}  // namespace
}  // namespace rastovec::vector::testing
