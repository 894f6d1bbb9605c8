// The fast kernels against the plain ones on solid shapes, which thin by peeling many layers:
// squares, rectangles thick and thin, discs, rings, thick parts joined by thin strokes and
// random blobs, placed across the edges of 64-bit words, of 64-row bands and of the zones a
// pass is shared out in, on one and several worker threads; and whole runs of the engine on a
// few of them, whose pictures and records must match too.
#include "core/parallel.h"
#include "skeleton/stentiford.h"
#include "skeleton/thinner.h"
#include "skeleton/zhang_suen.h"
#include "tests/support/event_record.h"
#include "tests/support/worker_threads.h"
#include "thin_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace rastovec::thin_testing {
namespace {

using core::Variant;

// An ink map of w x h built from shapes, each a test of a cell's position.
class Shapes {
public:
    Shapes(int32_t w, int32_t h) : m_w(w), m_h(h), m_ink(static_cast<size_t>(w) * static_cast<size_t>(h), false) {}
    const std::vector<bool>& Ink() const { return m_ink; }
    int32_t W() const { return m_w; }
    int32_t H() const { return m_h; }

    // Columns x0 ... x0 + w - 1, rows y0 ... y0 + h - 1 (0-based), clipped to the map.
    Shapes& Rect(int32_t x0, int32_t y0, int32_t w, int32_t h) {
        return Add([=](int32_t x, int32_t y) { return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h; });
    }
    // Clears the cells of the rectangle: a hole.
    Shapes& Hole(int32_t x0, int32_t y0, int32_t w, int32_t h) {
        for (int32_t y = std::max(y0, 0); y < std::min(y0 + h, m_h); ++y)
            for (int32_t x = std::max(x0, 0); x < std::min(x0 + w, m_w); ++x)
                m_ink[static_cast<size_t>(y) * static_cast<size_t>(m_w) + static_cast<size_t>(x)] = false;
        return *this;
    }
    Shapes& Disc(double cx, double cy, double r) { return Ring(cx, cy, r, -1.0); }
    // Cells whose centre lies within `outer` of the centre and beyond `inner`.
    Shapes& Ring(double cx, double cy, double outer, double inner) {
        return Add([=](int32_t x, int32_t y) {
            const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            return d2 <= outer * outer && (inner < 0 || d2 > inner * inner);
        });
    }
    // Discs of random centres and radii within the map: blobs that touch and merge.
    Shapes& Blobs(std::mt19937& rng, int count, double rMin, double rMax) {
        std::uniform_real_distribution<double> x(0, m_w), y(0, m_h), r(rMin, rMax);
        for (int i = 0; i < count; ++i) {
            const double cx = x(rng), cy = y(rng);
            Disc(cx, cy, r(rng));
        }
        return *this;
    }

private:
    Shapes& Add(const std::function<bool(int32_t, int32_t)>& inside) {
        for (int32_t y = 0; y < m_h; ++y)
            for (int32_t x = 0; x < m_w; ++x)
                if (inside(x, y)) m_ink[static_cast<size_t>(y) * static_cast<size_t>(m_w) + static_cast<size_t>(x)] = true;
        return *this;
    }
    int32_t m_w, m_h;
    std::vector<bool> m_ink;
};

struct ShapeCase {
    const char* name;
    std::function<Shapes()> make;
};

// Picture sizes: the raster has 3 more rows and columns; words are 64 columns, bands 64 rows,
// the lines a row pass shares out 512 columns.
const ShapeCase kCases[] = {
    {"one pixel", [] { return Shapes(5, 5).Rect(2, 2, 1, 1); }},
    {"square 2", [] { return Shapes(6, 6).Rect(2, 2, 2, 2); }},
    {"square 61 filling its picture (raster of one word)", [] { return Shapes(61, 61).Rect(0, 0, 61, 61); }},
    {"square 62 filling its picture (raster of 65 columns)", [] { return Shapes(62, 62).Rect(0, 0, 62, 62); }},
    {"square 64 across a word edge", [] { return Shapes(140, 140).Rect(30, 30, 64, 64); }},
    {"square 65", [] { return Shapes(70, 70).Rect(2, 2, 65, 65); }},
    {"square 127", [] { return Shapes(130, 130).Rect(1, 1, 127, 127); }},
    {"square 128 across two word and band edges", [] { return Shapes(200, 200).Rect(60, 60, 128, 128); }},
    {"square 129", [] { return Shapes(129, 129).Rect(0, 0, 129, 129); }},
    {"square 200", [] { return Shapes(210, 210).Rect(5, 5, 200, 200); }},
    {"wide rectangle 300 x 7", [] { return Shapes(310, 20).Rect(4, 6, 300, 7); }},
    {"tall rectangle 7 x 300", [] { return Shapes(20, 310).Rect(6, 4, 7, 300); }},
    {"rectangle 130 x 66 across word and band edges", [] { return Shapes(200, 140).Rect(62, 61, 130, 66); }},
    {"rectangles of even and odd sides", [] { return Shapes(160, 90).Rect(3, 3, 40, 41).Rect(50, 3, 41, 40).Rect(100, 3, 2, 80).Rect(3, 60, 90, 2); }},
    {"disc 10", [] { return Shapes(30, 30).Disc(14.5, 14.5, 10); }},
    {"disc 40 on a word edge", [] { return Shapes(130, 100).Disc(64, 50, 40); }},
    {"disc 75 on a band edge", [] { return Shapes(170, 170).Disc(84.3, 64, 75); }},
    {"thin ring", [] { return Shapes(140, 140).Ring(70, 70, 60, 55); }},
    {"thick ring", [] { return Shapes(200, 200).Ring(100, 99.5, 90, 20); }},
    {"discs joined by thin strokes", [] {
         return Shapes(260, 120).Disc(40, 60, 35).Disc(200, 60, 45).Rect(70, 59, 100, 1).Rect(70, 30, 110, 3).Rect(120, 0, 2, 120);
     }},
    {"thick frame with a thin cross", [] {
         return Shapes(180, 180).Rect(0, 0, 180, 25).Rect(0, 155, 180, 25).Rect(0, 0, 25, 180).Rect(155, 0, 25, 180).Rect(89, 0, 1, 180).Rect(0, 89, 180, 2);
     }},
    {"random blobs", [] {
         std::mt19937 rng(515);
         return Shapes(230, 170).Blobs(rng, 25, 3, 30);
     }},
    {"random blobs and holes", [] {
         std::mt19937 rng(9091);
         Shapes s(200, 200);
         s.Blobs(rng, 12, 20, 45);
         return s;
     }},
    // Thick enough to go on peeling long after the first iterations, when the fast step keeps
    // the raster by rows and by columns: shapes touching the margin, much wider than high and
    // the reverse, with holes, beside thin strokes, with sides just under and over whole words.
    {"square 300 filling its picture", [] { return Shapes(300, 300).Rect(0, 0, 300, 300); }},
    {"disc 150 touching the margin", [] { return Shapes(301, 300).Disc(150, 149.5, 150); }},
    {"rectangle 700 x 70 touching the margin", [] { return Shapes(702, 75).Rect(0, 3, 700, 72); }},
    {"rectangle 70 x 700", [] { return Shapes(80, 705).Rect(5, 1, 70, 700); }},
    {"square 250 with holes", [] {
         return Shapes(260, 260).Rect(5, 5, 250, 250).Hole(40, 40, 30, 30).Hole(120, 60, 1, 100).Hole(63, 150, 66, 64).Hole(200, 200, 2, 2);
     }},
    {"solid blocks of 127, 129, 191 and 193 beside thin strokes", [] {
         return Shapes(400, 200).Rect(0, 0, 127, 129).Rect(130, 2, 129, 127).Rect(200, 130, 193, 66).Rect(262, 0, 1, 128).Rect(0, 140, 191, 3).Rect(0, 150, 191, 50).Rect(300, 10, 90, 2);
     }},
    {"large random blobs", [] {
         std::mt19937 rng(2027);
         return Shapes(330, 260).Blobs(rng, 10, 30, 90);
     }},
};

// Shapes over several zones of a shared pass: rows of 17 words (three lines of 512 columns)
// and 2 ... 3 bands, edges of the shapes on and beside the zones' edges; and a raster wider
// than 64 strips of 64 columns.
const ShapeCase kZoneCases[] = {
    {"rectangle over three lines and three bands", [] { return Shapes(1100, 150).Rect(500, 60, 560, 70); }},
    {"squares on the line edges", [] { return Shapes(1100, 140).Rect(470, 2, 90, 90).Rect(1000, 40, 70, 96); }},
    {"disc and ring over the zones", [] { return Shapes(1030, 190).Disc(512, 95, 90).Ring(860, 100, 88, 40); }},
    {"blobs over the zones", [] {
         std::mt19937 rng(1212);
         return Shapes(1090, 200).Blobs(rng, 30, 10, 60);
     }},
    // The activity keeps a bit per strip of 64 columns in words of 64 strips: shapes across
    // columns 4096 and 8192, where one such word ends and the next begins.
    {"wide raster, shapes across 4096-column words", [] {
         std::mt19937 rng(4096);
         return Shapes(8400, 72).Rect(4030, 4, 130, 60).Rect(8150, 10, 90, 50).Disc(6000, 36, 30).Rect(4094, 66, 4, 4).Blobs(rng, 12, 4, 14);
     }},
    {"wide raster, small shapes on both sides of column 4096", [] {
         Shapes s(4200, 130);
         for (int32_t i = 0; i < 40; ++i) s.Rect(4088 + (i * 5) % 11, 3 * i, 2 + i % 6, 2 + (i * 7) % 5);
         for (int32_t i = 0; i < 12; ++i) s.Disc(4094.5 + (i % 5) - 2, 10.0 * i + 5, 1.5 + (i % 4));
         return s;
     }},
};

core::WorkImage* Raster(const Shapes& shapes) {
    std::mt19937 rng(7);
    return RasterFromInk(rng, shapes.Ink(), shapes.W(), shapes.H());
}

int64_t InkCells(const core::WorkImage& p) {
    int64_t n = 0;
    for (int32_t r = 0; r < p.nRows; ++r) n += std::count_if(p.pRow[r], p.pRow[r] + p.nCols, [](uint8_t v) { return v != 255; });
    return n;
}

// The plain step and the fast one on copies of the shapes' raster at each thread count: the
// same raster, byte for byte. Zhang-Suen also with two words a thread, so that small rasters
// are shared out; Stentiford also with every iteration shared.
void ExpectFastMatchesPlain(const ShapeCase& c, std::initializer_list<int> threadCounts) {
    const Shapes shapes = c.make();
    core::WorkImageHolder original(Raster(shapes));
    core::WorkImageHolder plainZs(CopyRaster(*original.get())), plainSt(CopyRaster(*original.get()));
    ASSERT_EQ(skeleton::ThinZhangSuen(*plainZs.get(), nullptr), skeleton::kStepDone) << c.name;
    ASSERT_EQ(skeleton::ThinStentiford(*plainSt.get(), nullptr), skeleton::kStepDone) << c.name;
    const int64_t before = InkCells(*original.get());
    // Every shape but the single pixel loses ink under both methods.
    if (before > 1) {
        ASSERT_LT(InkCells(*plainZs.get()), before) << c.name;
        ASSERT_LT(InkCells(*plainSt.get()), before) << c.name;
    }
    for (int threads : threadCounts) {
        testing::ScopedWorkerThreads bound(threads);
        for (int64_t wordsPerThread : {skeleton::kZhangSuenWordsPerThread, int64_t{2}}) {
            core::WorkImageHolder fastZs(CopyRaster(*original.get()));
            ASSERT_EQ(skeleton::ThinZhangSuenFast(*fastZs.get(), nullptr, wordsPerThread), skeleton::kStepDone);
            EXPECT_EQ(FirstDifferentRow(*plainZs.get(), *fastZs.get()), -1)
                << c.name << ": Zhang-Suen, " << threads << " threads, " << wordsPerThread << " words a thread";
        }
        // Stentiford also with every iteration shared among the zones (by default only those
        // that follow a large deletion are); both also with every scan or iteration after the
        // first on the row and column copies (by default only past the first few, over a tall
        // solid part).
        for (int64_t turnedPerStep : {skeleton::kStentifordTurnedPerStep, int64_t{0}}) {
            core::WorkImageHolder fastSt(CopyRaster(*original.get()));
            ASSERT_EQ(skeleton::ThinStentifordFast(*fastSt.get(), nullptr, turnedPerStep), skeleton::kStepDone);
            EXPECT_EQ(FirstDifferentRow(*plainSt.get(), *fastSt.get()), -1)
                << c.name << ": Stentiford, " << threads << " threads, shared from " << turnedPerStep;
        }
        core::WorkImageHolder copiesZs(CopyRaster(*original.get()));
        ASSERT_EQ(skeleton::ThinZhangSuenFast(*copiesZs.get(), nullptr, skeleton::kZhangSuenWordsPerThread, 0), skeleton::kStepDone);
        EXPECT_EQ(FirstDifferentRow(*plainZs.get(), *copiesZs.get()), -1) << c.name << ": Zhang-Suen, " << threads << " threads, copies";
        core::WorkImageHolder copiesSt(CopyRaster(*original.get()));
        ASSERT_EQ(skeleton::ThinStentifordFast(*copiesSt.get(), nullptr, skeleton::kStentifordTurnedPerStep, 0), skeleton::kStepDone);
        EXPECT_EQ(FirstDifferentRow(*plainSt.get(), *copiesSt.get()), -1) << c.name << ": Stentiford, " << threads << " threads, copies";
    }
}

TEST(ThinSolidShapes, FastStepsGiveThePlainRasters) {
    for (const ShapeCase& c : kCases) ExpectFastMatchesPlain(c, {1, 3, 8});
}

TEST(ThinSolidShapes, FastStepsGiveThePlainRastersOverSeveralZones) {
    for (const ShapeCase& c : kZoneCases) ExpectFastMatchesPlain(c, {2, 5, 16});
}

// Odd shapes for the copies' scans shared among the workers: sides of every remainder by 64,
// a diagonal band whose sides run across the words of both copies, combs of teeth one and two
// cells apart, and a checkerboard of blocks whose rings meet the words' edges.
const ShapeCase kSharedCopiesCases[] = {
    {"rectangle 191 x 65 over word and band edges", [] { return Shapes(260, 140).Rect(63, 62, 191, 65); }},
    {"diagonal band", [] {
         Shapes s(300, 300);
         for (int32_t i = 0; i < 300; i += 3) s.Rect(i, i, 40, 3);
         return s;
     }},
    {"combs of teeth one and two cells apart", [] {
         Shapes s(330, 200);
         s.Rect(0, 0, 330, 60);
         for (int32_t x = 0; x < 330; x += 2) s.Rect(x, 60, 1, 60);
         for (int32_t x = 0; x < 330; x += 3) s.Rect(x, 120, 2, 80);
         return s;
     }},
    {"checkerboard of 33-cell blocks", [] {
         Shapes s(264, 264);
         for (int32_t y = 0; y < 8; ++y)
             for (int32_t x = (y & 1); x < 8; x += 2) s.Rect(33 * x, 33 * y, 33, 33);
         return s;
     }},
};

// Every Zhang-Suen scan after the first on the row and column copies, with two words a thread
// so that each of those scans is shared among 1, 2, 3 and 15 workers: the plain raster.
TEST(ThinSolidShapes, CopiesScansSharedAmongWorkersGiveThePlainRaster) {
    std::vector<const ShapeCase*> cases;
    for (const ShapeCase& c : kCases) cases.push_back(&c);
    for (const ShapeCase& c : kSharedCopiesCases) cases.push_back(&c);
    cases.push_back(&kZoneCases[0]);
    cases.push_back(&kZoneCases[4]);
    for (const ShapeCase* c : cases) {
        const Shapes shapes = c->make();
        core::WorkImageHolder original(Raster(shapes));
        core::WorkImageHolder plain(CopyRaster(*original.get()));
        ASSERT_EQ(skeleton::ThinZhangSuen(*plain.get(), nullptr), skeleton::kStepDone) << c->name;
        for (int threads : {1, 2, 3, 15}) {
            testing::ScopedWorkerThreads bound(threads);
            core::WorkImageHolder fast(CopyRaster(*original.get()));
            ASSERT_EQ(skeleton::ThinZhangSuenFast(*fast.get(), nullptr, 2, 0), skeleton::kStepDone);
            EXPECT_EQ(FirstDifferentRow(*plain.get(), *fast.get()), -1) << c->name << ": Zhang-Suen, " << threads << " threads";
        }
    }
}

// A 1-bit picture of the shapes: index 0 black, 1 white.
core::DibImage Picture(const Shapes& shapes) {
    core::DibImage image;
    image.Create(shapes.W(), shapes.H(), 1);
    image.SetColorTableEntry(0, 0, 0, 0);
    image.SetColorTableEntry(1, 255, 255, 255);
    for (int32_t y = 0; y < shapes.H(); ++y)
        for (int32_t x = 0; x < shapes.W(); ++x) {
            const bool ink = shapes.Ink()[static_cast<size_t>(y) * static_cast<size_t>(shapes.W()) + static_cast<size_t>(x)];
            image.SetPixel(x + 1, y + 1, ink ? 0 : 255, ink ? 0 : 255, ink ? 0 : 255);
        }
    return image;
}

// Whole runs, with their progress records: the fast variant polls where the plain one does
// however many layers it peels, and a cancel halfway through the step gives the same record.
TEST(ThinSolidShapes, WholeRunsGiveThePlainPicturesAndRecords) {
    const ShapeCase* picked[] = {&kCases[7], &kCases[13], &kCases[18], &kCases[21]};
    for (const ShapeCase* c : picked) {
        const core::DibImage input = Picture(c->make());
        for (int16_t method : {skeleton::kThinZhangSuen, skeleton::kThinStentiford}) {
            const ThinRun plain = RunThin(input, method, Variant::Plain);
            const ThinRun fast = RunThin(input, method, Variant::Fast);
            ASSERT_EQ(plain.result, 1);
            ASSERT_EQ(fast.result, 1);
            EXPECT_FALSE(SamePicture(input, fast.picture)) << c->name;
            EXPECT_TRUE(SamePicture(plain.picture, fast.picture)) << c->name << ", method " << method;
            EXPECT_EQ(testing::RecordDifference(plain.events, fast.events), "") << c->name << ", method " << method;
            const int64_t half = CountPumps(plain.events) / 2;
            const ThinRun plainCancelled = RunThin(input, method, Variant::Plain, half);
            const ThinRun fastCancelled = RunThin(input, method, Variant::Fast, half);
            EXPECT_EQ(plainCancelled.result, fastCancelled.result);
            EXPECT_TRUE(SamePicture(plainCancelled.picture, fastCancelled.picture)) << c->name << ", method " << method;
            EXPECT_EQ(testing::RecordDifference(plainCancelled.events, fastCancelled.events), "")
                << c->name << ", method " << method << ", cancel at " << half;
        }
    }
}

// Cancels spread over whole runs on thick shapes, most of them long after the first
// iterations: the same result and record as the plain run at each.
TEST(ThinSolidShapes, CancelsSpreadOverLongRunsGiveThePlainPicturesAndRecords) {
    const Shapes shapes[] = {Shapes(90, 70).Rect(1, 2, 88, 66), Shapes(80, 80).Disc(39.5, 40, 38).Hole(30, 30, 9, 4)};
    for (const Shapes& s : shapes) {
        const core::DibImage input = Picture(s);
        for (int16_t method : {skeleton::kThinZhangSuen, skeleton::kThinStentiford}) {
            const int64_t total = CountPumps(RunThin(input, method, Variant::Plain).events);
            for (int64_t n = 1; n <= total + 1; n += std::max<int64_t>(1, total / 37)) {
                const ThinRun plain = RunThin(input, method, Variant::Plain, n);
                const ThinRun fast = RunThin(input, method, Variant::Fast, n);
                ASSERT_EQ(plain.result, fast.result);
                ASSERT_TRUE(SamePicture(plain.picture, fast.picture)) << "cancel at " << n << " of " << total << ", method " << method;
                ASSERT_EQ(testing::RecordDifference(plain.events, fast.events), "") << "cancel at " << n << ", method " << method;
            }
        }
    }
}

}  // namespace
}  // namespace rastovec::thin_testing
