// Test helper: sets the number of worker threads for one scope and puts the previous number
// back at its end, so a test that runs the fast kernels on several threads leaves no trace.
#pragma once

#include "core/parallel.h"

namespace rastovec::testing {

class ScopedWorkerThreads {
public:
    explicit ScopedWorkerThreads(int n) : m_nSaved(core::WorkerThreads()) { core::SetWorkerThreads(n); }
    ~ScopedWorkerThreads() { core::SetWorkerThreads(m_nSaved); }
    ScopedWorkerThreads(const ScopedWorkerThreads&) = delete;
    ScopedWorkerThreads& operator=(const ScopedWorkerThreads&) = delete;

private:
    int m_nSaved;
};

}  // namespace rastovec::testing
