// The reference clean-up steps of the thinning chains on small drawn rasters: what each rule
// removes, fills and keeps at its bounds.
#include "enhance/morphology_reference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rastovec::enhance::reference {
namespace {

// Rows of '#' (ink) and '.' (background) to a raster and back.
struct Drawn {
    std::vector<uint8_t> cells;
    int32_t width = 0, height = 0;
};

Drawn Draw(const std::vector<std::string>& rows) {
    Drawn d;
    d.height = static_cast<int32_t>(rows.size());
    d.width = static_cast<int32_t>(rows[0].size());
    for (const std::string& row : rows)
        for (const char c : row) d.cells.push_back(c == '#' ? 1 : 0);
    return d;
}

std::vector<std::string> Rows(const Drawn& d) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < d.height; ++y) {
        std::string row;
        for (int32_t x = 0; x < d.width; ++x) row += d.cells[static_cast<size_t>(y) * d.width + x] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(ReferenceDespeckle, RemovesSpecksUpToTheSizeAndKeepsLargerOnesWhateverTheirShape) {
    Drawn d = Draw({
        "#.......##",
        "........#.",  // three cells joined by a corner: one 8-connected speck of 3
        "..#.......",
        "..#...####",  // a line of 4: larger than 3, stays
        "..#.......",
        "..#.......",  // four in a column: stays
    });
    DespeckleInk(d.cells.data(), d.width, d.height, 3, 0);
    EXPECT_EQ(Rows(d), (std::vector<std::string>{
                           "..........",
                           "..........",
                           "..#.......",
                           "..#...####",
                           "..#.......",
                           "..#.......",
                       }));
}

TEST(ReferenceDespeckle, FillsHolesInsideInkUpToTheirSizeButNotBackgroundAtTheBorder) {
    Drawn d = Draw({
        "#####.####",
        "#.#.#.#..#",
        "#####.#..#",
        "......####",
    });
    DespeckleInk(d.cells.data(), d.width, d.height, 0, 1);
    EXPECT_EQ(Rows(d), (std::vector<std::string>{
                           "#####.####",
                           "#####.#..#",  // holes of 1 filled, the hole of 4 and the border gap stay
                           "#####.#..#",
                           "......####",
                       }));
}

TEST(ReferenceFillHoles, FillsRegionsOffTheBorderUpToTheArea) {
    const std::vector<std::string> picture = {
        "#######...",
        "#..#..#...",
        "#..#..#...",
        "#######...",
    };
    Drawn small = Draw(picture);
    FillHolesInk(small.cells.data(), small.width, small.height, 3);
    EXPECT_EQ(Rows(small), picture);  // the holes have 4 cells each
    Drawn enough = Draw(picture);
    FillHolesInk(enough.cells.data(), enough.width, enough.height, 4);
    EXPECT_EQ(Rows(enough), (std::vector<std::string>{
                                "#######...",
                                "#######...",
                                "#######...",
                                "#######...",
                            }));
}

TEST(ReferenceSnapEdges, FillsNotchesRemovesSpikeTipsAndKeepsOnePixelLines) {
    Drawn d = Draw({
        "......#.....",  // the tip of a spike two cells long on the bar's edge
        "#.....#.....",  // a cell touching the bar's corner only
        ".#########..",
        ".####.####..",  // a notch with 8 ink neighbours
        ".#########..",
        "............",
        "............",
        ".######..#..",  // a one-pixel line, and a lone cell
        "............",
    });
    SnapEdgesInk(d.cells.data(), d.width, d.height);
    EXPECT_EQ(Rows(d), (std::vector<std::string>{
                           "............",
                           "......#.....",  // the spike's foot stays: it has 4 ink neighbours
                           ".#########..",
                           ".#########..",
                           ".#########..",
                           "............",
                           "............",
                           ".######.....",
                           "............",
                       }));
}

TEST(ReferencePrune, RemovesShortEndBranchesAndKeepsLinesWithoutAJunction) {
    Drawn d = Draw({
        "...............",
        ".#############.",
        ".......#.......",
        ".......#.......",  // a spur of 3 below the line
        ".......#.......",
        "...............",
        "..###..........",  // a short line with two ends and no junction
        "...............",
    });
    PruneInk(d.cells.data(), d.width, d.height, 4);
    EXPECT_EQ(Rows(d), (std::vector<std::string>{
                           "...............",
                           ".#############.",
                           "...............",
                           "...............",
                           "...............",
                           "...............",
                           "..###..........",
                           "...............",
                       }));
    // With a length of 7 all three branches at the junction are short (the stem of 3, the
    // arms of 6): the shortest goes first, and then the arms form a line without a junction,
    // which stays.
    Drawn again = Draw({
        "...............",
        ".#############.",
        ".......#.......",
        ".......#.......",
        ".......#.......",
        "...............",
    });
    PruneInk(again.cells.data(), again.width, again.height, 7);
    EXPECT_EQ(Rows(again), (std::vector<std::string>{
                               "...............",
                               ".#############.",
                               "...............",
                               "...............",
                               "...............",
                               "...............",
                           }));
}

}  // namespace
}  // namespace rastovec::enhance::reference
