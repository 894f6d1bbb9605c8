// What the machine can still give this process, asked before any allocation whose size
// depends on the picture: a picture that cannot fit takes its operation's own out-of-memory
// path (its message, picture untouched) instead of the kernel ending the process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace rastovec::core {

// Bytes this process may still allocate: the smaller of the memory the system reports as
// available and the room left under the process's own limits (address-space limit, control
// group limit). Unknown limits count as unlimited.
uint64_t AvailableMemory();

// The room, in bytes, that the memory control groups holding this process leave it, as the file
// system under `root` tells ("/" for this machine; a test hands a folder of fake files): the
// process's own group in the unified hierarchy and in the v1 memory controller, as
// root/proc/self/cgroup names them and root/proc/self/mountinfo places them (the usual mount
// points when it does not), and every parent up to the hierarchy's root. Each group's limits
// (memory.max and memory.high; memory.limit_in_bytes) less what the group already holds
// (memory.current; memory.usage_in_bytes), not counting the clean file cache the kernel drops
// before it ends a process (memory.stat's file pages less those dirty or under writeback), or
// less this process's resident size where the group does not say; the least room of all wins.
// UINT64_MAX when no group limits the process.
uint64_t ControlGroupRoom(const std::filesystem::path& root);

// Whether `bytes` more can be allocated now. A size that overflowed (see MulSize) never fits.
bool FitsInMemory(uint64_t bytes);

// a × b (× c), or UINT64_MAX when the product does not fit in 64 bits: a size computed this
// way can be handed to FitsInMemory without checking for overflow first.
uint64_t MulSize(uint64_t a, uint64_t b);
uint64_t MulSize(uint64_t a, uint64_t b, uint64_t c);

// The share of the room this process keeps to, or nullopt for all of it. Processes that run at
// once under one limit each see the room the others have not touched yet, and together would
// take it several times over: a parent that starts several at once hands each a part of the
// room it saw (`whole`). With a share, the budget is at most the share less this process's
// resident size. Each call starts MemoryShareRefused afresh.
struct MemoryShare {
    uint64_t bytes = 0;
    uint64_t whole = 0;  // the room the share is a part of
};
void SetMemoryShare(std::optional<MemoryShare> share);

// Notes that a request of `bytes` is being refused (FitsInMemory does this itself; a caller
// that weighs AvailableMemory() on its own calls it when it refuses).
void NoteMemoryRefused(uint64_t bytes);
// Whether, under a share, a request was refused that the whole room could have held: alone,
// with all of it, the same work may be done.
bool MemoryShareRefused();

// Test hook: a fixed budget instead of the machine's figures; nullopt goes back to the
// machine's.
void SetMemoryBudgetForTesting(std::optional<uint64_t> bytes);

}  // namespace rastovec::core
