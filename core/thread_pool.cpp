// The pool: workers sleep on their own post counter until a job is posted to them; a caller
// takes workers out of the idle list for a job and puts them back when they have reported.
#include "core/thread_pool.h"

#include "core/parallel.h"

#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>

namespace rastovec::core {

namespace {

// One lasting worker. Its records live as long as the process: a caller waiting for a worker's
// report never reads memory the worker might have left.
struct Worker {
    std::atomic<uint32_t> posts{0};  // jobs posted; the worker waits for it to change
    std::atomic<uint32_t> done{0};   // jobs returned
    SlotCall call = nullptr;
    void* context = nullptr;
    int slot = 0;

    void Loop() {
        for (uint32_t seen = 0;;) {
            seen = AwaitChange(posts, seen, pool_detail::kIdleChecksBeforeSleep);
            call(context, slot);
            done.store(seen, std::memory_order_release);
            done.notify_one();
        }
    }
};

class Pool {
public:
    // Takes up to `wanted` workers for the caller's use alone: idle ones, then new ones while
    // the pool holds fewer than `most`. Returns how many it put into `out`.
    int Take(int wanted, int most, Worker** out) {
        if (wanted <= 0) return 0;
        const std::lock_guard<std::mutex> lock(m_mutex);
        int taken = 0;
        while (taken < wanted && !m_idle.empty()) {
            out[taken++] = m_idle.back();
            m_idle.pop_back();
        }
        // A worker the system cannot give (no memory for its stack, a process limit) is left
        // out: the caller does the same work with fewer.
        try {
            while (taken < wanted && static_cast<int>(m_all.size()) < most) {
                m_all.reserve(m_all.size() + 1);
                m_idle.reserve(m_all.size() + 1);
                auto worker = std::make_unique<Worker>();
                std::thread([w = worker.get()] { w->Loop(); }).detach();
                out[taken++] = worker.get();
                m_all.push_back(std::move(worker));
            }
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        return taken;
    }

    // Gives taken workers back, once they have reported on every job posted to them.
    void Give(Worker* const* workers, int count) {
        if (count <= 0) return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < count; ++i) m_idle.push_back(workers[i]);  // room reserved by Take
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Worker>> m_all;
    std::vector<Worker*> m_idle;
};

// The pool is made on first use and never destroyed: its workers sleep while the process ends.
// A child made by fork has none of the parent's threads, so it starts a pool of its own (the
// parent's records stay behind unused).
std::atomic<Pool*> g_pool{nullptr};

void ForgetPoolInChild() { g_pool.store(nullptr, std::memory_order_relaxed); }

Pool& ThePool() {
    if (Pool* pool = g_pool.load(std::memory_order_acquire)) return *pool;
    static const bool registered = [] { return ::pthread_atfork(nullptr, nullptr, ForgetPoolInChild) == 0; }();
    (void)registered;
    auto* made = new Pool;
    Pool* expected = nullptr;
    if (g_pool.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return *made;
    delete made;
    return *expected;
}

// Posts a job to a taken worker; returns the post's number for WaitFor.
uint32_t Post(Worker& worker, SlotCall call, void* context, int slot) {
    worker.call = call;
    worker.context = context;
    worker.slot = slot;
    const uint32_t post = worker.posts.load(std::memory_order_relaxed) + 1;
    worker.posts.store(post, std::memory_order_release);
    worker.posts.notify_one();
    return post;
}

void WaitFor(const Worker& worker, uint32_t post) {
    for (uint32_t done = worker.done.load(std::memory_order_acquire); done != post;) done = AwaitChange(worker.done, done);
}

// The workers of one RunShared call, on the stack for the usual counts.
class TakenWorkers {
public:
    TakenWorkers(int wanted, int most) {
        if (wanted > kOnStack) {
            try {
                m_heap.resize(static_cast<size_t>(wanted));
                m_p = m_heap.data();
            } catch (const std::bad_alloc&) {
                wanted = kOnStack;
            }
        }
        m_nCount = ThePool().Take(wanted, most, m_p);
    }
    ~TakenWorkers() { ThePool().Give(m_p, m_nCount); }
    TakenWorkers(const TakenWorkers&) = delete;
    TakenWorkers& operator=(const TakenWorkers&) = delete;
    int Count() const { return m_nCount; }
    Worker& operator[](int i) const { return *m_p[i]; }

private:
    static constexpr int kOnStack = 64;
    Worker* m_stack[kOnStack] = {};
    std::vector<Worker*> m_heap;
    Worker** m_p = m_stack;
    int m_nCount = 0;
};

}  // namespace

void RunShared(int helpers, SlotCall call, void* context) {
    // Parallel work uses no more threads than the bound; a lower bound holds at once, the pool
    // grows to a higher one when it is first asked for.
    const int most = std::max(1, WorkerThreads()) - 1;
    helpers = std::min(helpers, most);
    if (helpers <= 0) {
        call(context, 0);
        return;
    }
    TakenWorkers workers(helpers, most);
    std::vector<uint32_t> posts;
    uint32_t postsOnStack[64];
    uint32_t* post = postsOnStack;
    if (workers.Count() > 64) {
        posts.resize(static_cast<size_t>(workers.Count()));
        post = posts.data();
    }
    for (int i = 0; i < workers.Count(); ++i) post[i] = Post(workers[i], call, context, i + 1);
    // Every posted call has returned before the context goes, also when this thread's throws.
    struct Waiter {
        const TakenWorkers& workers;
        const uint32_t* post;
        ~Waiter() {
            for (int i = 0; i < workers.Count(); ++i) WaitFor(workers[i], post[i]);
        }
    } waiter{workers, post};
    call(context, 0);
}

// The workers a team holds, and the post that started each one's member loop.
struct Team::Workers {
    std::vector<Worker*> taken;
    std::vector<uint32_t> posts;
};

Team::Team(int members) {
    members = std::max(1, members);
    if (members == 1) return;
    try {
        auto workers = std::make_unique<Workers>();
        workers->taken.resize(static_cast<size_t>(members - 1));
        workers->posts.resize(static_cast<size_t>(members - 1));
        // A team's members must run at once: the pool starts more workers when too few are idle.
        const int taken = ThePool().Take(members - 1, std::numeric_limits<int>::max(), workers->taken.data());
        workers->taken.resize(static_cast<size_t>(taken));
        m_nMembers = taken + 1;
        for (int i = 0; i < taken; ++i)
            workers->posts[static_cast<size_t>(i)] = Post(
                *workers->taken[static_cast<size_t>(i)],
                [](void* team, int member) { static_cast<Team*>(team)->MemberLoop(member); }, this, i + 1);
        m_pWorkers = workers.release();
    } catch (const std::bad_alloc&) {
        m_nMembers = 1;
    }
}

Team::~Team() {
    if (!m_pWorkers) return;
    m_bStop.store(true, std::memory_order_relaxed);
    m_nGeneration.fetch_add(1, std::memory_order_release);
    m_nGeneration.notify_all();
    const std::vector<Worker*>& taken = m_pWorkers->taken;
    for (size_t i = 0; i < taken.size(); ++i) WaitFor(*taken[i], m_pWorkers->posts[i]);
    ThePool().Give(taken.data(), static_cast<int>(taken.size()));
    delete m_pWorkers;
}

// Claims and runs items of pass `generation` until none is left. The job is read before each
// claim; the claim succeeds only while the pass is still the latest, and a job slot is
// rewritten only two passes later, after the claim word has moved on, so a successful claim
// always ran with its own pass's job.
void Team::TakeItems(uint32_t generation) {
    const Job& job = m_jobs[generation % 2];
    for (;;) {
        const ItemCall call = job.call.load(std::memory_order_acquire);
        const void* body = job.body.load(std::memory_order_acquire);
        const int64_t count = job.count.load(std::memory_order_acquire);
        uint64_t claim = m_nClaim.load(std::memory_order_acquire);
        int64_t item = -1;
        while (static_cast<uint32_t>(claim >> 32) == generation && static_cast<int64_t>(claim & 0xFFFFFFFFu) < count) {
            if (m_nClaim.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
                item = static_cast<int64_t>(claim & 0xFFFFFFFFu);
                break;
            }
        }
        if (item < 0) return;
        call(body, item);
        if (m_nDone.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
            m_nItemsDone.fetch_add(1, std::memory_order_release);
            m_nItemsDone.notify_one();
        }
    }
}

// A member's life in the team: wait for the next job, run it, until the team stops. A job for
// every member is posted only when the one before it is done by all, so a member that wakes
// late still finds it; an items pass it wakes late for may be over already.
void Team::MemberLoop(int member) {
    uint32_t seen = 0, allRun = 0;
    for (;;) {
        seen = AwaitChange(m_nGeneration, seen);
        if (m_bStop.load(std::memory_order_relaxed)) return;
        if (m_nAllPosted.load(std::memory_order_acquire) != allRun) {
            ++allRun;
            m_allCall(m_allBody, member);
            if (m_nAllLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) m_nAllLeft.notify_one();
            continue;
        }
        TakeItems(seen);
    }
}

void Team::RunItems(int64_t count, ItemCall call, const void* body) {
    if (count <= 0) return;
    // The claim word holds an item number in 32 bits; passes hand out a few items a member.
    if (m_nMembers == 1 || count < 2 || count > int64_t{0x7FFFFFFF}) {
        for (int64_t i = 0; i < count; ++i) call(body, i);
        return;
    }
    const uint32_t generation = ++m_nPasses;
    Job& job = m_jobs[generation % 2];
    job.call.store(call, std::memory_order_release);
    job.body.store(body, std::memory_order_release);
    job.count.store(count, std::memory_order_release);
    m_nDone.store(0, std::memory_order_relaxed);
    uint32_t finished = m_nItemsDone.load(std::memory_order_acquire);
    m_nClaim.store(uint64_t{generation} << 32, std::memory_order_release);
    m_nGeneration.store(generation, std::memory_order_release);
    m_nGeneration.notify_all();
    TakeItems(generation);
    // A report of an earlier pass may still come in: the count decides.
    while (m_nDone.load(std::memory_order_acquire) != count) finished = AwaitChange(m_nItemsDone, finished);
}

void Team::RunAll(ItemCall call, const void* body) {
    if (m_nMembers == 1) {
        call(body, 0);
        return;
    }
    const uint32_t generation = ++m_nPasses;
    m_allCall = call;
    m_allBody = body;
    m_nAllLeft.store(static_cast<uint32_t>(m_nMembers - 1), std::memory_order_relaxed);
    // Items claims of earlier passes fail from here on, and this generation has no items.
    m_jobs[generation % 2].count.store(0, std::memory_order_release);
    m_nClaim.store(uint64_t{generation} << 32, std::memory_order_release);
    m_nAllPosted.fetch_add(1, std::memory_order_release);
    m_nGeneration.store(generation, std::memory_order_release);
    m_nGeneration.notify_all();
    call(body, 0);
    for (uint32_t left = m_nAllLeft.load(std::memory_order_acquire); left != 0;) left = AwaitChange(m_nAllLeft, left);
}

bool Companion::StartCall(SlotCall call, void* context) {
    Join();
    Worker* worker = nullptr;
    // The call must run at once: the pool starts a worker when none is idle.
    if (ThePool().Take(1, std::numeric_limits<int>::max(), &worker) != 1) return false;
    m_pWorker = worker;
    m_nPost = Post(*worker, call, context, 1);
    return true;
}

void Companion::Join() {
    if (!m_pWorker) return;
    auto* worker = static_cast<Worker*>(m_pWorker);
    WaitFor(*worker, m_nPost);
    ThePool().Give(&worker, 1);
    m_pWorker = nullptr;
}

}  // namespace rastovec::core
