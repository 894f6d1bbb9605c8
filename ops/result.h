// What an operation returns: whether it was done, cancelled or failed, the message that says
// why it failed (a string-table id with its detail), the messages the run reported while it
// went on, and what it made or changed. An operation that runs under a progress display counts
// as done after a Cancel unless its own contract says otherwise; Cancelled tells the two apart.
#pragma once

#include "core/message.h"
#include "core/progress_sink.h"

#include <cstddef>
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

// The result of a run whose engine returned `succeeded`, from what the sink was told since it
// had `since` messages: Done, Cancelled when a stop was asked for, or Failed with the last
// message reported as its reason and the earlier ones as warnings.
Result Finished(const core::ProgressSink& progress, size_t since, bool succeeded);

// A failure with a string-table message as it stands, or with nothing to say (id 0).
Result Failure(unsigned messageId = 0);
Result Failure(core::Message message);

}  // namespace rastovec::ops
