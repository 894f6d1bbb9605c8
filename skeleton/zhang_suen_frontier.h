// The fast Zhang-Suen step's frontier: the scans that remove a few cells per row and column (a
// solid region losing its outer ring scan by scan), run on copies of the bit rows by rows and by
// columns. The survival test of a cell gives the same answer on a raster and on its mirror
// image (its conditions on the east and the south neighbours trade places, and the ring of the
// edge test runs the other way round with as many steps), so a cell may be tested in either
// copy: the removals of a top or bottom side come 64 to a word in the copy by rows, those of a
// left or right side in the copy by columns. A scan tests only the words whose cells' tests
// read a cell the last scan removed.
//
// A scan's tests all read the raster as the scan found it, so a large scan is shared among the
// members of a worker team: each takes a share of the last removals, claims the words they
// reach (each word is tested once, by whichever member claims it first) and tests them; the
// removals are applied after every test. Which member tests a word does not change its outcome.
#pragma once

#include "core/thread_pool.h"
#include "skeleton/thinner_copies.h"

#include <cstdint>
#include <vector>

namespace rastovec::skeleton::zhang_suen {

class Frontier {
public:
    // Takes the raster over from its bit rows (rowInk, rows x cols) after a scan, given the
    // words of that scan's removals (row, word); false when the copies could not be had. A
    // scan whose tests come to at least twice wordsPerThread words is shared among the team's
    // members (team may be null: every scan runs on the calling thread).
    bool Start(const uint64_t* const* rowInk, int32_t rows, int32_t cols, const std::vector<int64_t>& lastRemovals,
               core::Team* team = nullptr, int64_t wordsPerThread = 0);
    // One scan, its removals applied: the first row where it removed a cell, `none` when it
    // removed none.
    int32_t Scan(int32_t none);
    // Writes the raster back into the bit rows.
    void Store(uint64_t* const* rowInk) const;

private:
    struct Change {
        int32_t line, word;
        uint64_t bits;
    };
    // What one share of a scan found: its removals by copy, the first row they lie in.
    struct Share {
        std::vector<Change> removed[2];
        int32_t first = 0;
    };
    template <bool kShared>
    void TestNear(int copy, int32_t line, int32_t k, uint64_t bits, Share& share);
    template <bool kShared>
    void Test(int copy, int32_t line, int32_t k, Share& share);
    template <bool kShared>
    void RunShare(int64_t from, int64_t to, Share& share);
    template <bool kShared>
    void Apply(int copy, const Change& change);
    uint64_t Edge(int copy, int32_t line, int32_t k) const;
    uint64_t Removals(int copy, int32_t line, int32_t k) const;

    BitCopy m_copies[2];               // by rows, by columns
    std::vector<uint32_t> m_queued[2];  // the scan that last claimed each word
    uint32_t m_nScan = 0;
    std::vector<Change> m_removed[2];   // the last scan's removals, by the copy they were found in
    std::vector<Share> m_shares;        // the shares of the scan
    core::Team* m_pTeam = nullptr;
    int64_t m_nWordsPerThread = 0;
};

}  // namespace rastovec::skeleton::zhang_suen
