// Benchmarks of the editing commands over every polyline of a big drawing, beside the
// conversion that made the polylines. Traced: the A0 1-bit sheet of make_drawing (14043 x 9933,
// seed 2, as `make_drawing --size a0 --depth 1 --seed 2` makes it) converted by the one-touch
// command (Stentiford thinning, then tracing), timed as Convert. Synthetic: 469,000 short
// polylines of six vertices close to a straight line, as many as a 40000 x 40000 sheet
// traces to. The edits: select all, then straighten (forced; the program deciding, every
// question answered Yes), spline smoothing, or delete selected. The document is rebuilt from
// the traced points before each run and destroyed after it, neither timed; only the commands
// are. RASTOVEC_EDIT_ARC may name an ARC file whose polylines get the same edits (ArcFile).
#include "app/rasto_app.h"
#include "app/rasto_view.h"
#include "app/vector_file_commands.h"
#include "core/binary_file.h"
#include "core/headless_platform.h"
#include "drawing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace rastovec;

// A quiet platform for every benchmark: questions answered Yes, nothing recorded.
core::HeadlessPlatform& QuietPlatform() {
    static core::HeadlessPlatform platform;
    static const bool installed = [] {
        platform.SetRecording(false);
        core::SetPlatform(&platform);
        return true;
    }();
    (void)installed;
    return platform;
}
void InstallQuietPlatform() { QuietPlatform(); }

// The polylines of a document as points in input order, to build equal documents from.
struct Lines {
    std::vector<int32_t> ids;
    std::vector<vector::PointBuffer> points;
};

// The sheet as the bytes of its BMP file: a document reads its picture from them, colour
// table and all, as Open Image would.
const std::vector<uint8_t>& A0SheetFile() {
    static core::MemoryFile file;
    if (file.Bytes().empty()) {
        bench::DrawingOptions options;
        options.width = 14043;
        options.height = 9933;
        options.depth = 1;
        options.seed = 2;
        core::DibImage sheet;
        if (bench::MakeDrawing(options, sheet)) sheet.Write(file);
    }
    return file.Bytes();
}

// Converts the sheet in a document of its own with the one-touch command.
std::unique_ptr<app::CRastoDoc> ConvertSheet() {
    InstallQuietPlatform();
    app::AfxGetApp()->m_nOneTouchMethod = 1;  // Stentiford
    auto doc = std::make_unique<app::CRastoDoc>();
    core::MemoryFile file(A0SheetFile());
    if (!doc->m_dibImage.Read(file)) return doc;
    app::CRastoView view(*doc);
    view.OnVectorOneTouch();
    return doc;
}

void CopyLines(const app::CRastoDoc& doc, Lines& lines) {
    for (const auto& p : doc.m_polylines) {
        lines.ids.push_back(p->m_nID);
        vector::PointBuffer b;  // input order: the polyline holds it reversed
        for (auto v = p->Vertices().rbegin(); v != p->Vertices().rend(); ++v) b.Add(v->x, v->y);
        lines.points.push_back(std::move(b));
    }
}

const Lines& TracedLines() {
    static Lines lines;
    if (lines.ids.empty()) CopyLines(*ConvertSheet(), lines);
    return lines;
}

// The polylines of the ARC file RASTOVEC_EDIT_ARC names (say, a 40000 x 40000 sheet converted
// by `rastovec-cli convert ... big.arc`); none when it is not set or cannot be read.
const Lines& ArcFileLines() {
    static Lines lines;
    static bool read = false;
    if (!read) {
        read = true;
        InstallQuietPlatform();
        const char* path = std::getenv("RASTOVEC_EDIT_ARC");
        app::CRastoDoc doc;
        if (path && app::ReadVectorFile(doc, path) == 1) CopyLines(doc, lines);
    }
    return lines;
}

const Lines& SyntheticLines() {
    static Lines lines;
    if (lines.ids.empty()) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> at(0.0, 40000.0), wobble(-0.4, 0.4), step(2.0, 9.0);
        for (int32_t id = 1; id <= 469000; ++id) {
            vector::PointBuffer b;
            const double x = at(rng), y = at(rng), dx = step(rng), dy = step(rng) - 5.5;
            for (int v = 0; v < 6; ++v) b.Add(x + v * dx + wobble(rng), y + v * dy + wobble(rng));
            lines.ids.push_back(id);
            lines.points.push_back(std::move(b));
        }
    }
    return lines;
}

std::unique_ptr<app::CRastoDoc> BuildDocument(const Lines& lines) {
    auto doc = std::make_unique<app::CRastoDoc>();
    for (size_t i = 0; i < lines.ids.size(); ++i) doc->AddPolylineWithId(lines.ids[i], lines.points[i].View());
    doc->m_nLastFeatureId = static_cast<int32_t>(lines.ids.size());
    return doc;
}

enum class Edit { StraightenForced, StraightenAsking, Spline, Delete };

void RunEdit(app::CRastoView& view, Edit edit) {
    view.OnSelectAll();
    switch (edit) {
        case Edit::StraightenForced:
        case Edit::StraightenAsking:
            app::AfxGetApp()->m_nStraightMode = edit == Edit::StraightenForced ? 1 : 2;
            view.OnPolyToStraight();
            break;
        case Edit::Spline: view.OnSplineSmooth(); break;
        case Edit::Delete: view.OnDeleteSelected(); break;
    }
}

void BM_Edit(benchmark::State& state, const Lines& (*source)(), Edit edit) {
    InstallQuietPlatform();
    const Lines& lines = source();
    if (lines.ids.empty()) {
        state.SkipWithError(("no polylines: " + QuietPlatform().StatusText(core::StatusPane::Message)).c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<app::CRastoDoc> doc = BuildDocument(lines);
        auto view = std::make_unique<app::CRastoView>(*doc);
        state.ResumeTiming();
        RunEdit(*view, edit);
        state.PauseTiming();
        benchmark::DoNotOptimize(doc->m_polylines.size());
        view.reset();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["polylines"] = static_cast<double>(lines.ids.size());
}

void BM_Convert(benchmark::State& state) {
    A0SheetFile();
    size_t count = 0;
    for (auto _ : state) {
        std::unique_ptr<app::CRastoDoc> doc = ConvertSheet();
        count = doc->m_polylines.size();
        state.PauseTiming();
        if (count == 0) {
            state.SkipWithError(("nothing traced: " + QuietPlatform().StatusText(core::StatusPane::Message)).c_str());
            break;
        }
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["polylines"] = static_cast<double>(count);
}

}  // namespace

// The sheet is read from its bytes inside the timed call; that is small beside the conversion.
BENCHMARK(BM_Convert)->Name("Convert/A0")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Edit, A0/StraightenForced, TracedLines, Edit::StraightenForced)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Edit, A0/StraightenAsking, TracedLines, Edit::StraightenAsking)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Edit, A0/Spline, TracedLines, Edit::Spline)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Edit, A0/Delete, TracedLines, Edit::Delete)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Edit, Synthetic469k/StraightenForced, SyntheticLines, Edit::StraightenForced)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Edit, Synthetic469k/StraightenAsking, SyntheticLines, Edit::StraightenAsking)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Edit, Synthetic469k/Spline, SyntheticLines, Edit::Spline)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Edit, Synthetic469k/Delete, SyntheticLines, Edit::Delete)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Edit, ArcFile/StraightenForced, ArcFileLines, Edit::StraightenForced)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Edit, ArcFile/StraightenAsking, ArcFileLines, Edit::StraightenAsking)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Edit, ArcFile/Spline, ArcFileLines, Edit::Spline)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Edit, ArcFile/Delete, ArcFileLines, Edit::Delete)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
