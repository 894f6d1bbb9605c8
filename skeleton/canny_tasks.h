// Work of the Canny detector spread over the worker threads in chunks that the workers take as
// they come free, so that a worker held up by the rest of the machine delays the whole by one
// chunk at most, not by its fixed share.
#pragma once

#include "core/parallel.h"
#include "core/thread_pool.h"

#include <algorithm>
#include <cstdint>

namespace rastovec::skeleton {

// Calls body(from, to) for the chunks [0, chunk), [chunk, 2 chunk), ... of [0, count), on all
// workers; returns when every chunk is done. body must not throw.
template <typename Body>
void ForEachChunk(int64_t count, int64_t chunk, Body&& body) {
    if (count <= 0) return;
    chunk = std::max<int64_t>(1, chunk);
    const int64_t chunks = (count + chunk - 1) / chunk;
    core::ForEachItem(chunks, core::WorkerThreads(), [&](int, int64_t k) { body(k * chunk, std::min(count, (k + 1) * chunk)); });
}

}  // namespace rastovec::skeleton
