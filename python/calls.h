// What every call of the Python module shares: the progress sink that polls the caller's
// progress callable (and Python's signals) while the GIL is released, the worker-thread count
// of one call, and turning an operation's result into the exception the caller sees.
#pragma once

#include "core/progress_sink.h"
#include "ops/result.h"

#include <pybind11/pybind11.h>

#include <chrono>
#include <optional>
#include <string>

namespace rastovec::python {

namespace py = pybind11;

// The module's exception types, made when the module is loaded.
struct Exceptions {
    py::object error;      // rastovec.Error
    py::object cancelled;  // rastovec.Cancelled
};
Exceptions& ModuleExceptions();

// A sink for one call, made with the GIL held and used without it. The first checkpoint of
// every display, and every checkpoint at least kPollInterval after the last poll, takes the GIL
// for a moment: it lets Python run its signal
// handlers (a KeyboardInterrupt cancels) and calls progress(fraction, stage) when given, whose
// False return (or exception) cancels. The operations check far more often than that, so a
// cancel is seen within the interval and the operation's own next checkpoint.
class CallProgress : public core::ProgressSink {
public:
    static constexpr std::chrono::milliseconds kPollInterval{10};

    explicit CallProgress(py::object callable);
    ~CallProgress() override;

    void Open(unsigned titleId, int lower, int upper) override;
    void SetItemString(int controlId, unsigned stringId) override;
    void SetItemText(int controlId, std::string_view text) override;
    void SetPos(int position) override { m_position = position; }
    bool CheckCancel() override;
    bool Cancelled() const override { return m_bCancel; }
    void Close() override {}

    // Polls at once (with the GIL released), as a checkpoint would after the interval.
    void PollNow();
    // Raises what the cancel came from (with the GIL held): the callable's own exception as it
    // is, else rastovec.Cancelled (caused by the KeyboardInterrupt when there was one).
    [[noreturn]] void RaiseCancelled();

protected:
    void Show(const core::Message&) override {}

private:
    void Poll();

    py::object m_callable;
    std::string m_stage;
    int m_lower = 0, m_upper = 0, m_position = 0;
    bool m_bCancel = false;
    std::optional<py::error_already_set> m_error;
    bool m_bInterrupt = false;
    bool m_bNewStage = true;
    std::chrono::nanoseconds m_lastPoll{0};  // CLOCK_MONOTONIC_COARSE at the last poll
};

// The worker threads for the length of a call (core::SetWorkerThreads), given back after it.
// Calls with different counts from several Python threads take turns; calls asking for the
// same count (or none: the count as it stands) run side by side. Made without the GIL.
class ThreadsScope {
public:
    explicit ThreadsScope(std::optional<int> threads);
    ~ThreadsScope();
    ThreadsScope(const ThreadsScope&) = delete;
    ThreadsScope& operator=(const ThreadsScope&) = delete;

private:
    bool m_bActive = false;
};

// Checks a threads= argument: None or a whole number of at least 1 (ValueError otherwise).
std::optional<int> ThreadsArgument(const py::object& threads);

// Raises rastovec.Error with text (with the GIL held); MemoryError when the message is one of
// running out of memory.
[[noreturn]] void RaiseFailure(const ops::Result& result, unsigned failedId);
[[noreturn]] void RaiseError(const std::string& text);

}  // namespace rastovec::python
