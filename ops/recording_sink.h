// The sink every operation runs its engine through: it passes everything on to the caller's
// sink and keeps the messages, so that the operation's result can say why it failed.
#pragma once

#include "core/progress_sink.h"
#include "ops/result.h"

#include <vector>

namespace rastovec::ops {

class RecordingSink final : public core::ProgressSink {
public:
    explicit RecordingSink(core::ProgressSink& inner) : m_inner(inner) {}

    void Open(unsigned titleId, int lower, int upper) override { m_inner.Open(titleId, lower, upper); }
    void SetItemString(int controlId, unsigned stringId) override { m_inner.SetItemString(controlId, stringId); }
    void SetItemText(int controlId, std::string_view text) override { m_inner.SetItemText(controlId, text); }
    void SetPos(int position) override { m_inner.SetPos(position); }
    bool CheckCancel() override { return m_inner.CheckCancel(); }
    bool Cancelled() const override { return m_inner.Cancelled(); }
    void Close() override { m_inner.Close(); }
    void Report(const core::Message& message) override {
        m_messages.push_back(message);
        m_inner.Report(message);
    }

    // The result of a run whose engine returned `succeeded`: Done, Cancelled when a stop was
    // asked for, or Failed with the last message reported as its reason and the earlier ones
    // as warnings.
    Result Finish(bool succeeded) const;

private:
    core::ProgressSink& m_inner;
    std::vector<core::Message> m_messages;
};

}  // namespace rastovec::ops
