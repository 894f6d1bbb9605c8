// ProgressSink: what a long operation tells whoever runs it while it works — a progress
// display opened with a title and a bar range, status lines, positions, messages — and the
// question it asks at every checkpoint, whether to stop. Operations take a sink and never open
// a window or show a message themselves: the desktop hands them a window (WindowProgress,
// window_progress.h), a library caller a QuietProgress.
//
// The calls an uncancelled run makes, in order, are part of its definition (the tests compare
// them): Open, then any number of SetItemString/SetItemText/SetPos/CheckCancel/Report, then
// Close; a run that fails may return with the display still open, for its caller to close after
// telling the user why. A later Open after Close starts a new display with its own clock.
#pragma once

#include "core/message.h"
#include "res/dialog_templates.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rastovec::core {

class ProgressSink : public MessageSink {
public:
    virtual ~ProgressSink() = default;
    // Opens the display: its caption (a string-table entry) and the bar's range, both bounds
    // taken as 16-bit words as the bar keeps them.
    virtual void Open(unsigned titleId, int lower, int upper) = 0;
    // A string-table entry (a missing one changes nothing) or a literal text as a control's
    // text; the status line is control kIdcStatusLine.
    virtual void SetItemString(int controlId, unsigned stringId) = 0;
    virtual void SetItemText(int controlId, std::string_view text) = 0;
    virtual void SetPos(int position) = 0;
    // The checkpoint: lets the caller do its pending work (the desktop dispatches its events),
    // then tells whether the run is to stop. Once true, it stays true.
    virtual bool CheckCancel() = 0;
    // Whether a stop was asked for, without a checkpoint.
    virtual bool Cancelled() const = 0;
    // Closes the display; nothing happens when none is open.
    virtual void Close() = 0;

    // Shows the message at once (Show) and keeps it, so that whoever ran the operation can say
    // afterwards why it failed.
    void Report(const Message& message) final {
        m_reported.push_back(message);
        Show(message);
    }
    // Every message reported so far, oldest first.
    const std::vector<Message>& Reported() const { return m_reported; }

protected:
    // How the sink shows a message the moment it is reported.
    virtual void Show(const Message& message) = 0;

private:
    std::vector<Message> m_reported;
};

constexpr int kIdcStatusLine = res::IDC_PROGRESS_STATUS;  // the status line of the progress display

// One display for a scope: opens it with a title, range and first status line, and closes it
// on every way out.
class ProgressScope {
public:
    ProgressScope(ProgressSink& sink, unsigned titleId, int lower, int upper, unsigned statusId) : m_sink(sink) {
        m_sink.Open(titleId, lower, upper);
        m_sink.SetItemString(kIdcStatusLine, statusId);
    }
    ~ProgressScope() { m_sink.Close(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    ProgressSink& m_sink;
};

// The checkpoint of engines that may run without a sink (benchmarks and kernel tests pass
// none): no sink is never cancelled.
inline bool CheckCancel(ProgressSink* progress) { return progress && progress->CheckCancel(); }
// Where such an engine's messages go: to its sink, or without one to the platform's message box.
inline MessageSink& MessagesOf(ProgressSink* progress) {
    return progress ? static_cast<MessageSink&>(*progress) : PlatformMessages();
}

// A sink with no display, for library callers: it asks `cancel` at every checkpoint (when
// given), tells `observe` of every change (when given), and shows messages nowhere (they are
// kept, as by every sink: Reported()).
class QuietProgress : public ProgressSink {
public:
    struct State {
        unsigned titleId = 0;
        int lower = 0, upper = 0, position = 0;
        std::string status;  // the status line's text
        int64_t checkpoints = 0;
    };
    QuietProgress() = default;
    explicit QuietProgress(std::function<bool()> cancel, std::function<void(const State&)> observe = {})
        : m_cancel(std::move(cancel)), m_observe(std::move(observe)) {}

    void Open(unsigned titleId, int lower, int upper) override;
    void SetItemString(int controlId, unsigned stringId) override;
    void SetItemText(int controlId, std::string_view text) override;
    void SetPos(int position) override;
    bool CheckCancel() override;
    bool Cancelled() const override { return m_bCancel; }
    void Close() override {}

    const State& GetState() const { return m_state; }

protected:
    void Show(const Message&) override {}

private:
    void Changed() { if (m_observe) m_observe(m_state); }

    std::function<bool()> m_cancel;
    std::function<void(const State&)> m_observe;
    State m_state;
    bool m_bCancel = false;
};

}  // namespace rastovec::core
