// The Stentiford thinning step on bit planes, on a team of the pool's worker threads: loading,
// the passes and deletion of the first iteration and of those after a large deletion, and the
// unloading are shared out, each worker on its own zone of the raster (see stentiford_pass.cpp
// for what a pass visits and how neighbouring zones meet); the other iterations run as one zone
// on the calling thread.
// Same raster and same checkpoints as ThinStentiford: the checkpoints of every stage are
// passed on the calling thread before the stage's work, and a cancel ends the stage before it
// starts, so no worker ever reads a row that was not loaded.
#include "skeleton/stentiford.h"
#include "skeleton/stentiford_frontier.h"
#include "skeleton/stentiford_pass.h"
#include "skeleton/thinner.h"
#include "skeleton/thinner_ahead.h"

#include "core/memory_budget.h"
#include "core/parallel.h"
#include "core/shell.h"
#include "core/thread_pool.h"
#include "res/string_ids.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace rastovec::skeleton {

namespace {

using stentiford::Pass;
using stentiford::Planes;
using stentiford::Side;
using stentiford::Zone;

// Passes `count` checkpoints, stopping at a cancel; returns how many came before it.
int32_t Poll(core::ProgressSink* progress, int32_t count) {
    if (!progress) return count;
    for (int32_t i = 0; i < count; ++i)
        if (CheckCancel(progress)) return i;
    return count;
}

// Part `member` of `members` of units 0 ... n - 1: units from ... to - 1.
void Share(int32_t n, int member, int members, int32_t& from, int32_t& to) {
    from = static_cast<int32_t>(int64_t{n} * member / members);
    to = static_cast<int32_t>(int64_t{n} * (member + 1) / members);
}

void LoadRow(const InkBits& P, const Planes& planes, int32_t r) {
    planes.Clear(r);
    std::memset(planes.Flags(r), 0, 2);
    uint64_t* ink = planes.Ink(r);
    uint64_t* bg = planes.Background(r);
    P.LoadRow(r, ink);
    for (int32_t k = 0; k < planes.Words(); ++k) bg[k] = ~ink[k];
}

// Every mark of rows first ... last becomes background; returns how many cells turned, and the
// first row where one did (Rows() when none did). The
// rows that held marks become those the deletion turned, for the next iteration's passes. Only
// the words of strips whose tile of the row's slice holds a mark are looked at: in a solid
// region a row's marks lie at its two ends, and the words between them cost nothing.
int64_t DeleteRows(const Planes& planes, const stentiford::Activity& activity, int32_t first, int32_t last,
                   int32_t& firstTurned) {
    int64_t turned = 0;
    firstTurned = planes.Rows();
    const int32_t maskWords = activity.MaskWords();
    for (int32_t r = first; r <= last; ++r) {
        uint8_t* flags = planes.Flags(r);
        flags[stentiford::kRowDeleted] = flags[stentiford::kRowMarked];
        if (!flags[stentiford::kRowMarked]) continue;
        const uint64_t* ink = planes.Ink(r);
        uint64_t* bg = planes.Background(r);
        const uint64_t* strips = activity.MarkedStrips(r >> 3);
        for (int32_t i = 0; i < maskWords; ++i)
            for (uint64_t set = strips[i]; set; set &= set - 1) {
                const int32_t k = 64 * i + std::countr_zero(set);
                const uint64_t marked = ~ink[k] & ~bg[k];
                bg[k] |= marked;
                turned += std::popcount(marked);
            }
        if (turned && firstTurned == planes.Rows()) firstTurned = r;
        flags[stentiford::kRowMarked] = 0;
    }
    return turned;
}

// The step's workers: a team of the pool, whose members run at once, so that a pass may have
// them wait for each other.
using Crew = core::Team;

// The step's stages on a crew. Each member has its own pass (its zone's tables).
class Step {
public:
    Step(InkBits& P, const Planes& planes, Pass::Scratch& scratch, stentiford::Meeting& meeting, Crew& crew,
         core::ProgressSink* progress, int64_t turnedPerStep, int64_t frontierFrom)
        : m_P(P), m_planes(planes), m_scratch(scratch), m_crew(crew), m_progress(progress), m_nTurnedPerStep(turnedPerStep),
          m_nFrontierFrom(frontierFrom) {
        for (int member = 0; member < crew.Size(); ++member) m_passes.push_back(std::make_unique<Pass>(planes, scratch, meeting));
    }

    // Loads the polled rows, whole bands of 64 rows to a member (NoteInk marks tiles by band),
    // and shares the bands and lines of words out among the zones by the tiles with ink they
    // hold: a zone's work in a pass goes with the candidates it holds.
    void Load() {
        const int32_t rows = Poll(m_progress, m_P.Rows());
        const int members = m_crew.Size();
        m_crew.RunMembers([&](int member) {
            int32_t from, to;
            Share((rows + 63) / 64, member, members, from, to);
            for (int32_t r = 64 * from; r < std::min(64 * to, rows); ++r) {
                LoadRow(m_P, m_planes, r);
                m_passes[static_cast<size_t>(member)]->NoteInk(r);
            }
        });
        const int32_t bands = m_scratch.activity.Bands(), words = m_planes.Words();
        // Every unit counts a little for its tiles, so that zones of bare paper do not grow
        // without bound (their rows and columns still cost a look each).
        std::vector<int64_t> bandInk(static_cast<size_t>(bands), 0), lineInk(static_cast<size_t>(Lines()), 0);
        for (int32_t k = 0; k < words; ++k)
            for (int32_t b = 0; b < bands; ++b) {
                const int64_t weight = 1 + 8 * m_scratch.tileInk[static_cast<size_t>(k) * static_cast<size_t>(bands) + static_cast<size_t>(b)];
                bandInk[static_cast<size_t>(b)] += weight;
                lineInk[static_cast<size_t>(k / stentiford::kWordsPerLine)] += weight;
            }
        Split(bandInk, std::min(members, static_cast<int>(bands)), m_bandSplit);
        Split(lineInk, std::min(members, Lines()), m_lineSplit);
    }

    // One iteration: the four passes and the deletion; false when nothing turned. The
    // iteration's checkpoints are passed first. A pass runs only when none of its checkpoints
    // reported a cancel: the raster is left in no defined state after a cancel, and the
    // stages after it stop at their first poll. A cancel during the deletion's checkpoints
    // leaves the rows before it deleted, as the plain step does.
    bool Iterate() {
        int32_t rows;
        return PollIteration(rows) && WorkIteration(rows) <= rows;
    }

    // The checkpoints of one iteration: false when a cancel ended them (after the polls that
    // follow it); `rows`, the rows whose deletion checkpoints passed.
    bool PollIteration(int32_t& rows) {
        for (int p = 0; p < 4; ++p) {
            const int32_t steps = stentiford::IsRowPass(kSides[p]) ? m_planes.Rows() - 2 : m_planes.Cols() - 2;
            if (Poll(m_progress, steps) == steps) continue;
            for (int later = p + 1; later < 4; ++later) Poll(m_progress, 1);
            Poll(m_progress, 1);  // the deletion's first poll
            return false;
        }
        rows = Poll(m_progress, m_planes.Rows() - 2);
        return true;
    }

    // The work of one iteration, deleting the marks of rows 1 ... rows: the first row where the
    // deletion turned a cell, NoTurn() when it turned none.
    int32_t WorkIteration(int32_t rows) {
        const int64_t serial = 4 * m_nIterations++;
        const bool shared = m_crew.Size() > 1 && (m_scratch.activity.Everything() || m_nTurned >= SharedFrom());
        // A thin iteration hands the raster over to the frontier for the rest of the step when
        // what is left to peel is a tall solid part (TakeCopies) and the column copy can be
        // had: the frontier's work goes with the cells turned, the zones' with the rows and
        // columns.
        const int64_t turnedBefore = m_nTurnedBefore;
        m_nTurnedBefore = m_nTurned;
        if (!shared && !m_bFrontierTried && !m_scratch.activity.Everything() &&
            TakeCopies(m_nIterations - 1, m_nFrontierFrom, m_nFrontierFrom == 0 ? 0 : DeletedRows(), m_planes.Rows(), m_nTurned,
                       turnedBefore)) {
            m_bFrontierTried = true;
            try {
                auto frontier = std::make_unique<stentiford::Frontier>();
                if (frontier->Start(m_planes, m_scratch.activity, &m_crew)) m_frontier = std::move(frontier);
            } catch (const std::bad_alloc&) {
            }
        }
        if (m_frontier) return m_frontier->Iterate(m_nTurned);
        if (!shared) {
            // One zone on this thread: the passes give what the zones give, and thin iterations
            // (a solid region peeled a layer at a time) spend nothing on meeting at zone edges.
            Pass& pass = *m_passes[0];
            for (int p = 0; p < 4; ++p) {
                const bool rowPass = stentiford::IsRowPass(kSides[p]);
                Zone zone;
                zone.last = (rowPass ? m_planes.Words() : m_scratch.activity.Bands()) - 1;
                zone.serial = serial + p + 1;
                pass.Begin(kSides[p], zone);
                pass.Run();
            }
            int32_t first;
            m_nTurned = DeleteRows(m_planes, m_scratch.activity, 1, rows, first);
            m_scratch.activity.Deleted();
            return first;
        }
        const int members = m_crew.Size();
        std::vector<int64_t> turned(static_cast<size_t>(members), 0);
        std::vector<int32_t> firstTurned(static_cast<size_t>(members), NoTurn());
        core::Barrier barrier(members);
        m_crew.RunMembers([&](int member) {
            Pass& pass = *m_passes[static_cast<size_t>(member)];
            for (int p = 0; p < 4; ++p) {
                const Side side = kSides[p];
                const bool rowPass = stentiford::IsRowPass(side);
                // Row passes share out whole lines of words, column passes bands of 64 rows.
                const std::vector<int32_t>& split = rowPass ? m_lineSplit : m_bandSplit;
                const int zones = static_cast<int>(split.size()) - 1;
                if (member < zones) {
                    Zone zone;
                    zone.index = member;
                    zone.count = zones;
                    const int32_t scale = rowPass ? stentiford::kWordsPerLine : 1;
                    const int32_t units = rowPass ? m_planes.Words() : m_scratch.activity.Bands();
                    zone.first = split[static_cast<size_t>(member)] * scale;
                    zone.last = std::min(split[static_cast<size_t>(member) + 1] * scale, units) - 1;
                    zone.serial = serial + p + 1;
                    pass.Begin(side, zone);
                    pass.Run();
                }
                barrier.Wait();
            }
            int32_t from, to;
            Share(rows, member, members, from, to);
            turned[static_cast<size_t>(member)] = DeleteRows(m_planes, m_scratch.activity, from + 1, to, firstTurned[static_cast<size_t>(member)]);
        });
        m_scratch.activity.Deleted();
        m_nTurned = 0;
        for (int64_t n : turned) m_nTurned += n;
        return *std::min_element(firstTurned.begin(), firstTurned.end());
    }

    // Past every row: no cell turned.
    int32_t NoTurn() const { return m_planes.Rows(); }
    int32_t AllRows() const { return m_planes.Rows() - 2; }

    // Writes the polled rows back, or hands the planes over once every row's poll passed.
    void Unload(BitStore& store) {
        const int32_t rows = Poll(m_progress, m_P.Rows());
        if (m_frontier && rows > 0) m_frontier->Store(m_planes, &m_crew);
        if (!m_P.StoresRows()) {
            if (rows == m_P.Rows()) m_P.Keep(std::move(store), [&](int32_t r) -> const uint64_t* { return m_planes.Ink(r); });
            return;
        }
        m_crew.RunMembers([&](int member) {
            int32_t from, to;
            Share(rows, member, m_crew.Size(), from, to);
            for (int32_t r = from; r < to; ++r) m_P.StoreRow(r, m_planes.Ink(r));
        });
    }

private:
    static constexpr Side kSides[] = {Side::Top, Side::Left, Side::Bottom, Side::Right};

    // The fewest cells the last deletion turned for an iteration to be shared among the zones:
    // zones meet at their edges once per row or column of every pass, and on fewer cells than
    // a few per row and column the meetings cost more than the work they share.
    int64_t SharedFrom() const { return m_nTurnedPerStep * (int64_t{m_planes.Rows()} + m_planes.Cols()); }

    // The rows the last deletion turned cells in.
    int64_t DeletedRows() const {
        int64_t rows = 0;
        for (int32_t r = 0; r < m_planes.Rows(); ++r) rows += m_planes.Flags(r)[stentiford::kRowDeleted] ? 1 : 0;
        return rows;
    }

    int32_t Lines() const { return (m_planes.Words() + stentiford::kWordsPerLine - 1) / stentiford::kWordsPerLine; }

    // Zone boundaries over units of the given weights: zone z takes units split[z] ... split[z +
    // 1] - 1, at least one each, about the same weight each.
    static void Split(const std::vector<int64_t>& weights, int zones, std::vector<int32_t>& split) {
        const auto units = static_cast<int32_t>(weights.size());
        int64_t total = 0;
        for (int64_t w : weights) total += w;
        split.assign(static_cast<size_t>(zones) + 1, units);
        split[0] = 0;
        int64_t sum = 0;
        int32_t i = 0;
        for (int z = 1; z < zones; ++z) {
            const int64_t goal = total / zones * z + total % zones * z / zones;
            while (i < units && sum + weights[static_cast<size_t>(i)] / 2 < goal) sum += weights[static_cast<size_t>(i++)];
            const int32_t at = std::clamp(i, split[static_cast<size_t>(z) - 1] + 1, units - (zones - z));
            for (; i < at; ++i) sum += weights[static_cast<size_t>(i)];
            for (; i > at; --i) sum -= weights[static_cast<size_t>(i) - 1];
            split[static_cast<size_t>(z)] = at;
        }
    }

    InkBits& m_P;
    const Planes& m_planes;
    Pass::Scratch& m_scratch;
    Crew& m_crew;
    core::ProgressSink* m_progress;
    std::vector<std::unique_ptr<Pass>> m_passes;
    std::vector<int32_t> m_bandSplit, m_lineSplit;
    int64_t m_nIterations = 0;
    int64_t m_nTurned = 0;  // cells the last deletion turned
    int64_t m_nTurnedPerStep = kStentifordTurnedPerStep;
    int64_t m_nFrontierFrom = kStentifordFrontierFrom;
    int64_t m_nTurnedBefore = 0;  // cells the deletion before the last turned
    bool m_bFrontierTried = false;
    std::unique_ptr<stentiford::Frontier> m_frontier;  // the thin iterations, once handed over
};

// The step's iterations for a work ahead: each deletes every row.
struct StepAhead {
    Step& step;
    void Load() {}
    int32_t Scan() { return step.WorkIteration(step.AllRows()); }
    int32_t NoRemoval() const { return step.NoTurn(); }
    void Finish() {}
};

// The most workers a step takes. Past about eight zones a pass gains less from the extra
// hands than the zones lose meeting at their edges (each waits for a neighbour row by row or
// column by column), and the step got slower: 8 workers about 47 ms against 59 ms for 16 on
// the A3 drawing on a 16-core machine.
constexpr int kMostWorkers = 8;

// Workers for a raster: no more than it has bands of 64 rows or lines of words.
int WorkersFor(const InkBits& P) {
    const int64_t lines = (int64_t{WordsFor(P.Cols())} + stentiford::kWordsPerLine - 1) / stentiford::kWordsPerLine;
    const int64_t units = std::max<int64_t>((int64_t{P.Rows()} + 63) / 64, lines);
    const int most = std::min(kMostWorkers, std::max(1, core::WorkerThreads()));
    return static_cast<int>(std::clamp<int64_t>(units, 1, most));
}

}  // namespace

int ThinStentifordFast(core::WorkImage& P, core::ProgressSink* progress) {
    return ThinStentifordFast(P, progress, kStentifordTurnedPerStep);
}

int ThinStentifordFast(core::WorkImage& P, core::ProgressSink* progress, int64_t turnedPerStep, int64_t frontierFrom) {
    ByteInkBits raster(P);
    return ThinStentifordBits(raster, progress, turnedPerStep, frontierFrom);
}

int ThinStentifordBits(InkBits& P, core::ProgressSink* progress, int64_t turnedPerStep, int64_t frontierFrom) {
    BitStore store(core::NewWorkImage(P.Rows(), Planes::RowBytes(P.Cols()), core::MessagesOf(progress)));
    if (!store) return kStepNoMemory;
    std::vector<uint8_t> flags;
    std::vector<uint64_t*> bases;
    bool prepared = true;
    try {
        if (!core::FitsInMemory(core::MulSize(static_cast<uint64_t>(P.Rows()), 2 + sizeof(uint64_t*)))) throw std::bad_alloc();
        flags.assign(2 * static_cast<size_t>(P.Rows()), 0);
        bases.resize(static_cast<size_t>(P.Rows()));
    } catch (const std::bad_alloc&) {
        prepared = false;
    }
    if (!prepared) {
        core::MessagesOf(progress).Report(core::MessageOf(res::IDS_OUT_OF_STORAGE_NEW_IMAGE));
        return kStepNoMemory;
    }
    const Planes planes(*store.get(), P.Cols(), flags, bases);
    Crew crew(WorkersFor(P));
    Pass::Scratch scratch;
    stentiford::Meeting meeting;
    if (!Pass::Prepare(planes, crew.Size(), scratch, meeting)) {
        core::MessagesOf(progress).Report(core::MessageOf(res::IDS_OUT_OF_STORAGE_NEW_IMAGE));
        return kStepNoMemory;
    }

    // After a cancel every later poll reports it, so each stage below stops at its first poll
    // and no row that was not loaded is read.
    Step step(P, planes, scratch, meeting, crew, progress, turnedPerStep, frontierFrom);
    step.Load();
    // With a progress window the iterations run ahead on a worker of their own while this thread
    // makes their checkpoints (five a row or column of each iteration), as the Zhang-Suen step
    // does; each iteration is run whole there, and its first turned row tells whether the
    // iterations go on.
    StepAhead work{step};
    WorkAhead<StepAhead> ahead(work);
    if (!progress || !ahead.Start()) {
        while (step.Iterate()) {
        }
    } else {
        for (int32_t iteration = 0;; ++iteration) {
            int32_t rows;
            if (!step.PollIteration(rows)) {
                ahead.Stop();
                break;
            }
            if (ahead.FirstRemoval(iteration) > rows) break;
        }
        ahead.Finish();
    }
    step.Unload(store);
    return CheckCancel(progress) ? kStepCancelled : kStepDone;
}

}  // namespace rastovec::skeleton
