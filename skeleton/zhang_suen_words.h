// The Zhang-Suen edge test on 64 cells at once, shared by the fast step's scans over bit rows
// and its scans over the row and column copies.
#pragma once

#include <cstdint>

namespace rastovec::skeleton {

// IsEdgePixel for the 64 cells of a word p, given each neighbour of those cells as a word (bit b
// of n is the north neighbour of bit b of p, and so on; a set bit is ink).
inline uint64_t EdgeOfWords(uint64_t p, uint64_t nw, uint64_t n, uint64_t ne, uint64_t w, uint64_t e, uint64_t sw,
                            uint64_t s, uint64_t se) {
    const uint64_t bgPair = (~n & (~nw | ~ne)) | (~e & (~ne | ~se)) | (~s & (~se | ~sw)) | (~w & (~sw | ~nw));
    const uint64_t inkPair = (n & (nw | ne)) | (e & (ne | se)) | (s & (se | sw)) | (w & (sw | nw));
    // The eight 0-to-1 steps of the ring NW N NE E SE S SW W; "two" collects cells with two or more.
    const uint64_t steps[8] = {~nw & n, ~n & ne, ~ne & e, ~e & se, ~se & s, ~s & sw, ~sw & w, ~w & nw};
    uint64_t one = 0, two = 0;
    for (uint64_t t : steps) {
        two |= one & t;
        one |= t;
    }
    return p & bgPair & inkPair & ~two;
}

}  // namespace rastovec::skeleton
