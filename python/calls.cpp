// What every call of the Python module shares: progress polling, worker threads, exceptions.
#include "calls.h"

#include "core/parallel.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <condition_variable>
#include <ctime>
#include <mutex>

namespace rastovec::python {

Exceptions& ModuleExceptions() {
    static Exceptions* exceptions = new Exceptions;  // lives as long as the interpreter
    return *exceptions;
}

CallProgress::CallProgress(py::object callable)
    : m_callable(std::move(callable)) {}

CallProgress::~CallProgress() {
    // The callable and a kept exception are Python objects: they go with the GIL held.
    py::gil_scoped_acquire locked;
    m_callable = py::object();
    m_error.reset();
}

void CallProgress::Open(unsigned titleId, int lower, int upper) {
    const char* title = core::LoadResString(titleId);
    m_stage = title ? title : "";
    m_lower = lower;
    m_upper = upper;
    m_position = lower;
    m_bNewStage = true;  // the first checkpoint of a stage polls at once
}

void CallProgress::SetItemString(int controlId, unsigned stringId) {
    if (controlId != core::kIdcStatusLine || !core::LoadResString(stringId)) return;
    if (m_stage.empty()) m_stage = core::LoadResString(stringId);
}

void CallProgress::SetItemText(int controlId, std::string_view text) {
    if (controlId == core::kIdcStatusLine && m_stage.empty()) m_stage = std::string(text);
}

namespace {

// The monotonic clock at the kernel's tick (a few milliseconds), which costs a fraction of the
// precise one: the engines pass their checkpoints hundreds of thousands of times a second.
std::chrono::nanoseconds CoarseNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

bool CallProgress::CheckCancel() {
    if (m_bCancel) return true;
    const auto now = CoarseNow();
    if (!m_bNewStage && now - m_lastPoll < kPollInterval) return false;
    m_bNewStage = false;
    m_lastPoll = now;
    Poll();
    return m_bCancel;
}

void CallProgress::PollNow() {
    if (m_bCancel) return;
    m_lastPoll = CoarseNow();
    Poll();
}

void CallProgress::Poll() {
    py::gil_scoped_acquire locked;
    if (PyErr_CheckSignals() != 0) {
        m_bInterrupt = PyErr_ExceptionMatches(PyExc_KeyboardInterrupt);
        m_error.emplace();
        m_bCancel = true;
        return;
    }
    if (m_callable.is_none()) return;
    const double span = double(m_upper) - double(m_lower);
    double fraction = span > 0 ? (double(m_position) - double(m_lower)) / span : 0.0;
    fraction = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
    try {
        const py::object answer = m_callable(fraction, m_stage);
        if (answer.is(py::bool_(false))) m_bCancel = true;
    } catch (py::error_already_set& e) {
        m_bInterrupt = e.matches(PyExc_KeyboardInterrupt);
        m_error.emplace(std::move(e));
        m_bCancel = true;
    }
}

void CallProgress::RaiseCancelled() {
    if (m_error && !m_bInterrupt) {
        py::error_already_set error = std::move(*m_error);
        m_error.reset();
        throw error;
    }
    if (m_error) {
        m_error->restore();  // the KeyboardInterrupt becomes the cause
        m_error.reset();
        py::raise_from(ModuleExceptions().cancelled.ptr(), "cancelled");
        throw py::error_already_set();
    }
    PyErr_SetString(ModuleExceptions().cancelled.ptr(), "cancelled");
    throw py::error_already_set();
}

namespace {

// Which count the running calls use, and how many run.
std::mutex g_threadsMutex;
std::condition_variable g_threadsFree;
int g_nRunning = 0;
int g_nCount = 0;     // the count the running calls share
int g_nPrevious = 0;  // the count before the first of them

}  // namespace

ThreadsScope::ThreadsScope(std::optional<int> threads) {
    if (!threads) return;
    std::unique_lock lock(g_threadsMutex);
    g_threadsFree.wait(lock, [&] { return g_nRunning == 0 || g_nCount == *threads; });
    if (g_nRunning == 0) {
        g_nPrevious = core::WorkerThreads();
        g_nCount = *threads;
        core::SetWorkerThreads(*threads);
    }
    ++g_nRunning;
    m_bActive = true;
}

ThreadsScope::~ThreadsScope() {
    if (!m_bActive) return;
    std::lock_guard lock(g_threadsMutex);
    if (--g_nRunning == 0) {
        core::SetWorkerThreads(g_nPrevious);
        g_threadsFree.notify_all();
    }
}

std::optional<int> ThreadsArgument(const py::object& threads) {
    if (threads.is_none()) return std::nullopt;
    if (!py::isinstance<py::int_>(threads) || py::isinstance<py::bool_>(threads))
        throw py::type_error("threads must be a whole number or None, not " +
                             py::str(py::type::of(threads).attr("__name__")).cast<std::string>());
    const long long count = threads.cast<long long>();
    if (count < 1 || count > 4096) throw py::value_error("threads must be from 1 to 4096, not " + std::to_string(count));
    return static_cast<int>(count);
}

void RaiseError(const std::string& text) {
    PyErr_SetString(ModuleExceptions().error.ptr(), text.c_str());
    throw py::error_already_set();
}

void RaiseFailure(const ops::Result& result, unsigned failedId) {
    const unsigned id = result.message.id;
    const bool bMemory = id == res::IDS_OUT_OF_STORAGE_NEW_IMAGE || id == res::IDS_OUT_OF_STORAGE_NEW_IMAGE_ROW_FMT ||
                         id == res::IDS_CANNY_OUT_OF_MEMORY || id == res::IDS_NOT_ENOUGH_MEMORY_FOR_COMMAND;
    std::string text = result.message.Empty() ? std::string() : result.message.Text();
    if (text.empty() && failedId) {
        const char* failed = core::LoadResString(failedId);
        text = failed ? failed : "";
    }
    if (bMemory) {
        PyErr_SetString(PyExc_MemoryError, text.c_str());
        throw py::error_already_set();
    }
    RaiseError(text);
}

}  // namespace rastovec::python
