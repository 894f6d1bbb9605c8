// The document's histogram recount, with maxima that only rise.
#include "app/rasto_doc.h"
#include "tests/enhance/enhance_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace rastovec::enhance {
namespace {

using testing::Rgb;

TEST(UpdateHistograms, MaximaStartAtMinusOneAndOnlyRise) {
    app::CRastoDoc doc;
    EXPECT_EQ(doc.m_histogramMax, (std::array<int32_t, 4>{-1, -1, -1, -1}));
    int repaints = 0;
    doc.onHistogramsChanged = [&] { ++repaints; };

    // Red 7 twice, green and blue spread: red maximum 3 (value 7 has 3 of 4), overall 3.
    doc.m_dibImage = testing::Picture24({{{7, 1, 2}, {7, 3, 2}}, {{7, 5, 9}, {8, 6, 9}}});
    doc.UpdateHistograms();
    EXPECT_EQ(doc.m_histogram[0][7], 3);
    EXPECT_EQ(doc.m_histogramMax, (std::array<int32_t, 4>{3, 1, 2, 3}));
    EXPECT_EQ(repaints, 1);

    // A picture with lower peaks: the counts follow, the maxima stay.
    doc.m_dibImage = testing::Picture24({{{1, 2, 3}}});
    doc.UpdateHistograms();
    EXPECT_EQ(doc.m_histogram[0][7], 0);
    EXPECT_EQ(doc.m_histogram[0][1], 1);
    EXPECT_EQ(doc.m_histogramMax, (std::array<int32_t, 4>{3, 1, 2, 3}));

    // Higher peaks in blue only raise blue and the overall maximum.
    doc.m_dibImage = testing::Picture24({std::vector<Rgb>(6, Rgb{0, 0, 4}), std::vector<Rgb>(6, Rgb{1, 2, 4})});
    doc.UpdateHistograms();
    EXPECT_EQ(doc.m_histogramMax, (std::array<int32_t, 4>{6, 6, 12, 12}));
    EXPECT_EQ(repaints, 3);
}

TEST(UpdateHistograms, WithoutPixelDataKeepsTheCountsAndOnlyRepaints) {
    app::CRastoDoc doc;
    int repaints = 0;
    doc.onHistogramsChanged = [&] { ++repaints; };
    doc.m_histogram[1][9] = 42;
    doc.UpdateHistograms();
    EXPECT_EQ(doc.m_histogram[1][9], 42);
    EXPECT_EQ(repaints, 1);
}

}  // namespace
}  // namespace rastovec::enhance
