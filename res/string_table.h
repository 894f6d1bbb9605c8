// Rastovec string table: lookup of user-visible texts by numeric id.
#pragma once

#include <span>

namespace rastovec::res {

struct StringEntry {
    unsigned id;
    const char* text;
};

// Text of string-table entry `id`, or nullptr when the table has no such entry.
// The returned pointer refers to static storage and stays valid for the whole run.
const char* LoadString(unsigned id);

// Every entry of the table, sorted by id; ids are unique.
std::span<const StringEntry> AllStrings();

} // namespace rastovec::res
