// What an operation returns: whether it was done, cancelled or failed, the message that says
// why it failed (a string-table id with its detail), the messages the run reported while it
// went on, and what it made or changed. An operation that runs under a progress display counts
// as done after a Cancel unless its own contract says otherwise; Cancelled tells the two apart.
#pragma once

#include "core/message.h"

#include <cstdint>
#include <vector>

namespace rastovec::ops {

enum class Outcome { Done, Cancelled, Failed };

struct Result {
    Outcome outcome = Outcome::Done;
    core::Message message;                // Failed: why (empty when there is nothing to say,
                                          // as for a picture without pixels)
    std::vector<core::Message> warnings;  // what was reported while the run went on
    bool bCrowded = false;                // tracing stopped at a crowded pixel (place in message)
    int64_t nCount = 0;                   // polylines made, changed or removed; rows of a read

    bool Succeeded() const { return outcome != Outcome::Failed; }
    // 1 for done or cancelled, 0 for failed: the commands' integer results.
    int Code() const { return Succeeded() ? 1 : 0; }
};

// A failure with a string-table message as it stands, or with nothing to say (id 0).
Result Failure(unsigned messageId = 0);
Result Failure(core::Message message);

}  // namespace rastovec::ops
