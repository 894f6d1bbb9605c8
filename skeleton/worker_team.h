// WorkerTeam: worker threads started once for a kernel that runs many short parallel passes.
// Starting a thread costs tens of microseconds (far more on a busy machine), and a thinning
// step runs hundreds of passes; a team pays that once and then wakes its threads per pass. A
// pass ends when its items are done, not when every helper has looked in: on a machine with
// more threads than processors a helper may wake late, and the pass does not wait for it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

namespace rastovec::skeleton {

class WorkerTeam {
public:
    // A team of `threads` members: the calling thread and threads - 1 helpers, which start
    // while the caller goes on. Helpers the system cannot give (no memory for a stack, a
    // process limit) are left out: fewer threads then do the same work.
    explicit WorkerTeam(int threads);
    ~WorkerTeam();  // stops and joins every helper
    WorkerTeam(const WorkerTeam&) = delete;
    WorkerTeam& operator=(const WorkerTeam&) = delete;

    // The members the team was made for (passes are cut for them), 1 without helpers.
    int Size() const { return m_nMembers; }

    // Calls body(i) once for every i in [0, count), items taken one at a time by whichever
    // member is free, and returns when all calls have returned. The calls must be independent
    // of one another and must not throw. Fewer than two items run on the calling thread alone.
    template <class Body>
    void Run(int64_t count, const Body& body) {
        RunItems(count, [](const void* f, int64_t i) { (*static_cast<const Body*>(f))(i); }, &body);
    }

    // Calls body(from, to) on disjoint ranges covering [0, count): a few ranges per member, of
    // at least minPerItem each (the last may be shorter), or the whole range on the calling
    // thread when it holds fewer than two such.
    template <class Body>
    void RunRanges(int64_t count, int64_t minPerItem, const Body& body) {
        if (count <= 0) return;
        const int64_t most = count / std::max<int64_t>(1, minPerItem);
        const int64_t items = std::min<int64_t>(most, int64_t{8} * Size());
        if (items <= 1) {
            body(int64_t{0}, count);
            return;
        }
        const int64_t size = (count + items - 1) / items;
        Run((count + size - 1) / size, [&](int64_t i) { body(i * size, std::min(count, (i + 1) * size)); });
    }

private:
    using ItemCall = void (*)(const void* body, int64_t item);
    // A pass as the helpers read it. Two alternate, so that a helper that wakes late reads the
    // pass it woke for or fails to claim (see TakeItems).
    struct Job {
        std::atomic<ItemCall> call{nullptr};
        std::atomic<const void*> body{nullptr};
        std::atomic<int64_t> count{0};
    };
    void RunItems(int64_t count, ItemCall call, const void* body);
    void StartOthersAndWork();
    void HelperLoop();
    void TakeItems(uint32_t generation);

    int m_nMembers;
    std::thread m_first;  // the helper that starts and joins the others
    Job m_jobs[2];
    uint32_t m_nPasses = 0;                  // passes started (the caller's count)
    std::atomic<uint32_t> m_nGeneration{0};  // the latest pass; helpers wait for it to change
    std::atomic<uint64_t> m_nClaim{0};       // generation << 32 | next item of that pass
    std::atomic<int64_t> m_nDone{0};         // items of the current pass done
    std::atomic<bool> m_bStop{false};
};

}  // namespace rastovec::skeleton
