// The worker threads every engine shares: one pool, its workers started when first needed and
// kept for the life of the process, sleeping between jobs. Three ways to use them: items taken
// as the threads come free (ForEachItem; ParallelFor is built on it), a team whose members run
// at once and may wait for each other (Team, Barrier), and one call beside the calling thread
// (Companion). Workers never touch the platform layer: progress and Cancel stay on the caller.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace rastovec::core {

namespace pool_detail {
// A moment's pause in a check loop, which leaves the processor's resources to the other thread
// of its core.
inline void Relax() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_ia32_pause();
#endif
}
// Checks before a waiting thread goes to sleep (about 0.2 ms where the engines were timed): the
// passes of a step follow each other within microseconds, and waking a sleeping thread takes
// tens of microseconds (far more on a busy machine), so a wait first looks for a while. With a
// quarter of the checks the Stentiford step on the A3 drawing took a fifth longer on 15 threads.
// An idle worker waiting for its next job looks for a shorter time.
constexpr int kChecksBeforeSleep = 8192;
constexpr int kIdleChecksBeforeSleep = 2048;
}  // namespace pool_detail

// Waits until `value` differs from `old` and returns the value it then holds. The one way the
// program's threads wait for each other: a short look, then sleep in the atomic's own wait.
// Whoever changes the value must notify it (notify_one or notify_all).
template <class T>
T AwaitChange(const std::atomic<T>& value, T old, int checks = pool_detail::kChecksBeforeSleep) {
    static_assert(std::is_integral_v<T> && sizeof(T) == 4, "a 32-bit value sleeps on the system's own word");
    for (int i = 0; i < checks; ++i) {
        const T now = value.load(std::memory_order_acquire);
        if (now != old) return now;
        pool_detail::Relax();
    }
    for (;;) {
        value.wait(old, std::memory_order_acquire);
        const T now = value.load(std::memory_order_acquire);
        if (now != old) return now;
    }
}

// A count that only grows, which other threads wait to reach (how far a worker has come through
// a pass). Raise makes the new value reach every waiter; Advance is the cheap form for a count
// raised at every step, a plain store and a look for sleepers: a waiter that went to sleep just
// as the count advanced is woken by the next Advance or Raise, so a series of Advances ends in a
// Raise. Only one thread raises a count.
class RisingCount {
public:
    int64_t Load() const { return m_nValue.load(std::memory_order_acquire); }
    void Advance(int64_t value) {
        m_nValue.store(value, std::memory_order_release);
        if (m_nSleepers.load(std::memory_order_relaxed) != 0) Wake();
    }
    void Raise(int64_t value) {
        m_nValue.store(value, std::memory_order_seq_cst);
        if (m_nSleepers.load(std::memory_order_seq_cst) != 0) Wake();
    }
    // Waits until the count is at least `target`: a short look, then sleep.
    void AwaitAtLeast(int64_t target) const {
        for (int i = 0; i < pool_detail::kChecksBeforeSleep; ++i) {
            if (Load() >= target) return;
            pool_detail::Relax();
        }
        m_nSleepers.fetch_add(1, std::memory_order_seq_cst);
        for (;;) {
            const uint32_t wakes = m_nWakes.load(std::memory_order_acquire);
            if (m_nValue.load(std::memory_order_seq_cst) >= target) break;
            m_nWakes.wait(wakes, std::memory_order_acquire);
        }
        m_nSleepers.fetch_sub(1, std::memory_order_relaxed);
    }

private:
    void Wake() {
        m_nWakes.fetch_add(1, std::memory_order_release);
        m_nWakes.notify_all();
    }
    std::atomic<int64_t> m_nValue{0};
    mutable std::atomic<uint32_t> m_nSleepers{0};
    mutable std::atomic<uint32_t> m_nWakes{0};
};

// A call a pool worker runs: call(context, slot).
using SlotCall = void (*)(void* context, int slot);

// Runs call(context, 0) on the calling thread and call(context, s) for s = 1 ... on up to
// `helpers` pool workers, those idle now or started while the pool has fewer than
// WorkerThreads() - 1; returns when every call has returned. The workers may start late, or
// none may be had: the calls must share their work through `context`, taking it until none is
// left, and never wait for one another. Slots of the calls running at once differ. An
// exception from the calling thread's call passes on once the workers' calls have returned.
void RunShared(int helpers, SlotCall call, void* context);

// Calls body(slot, item) once for every item in [0, count), the items taken one at a time by up
// to `threads` threads (the calling one and pool workers) as they come free; returns when every
// call has returned. slot (below `threads`) names the thread: calls running at once have
// different slots, so a slot may own scratch. Worker calls must not throw.
template <class Body>
void ForEachItem(int64_t count, int threads, const Body& body) {
    if (count <= 0) return;
    const auto helpers = static_cast<int>(std::clamp<int64_t>(count, 1, std::max(1, threads)) - 1);
    if (helpers == 0) {
        for (int64_t i = 0; i < count; ++i) body(0, i);
        return;
    }
    struct Shared {
        const Body& body;
        int64_t count;
        std::atomic<int64_t> next{0};
    } shared{body, count};
    RunShared(
        helpers,
        [](void* context, int slot) {
            auto& s = *static_cast<Shared*>(context);
            for (int64_t i = s.next++; i < s.count; i = s.next++) s.body(slot, i);
        },
        &shared);
}

// Threads that run at once: the calling thread is member 0, and members 1 ... are pool workers
// kept for the team alone from construction to destruction (the pool starts more when none is
// idle), so members never wait for workers busy elsewhere and may wait for each other. Workers
// the system cannot give (no memory for a stack, a process limit) are left out: the team is
// smaller then and Size() says so. One job at a time, from any one thread; members may use the
// pool themselves (a parallel range inside a member runs on whatever workers are idle).
class Team {
public:
    explicit Team(int members);
    ~Team();  // waits for the members to stop, then gives the workers back
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    int Size() const { return m_nMembers; }

    // Calls body(member) on every member at once and returns when all have returned. Members
    // may meet at a Barrier of Size() members. body must not throw on a worker.
    template <class Body>
    void RunMembers(const Body& body) {
        RunAll([](const void* f, int64_t member) { (*static_cast<const Body*>(f))(static_cast<int>(member)); }, &body);
    }

    // Calls body(i) once for every i in [0, count), items taken one at a time by whichever
    // member is free, and returns when all calls have returned. A pass ends when its items are
    // done, not when every member has looked in: a member that wakes late does not hold it up.
    // The calls must be independent of one another and must not throw. Fewer than two items
    // run on the calling thread alone.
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
    // An items pass as the members read it. Two alternate, so that a member that wakes late
    // reads the pass it woke for or fails to claim (see TakeItems).
    struct Job {
        std::atomic<ItemCall> call{nullptr};
        std::atomic<const void*> body{nullptr};
        std::atomic<int64_t> count{0};
    };
    void RunItems(int64_t count, ItemCall call, const void* body);
    void RunAll(ItemCall call, const void* body);
    void MemberLoop(int member);
    void TakeItems(uint32_t generation);

    int m_nMembers = 1;
    struct Workers;
    Workers* m_pWorkers = nullptr;  // the pool workers the team holds
    Job m_jobs[2];
    uint32_t m_nPasses = 0;                  // jobs started (the caller's count)
    std::atomic<uint32_t> m_nGeneration{0};  // the latest job; members wait for it to change
    std::atomic<uint64_t> m_nClaim{0};       // generation << 32 | next item of that pass
    std::atomic<int64_t> m_nDone{0};         // items of the current pass done
    std::atomic<uint32_t> m_nItemsDone{0};   // bumped when the last item of a pass is done
    // The job every member runs: its call, how many have been posted, members yet to return.
    ItemCall m_allCall = nullptr;
    const void* m_allBody = nullptr;
    std::atomic<uint32_t> m_nAllPosted{0};
    std::atomic<uint32_t> m_nAllLeft{0};
    std::atomic<bool> m_bStop{false};
};

// Where the members of a team job meet: Wait returns once every one of `members` has called it.
class Barrier {
public:
    explicit Barrier(int members) : m_nMembers(members) {}
    void Wait() {
        if (m_nMembers <= 1) return;
        const uint32_t phase = m_nPhase.load(std::memory_order_acquire);
        if (m_nArrived.fetch_add(1, std::memory_order_acq_rel) == m_nMembers - 1) {
            m_nArrived.store(0, std::memory_order_relaxed);
            m_nPhase.fetch_add(1, std::memory_order_release);
            m_nPhase.notify_all();
            return;
        }
        AwaitChange(m_nPhase, phase);
    }

private:
    const int m_nMembers;
    std::atomic<int> m_nArrived{0};
    std::atomic<uint32_t> m_nPhase{0};
};

// One call on a pool worker of its own, running at once beside the calling thread (the pool
// starts a worker when none is idle), so the two may wait for each other.
class Companion {
public:
    Companion() = default;
    ~Companion() { Join(); }
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    // Starts body() on the worker; false when the system gives no thread (nothing runs then).
    // body must outlive the call, must not throw, and one call runs at a time.
    template <class Body>
    bool Start(Body& body) {
        return StartCall([](void* f, int) { (*static_cast<Body*>(f))(); }, &body);
    }
    // Waits for the call to return; then the companion may start another.
    void Join();

private:
    bool StartCall(SlotCall call, void* context);
    void* m_pWorker = nullptr;
    uint32_t m_nPost = 0;
};

}  // namespace rastovec::core
