// The thinning chains: a driver over the enabled steps on a 1-bit working copy of the ink,
// each step under a slot of the one display.
#include "ops/thin_chain.h"

#include "core/memory_budget.h"
#include "enhance/distance_transform.h"
#include "enhance/ink_bits.h"
#include "enhance/picture_access.h"
#include "ops/picture_checks.h"
#include "ops/thin_chain_steps.h"
#include "res/string_ids.h"
#include "skeleton/thinner.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace rastovec::ops {

namespace {

// The sink a step of the chain reports to: it keeps the chain's display open and its stage
// text (a step's own Open, Close and status lines are dropped), maps the step's bar onto its
// slot of the chain's bar, and passes checkpoints and messages on.
class StepProgress : public core::ProgressSink {
public:
    StepProgress(core::ProgressSink& chain, int first, int span) : m_chain(chain), m_nFirst(first), m_nSpan(span) {}
    void Open(unsigned, int lower, int upper) override {
        m_nLower = lower;
        m_nUpper = upper;
    }
    void SetItemString(int, unsigned) override {}
    void SetItemText(int, std::string_view) override {}
    void SetPos(int position) override {
        if (m_nUpper <= m_nLower) return;
        const int64_t done = std::clamp<int64_t>(position - m_nLower, 0, m_nUpper - m_nLower);
        m_chain.SetPos(m_nFirst + static_cast<int>(done * m_nSpan / (m_nUpper - m_nLower)));
    }
    bool CheckCancel() override { return m_chain.CheckCancel(); }
    bool Cancelled() const override { return m_chain.Cancelled(); }
    void Close() override {}

protected:
    void Show(const core::Message& message) override { m_chain.Report(message); }

private:
    core::ProgressSink& m_chain;
    int m_nFirst, m_nSpan;
    int m_nLower = 0, m_nUpper = 0;
};

Result CancelledResult() {
    Result result;
    result.outcome = Outcome::Cancelled;
    return result;
}

// The 1-bit working copy of the picture's ink: entry 0 black, entry 1 white. Throws
// std::bad_alloc when the ink's bits cannot be had.
bool MakeWorkingCopy(const core::DibImage& image, core::DibImage& work) {
    if (!work.Create(image.GetWidth(), image.GetHeight(), 1)) return false;
    work.SetColorTableEntry(0, 0, 0, 0);
    work.SetColorTableEntry(1, 255, 255, 255);
    const enhance::InkBits ink = enhance::ReadInk(image);
    enhance::WriteTwoToneBits(work, ink.bits.data(), ink.words);
    return true;
}

// One step of a chain: its stage text and what it does to the working copy (false: no memory).
struct Step {
    unsigned stageId;
    std::function<bool(core::DibImage&, core::ProgressSink&)> run;
};

std::vector<Step> StepsOf(const ChainSettings& s) {
    std::vector<Step> steps;
    if (s.bDespeckle)
        steps.push_back({res::IDS_STAGE_DESPECKLING, [s](core::DibImage& w, core::ProgressSink& p) {
                             return chain::Despeckle(w, s.nSpeckSize, s.nHoleSize, p);
                         }});
    if (s.bFillHoles)
        steps.push_back({res::IDS_STAGE_FILLING_HOLES,
                         [s](core::DibImage& w, core::ProgressSink& p) { return chain::FillHoles(w, s.nHoleArea, p); }});
    if (s.bSnapEdges)
        steps.push_back({res::IDS_STAGE_SNAPPING_EDGES,
                         [](core::DibImage& w, core::ProgressSink& p) { return chain::SnapEdges(w, p); }});
    if (s.bThin)
        steps.push_back({res::IDS_STAGE_THINNING, [s](core::DibImage& w, core::ProgressSink& p) {
                             return skeleton::Thin(w, static_cast<int16_t>(s.method), p) != 0;
                         }});
    if (s.bPrune)
        steps.push_back({res::IDS_STAGE_PRUNING,
                         [s](core::DibImage& w, core::ProgressSink& p) { return chain::Prune(w, s.nPruneLength, p); }});
    return steps;
}

bool ValuesInRange(const ChainSettings& s) {
    return s.nSpeckSize >= 0 && s.nHoleSize >= 0 && s.nHoleArea >= 0 && s.nPruneLength >= 0 &&
           (s.method == ThinMethod::ZhangSuen || s.method == ThinMethod::Stentiford);
}

// Runs the chain's steps in the bar's range [first, 100] of the display already open, and
// writes the result back when all have run. `since` is where the run's messages begin.
Result RunSteps(core::DibImage& image, const ChainSettings& settings, core::ProgressSink& progress, int first,
                size_t since) {
    // The 1-bit working copy and the ink's bits to fill it from and write the result back by.
    const uint64_t words = (static_cast<uint64_t>(image.GetWidth()) + 63) / 64;
    if (!core::FitsInMemory(core::MulSize(words, static_cast<uint64_t>(image.GetHeight()), 2 * sizeof(uint64_t))))
        return NoMemoryFailure();
    core::DibImage work;
    try {
        if (!MakeWorkingCopy(image, work)) return NoMemoryFailure();
    } catch (const std::bad_alloc&) {
        return NoMemoryFailure();
    }
    const std::vector<Step> steps = StepsOf(settings);
    const int count = static_cast<int>(steps.size());
    for (int i = 0; i < count; ++i) {
        const int from = first + (100 - first) * i / count, to = first + (100 - first) * (i + 1) / count;
        progress.SetItemString(core::kIdcStatusLine, steps[static_cast<size_t>(i)].stageId);
        if (progress.CheckCancel()) return CancelledResult();
        StepProgress stepProgress(progress, from, to - from);
        bool ok = false;
        try {
            ok = steps[static_cast<size_t>(i)].run(work, stepProgress);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (!ok) {
            Result failed = Finished(progress, since, false);
            return failed.message.Empty() ? NoMemoryFailure() : failed;
        }
        if (progress.Cancelled()) return CancelledResult();
        progress.SetPos(to);
    }
    if (progress.CheckCancel()) return CancelledResult();
    try {
        const enhance::InkBits ink = enhance::ReadInk(work);
        enhance::WriteTwoToneBits(image, ink.bits.data(), ink.words);
    } catch (const std::bad_alloc&) {
        return NoMemoryFailure();
    }
    progress.SetPos(100);
    return Finished(progress, since, true);
}

}  // namespace

ChainSettings BestChainFor(int32_t strokeWidth) {
    const int64_t w = std::max(0, strokeWidth);
    ChainSettings s;
    s.bDespeckle = true;
    s.nSpeckSize = w * w / 2;
    s.nHoleSize = 0;
    s.bFillHoles = true;
    s.nHoleArea = w * w;
    s.bSnapEdges = true;
    s.bThin = true;
    s.method = ThinMethod::Stentiford;
    s.bPrune = true;
    s.nPruneLength = static_cast<int32_t>(2 * w);
    return s;
}

Result ThinCustom(core::DibImage& image, const ChainSettings& settings, core::ProgressSink& progress,
                  ChainReport* report) {
    if (auto failure = CheckRasterPicture(image)) return *failure;
    if (!ValuesInRange(settings)) return Failure(core::MessageOf(res::IDS_CHAIN_VALUE_RANGE));
    if (report) *report = ChainReport{settings, 0, false};
    const size_t since = progress.Reported().size();
    core::ProgressScope scope(progress, res::IDS_PROGRESS_THIN_CUSTOM, 0, 100, res::IDS_PROCESSING);
    try {
        return RunSteps(image, settings, progress, 0, since);
    } catch (const std::bad_alloc&) {
        return NoMemoryFailure();  // the picture is written only at the end
    }
}

Result ThinBest(core::DibImage& image, core::ProgressSink& progress, ChainReport* report) {
    if (auto failure = CheckRasterPicture(image)) return *failure;
    const size_t since = progress.Reported().size();
    core::ProgressScope scope(progress, res::IDS_PROGRESS_THIN_BEST, 0, 100, res::IDS_STAGE_MEASURING_STROKES);
    int32_t width = 0;
    switch (enhance::MeasureStrokeWidth(image, &progress, &width)) {
        case enhance::RasterRun::Done: break;
        case enhance::RasterRun::Cancelled: return CancelledResult();
        case enhance::RasterRun::NoMemory: return NoMemoryFailure();
    }
    const ChainReport found{BestChainFor(width), width, true};
    if (report) *report = found;
    progress.SetPos(10);
    try {
        return RunSteps(image, found.used, progress, 10, since);
    } catch (const std::bad_alloc&) {
        return NoMemoryFailure();  // the picture is written only at the end
    }
}

core::Message BestCombinationDone(const ChainReport& report) {
    return core::FormattedMessage(res::IDS_BEST_COMBINATION_DONE_FMT, static_cast<int>(report.nStrokeWidth),
                                  static_cast<int>(report.used.nSpeckSize), static_cast<int>(report.used.nHoleArea),
                                  static_cast<int>(report.used.nPruneLength));
}

}  // namespace rastovec::ops
