// Results of the operations.
#include "ops/result.h"

#include <algorithm>

namespace rastovec::ops {

// Builds the Result an operation returns: a failure made directly carries its one message, while
// Finished sorts what the sink was told during the run into a reason and warnings. A failed run
// counts as Failed even after a Cancel.
Result Failure(unsigned messageId) { return Failure(core::Message{messageId}); }

Result Failure(core::Message message) {
    Result result;
    result.outcome = Outcome::Failed;
    result.message = std::move(message);
    return result;
}

Result Finished(const core::ProgressSink& progress, size_t since, bool succeeded) {
    Result result;
    const std::vector<core::Message>& reported = progress.Reported();
    // The minimum keeps the start inside the list. With since 2 and 5 reported, entries 2 to 4 are
    // copied.
    result.warnings.assign(reported.begin() + static_cast<std::ptrdiff_t>(std::min(since, reported.size())), reported.end());
    if (!succeeded) {
        result.outcome = Outcome::Failed;
        if (!result.warnings.empty()) {
            result.message = result.warnings.back();
            result.warnings.pop_back();
        }
    } else if (progress.Cancelled()) {
        result.outcome = Outcome::Cancelled;
    }
    return result;
}

}  // namespace rastovec::ops
