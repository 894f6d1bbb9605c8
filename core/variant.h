// Which version of an engine runs: the plain one that reads like the operation's definition,
// or the fast one (direct row access, tables, bit-parallel words, threads) that gives the very
// same result. Every engine takes it the same way, as a last argument defaulting to Fast; tests
// pass Plain to compare the two.
#pragma once

namespace rastovec::core {

enum class Variant { Plain, Fast };

}  // namespace rastovec::core
