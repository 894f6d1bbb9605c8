// What the machine can still give this process, asked before any allocation whose size
// depends on the picture: a picture that cannot fit takes its operation's own out-of-memory
// path (its message, picture untouched) instead of the kernel ending the process.
#pragma once

#include <cstdint>
#include <optional>

namespace rastovec::core {

// Bytes this process may still allocate: the smaller of the memory the system reports as
// available and the room left under the process's own limits (address-space limit, control
// group limit). Unknown limits count as unlimited.
uint64_t AvailableMemory();

// Whether `bytes` more can be allocated now. A size that overflowed (see MulSize) never fits.
bool FitsInMemory(uint64_t bytes);

// a × b (× c), or UINT64_MAX when the product does not fit in 64 bits: a size computed this
// way can be handed to FitsInMemory without checking for overflow first.
uint64_t MulSize(uint64_t a, uint64_t b);
uint64_t MulSize(uint64_t a, uint64_t b, uint64_t c);

// Test hook: a fixed budget instead of the machine's figures; nullopt goes back to the
// machine's.
void SetMemoryBudgetForTesting(std::optional<uint64_t> bytes);

}  // namespace rastovec::core
