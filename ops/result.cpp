// Results of the operations.
#include "ops/recording_sink.h"
#include "ops/result.h"

namespace rastovec::ops {

Result Failure(unsigned messageId) { return Failure(core::Message{messageId}); }

Result Failure(core::Message message) {
    Result result;
    result.outcome = Outcome::Failed;
    result.message = std::move(message);
    return result;
}

Result RecordingSink::Finish(bool succeeded) const {
    Result result;
    result.warnings = m_messages;
    if (!succeeded) {
        result.outcome = Outcome::Failed;
        if (!result.warnings.empty()) {
            result.message = result.warnings.back();
            result.warnings.pop_back();
        }
    } else if (m_inner.Cancelled()) {
        result.outcome = Outcome::Cancelled;
    }
    return result;
}

}  // namespace rastovec::ops
