// Benchmarks of the desktop view on the offscreen platform: a repaint of a 1920 x 1080 window
// on the A0 300-dpi drawing (14043 x 9933, 24-bit) with 50,000 polylines at zoom 1/16, 1 and
// 16; a pen click with its small repaint; opening (the picture's first tiles and the first
// paint); reading a file named by RASTOVEC_VIEW_FILE alone and opening it in one or two windows;
// repainting one of two windows on that file at zoom 1/16, 1 and 16, and a pen click in one of
// them. Only the call is timed.
// The platform is the offscreen one unless QT_QPA_PLATFORM names another (xcb under a virtual
// X server, to time a real window's first frame).
#include "app/rasto_doc.h"
#include "core/headless_platform.h"
#include "desktop/view_widget.h"
#include "drawing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <QMouseEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include <unistd.h>

namespace {

using namespace rastovec;

constexpr int kClientWidth = 1920;
constexpr int kClientHeight = 1080;
constexpr int kPolylines = 50000;

// Resident memory of the process in MiB, from /proc/self/statm.
double ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// The drawing and its polylines, made once: short wandering polylines of 4 to 24 vertices
// spread over the sheet, as tracing a drawing gives.
app::CRastoDoc& Document() {
    static app::CRastoDoc* doc = [] {
        auto* d = new app::CRastoDoc;
        bench::DrawingOptions options;
        options.width = 14043;
        options.height = 9933;
        if (!bench::MakeDrawing(options, d->m_dibImage)) std::fprintf(stderr, "bench_view: no drawing\n");
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> px(0, 14043), py(0, 9933), step(-25, 25);
        std::uniform_int_distribution<int> count(4, 24);
        for (int i = 0; i < kPolylines; ++i) {
            vector::PointBuffer points;
            double x = px(rng), y = py(rng);
            for (int n = count(rng); n > 0; --n) {
                points.Add(x, y);
                x = std::clamp(x + step(rng), 0.0, 14042.0);
                y = std::clamp(y + step(rng), 0.0, 9932.0);
            }
            d->AddPolyline(points.View());
        }
        return d;
    }();
    return *doc;
}

// A window already on the screen that views are opened in, as the program opens a document in
// its main window (no new window for the display to map).
QWidget* MainWindow() {
    static QWidget* window = [] {
        auto* w = new QWidget;
        w->resize(kClientWidth + 64, kClientHeight + 64);
        w->show();
        QElapsedTimer waited;
        waited.start();
        while (!(w->windowHandle() && w->windowHandle()->isExposed()) && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        return w;
    }();
    return window;
}

// A view on the document, a window of its own or (`inside`) a child of MainWindow(), shown.
std::unique_ptr<desktop::ViewWidget> ShownWidget(app::CRastoDoc& doc = Document(), bool inside = false) {
    auto widget = std::make_unique<desktop::ViewWidget>(doc, inside ? MainWindow() : nullptr);
    widget->setFrameShape(QFrame::NoFrame);
    widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    widget->show();
    widget->resize(kClientWidth + widget->verticalScrollBar()->sizeHint().width(),
                   kClientHeight + widget->horizontalScrollBar()->sizeHint().height());
    QApplication::processEvents();
    // On a real display the window is mapped by the server (and the window manager) a while
    // after show(); it paints once it is exposed. Offscreen it is at once.
    QElapsedTimer waited;
    waited.start();
    const QWidget* window = widget->window();
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return widget;
}

// A whole-window repaint at a zoom, the window showing the middle of the drawing.
void BM_Repaint(benchmark::State& state) {
    auto widget = ShownWidget();
    app::CRastoView& view = widget->View();
    view.m_fZoom = state.range(0) > 0 ? static_cast<float>(state.range(0)) : 1.0f / static_cast<float>(-state.range(0));
    view.ApplyZoom(static_cast<int32_t>(7021 * view.m_fZoom) - kClientWidth / 2,
                   static_cast<int32_t>(4966 * view.m_fZoom) - kClientHeight / 2);
    widget->viewport()->repaint();  // the tiles are made here, outside the timing
    for (auto _ : state) widget->viewport()->repaint();
}
BENCHMARK(BM_Repaint)->Arg(-16)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

// Pen clicks in pen mode, each on a pixel of its own near the window's middle, each with the
// repaints it asks for.
void PenClicks(benchmark::State& state, desktop::ViewWidget& widget) {
    widget.View().OnEditWithPen();
    int i = 0;
    for (auto _ : state) {
        const QPointF at(900 + (i % 100), 500 + (i / 100) % 100);
        ++i;
        QMouseEvent press(QEvent::MouseButtonPress, at, widget.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget.viewport(), &press);
        QApplication::processEvents();  // the repaints
    }
}

// A pen click at zoom 1: the model's edit, the refreshed row of the picture's tiles and the
// repaint of the six-pixel rectangle around it.
void BM_PenClick(benchmark::State& state) {
    auto widget = ShownWidget();
    app::CRastoView& view = widget->View();
    view.ApplyZoom(7021 - kClientWidth / 2, 4966 - kClientHeight / 2);
    widget->viewport()->repaint();
    PenClicks(state, *widget);
}
BENCHMARK(BM_PenClick)->Unit(benchmark::kMicrosecond);

// Opening a window on the drawing: the first tiles and the first paint at zoom 1.
void BM_Open(benchmark::State& state) {
    for (auto _ : state) {
        auto widget = ShownWidget();
        widget->viewport()->repaint();
        state.PauseTiming();
        widget.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening a BMP file named by RASTOVEC_VIEW_FILE as the program does: reading the document,
// the window and its first paint (timed); with no window the reading alone (what opening costs
// before the view's share); with two windows the second one is opened and painted untimed.
// The second argument 1 opens the (first) view inside a window already on the screen.
// The resident memory then is reported beside the picture's own size.
void BM_OpenFile(benchmark::State& state) {
    const char* path = std::getenv("RASTOVEC_VIEW_FILE");
    if (!path) {
        state.SkipWithError("RASTOVEC_VIEW_FILE names no file");
        return;
    }
    // The parts of the time, in ms a run: reading, the window until the display shows it, the
    // first paint.
    double readMs = 0, showMs = 0, paintMs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        auto doc = std::make_unique<app::CRastoDoc>();
        if (!doc->OnOpenDocument(path)) {
            state.SkipWithError("cannot open the file");
            return;
        }
        readMs += clock.nsecsElapsed() / 1e6;
        std::unique_ptr<desktop::ViewWidget> widget, second;
        if (state.range(0) > 0) {
            clock.start();
            widget = ShownWidget(*doc, state.range(1) != 0);
            showMs += clock.nsecsElapsed() / 1e6;
            clock.start();
            widget->viewport()->repaint();
            paintMs += clock.nsecsElapsed() / 1e6;
        }
        state.PauseTiming();
        if (state.range(0) > 1) {
            second = ShownWidget(*doc);
            second->viewport()->repaint();
        }
        state.counters["picture_MB"] = doc->m_dibImage.GetBitsSize() / 1048576.0;
        state.counters["resident_MB"] = ResidentMegabytes();
        second.reset();
        widget.reset();
        doc.reset();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["read_ms"] = readMs / runs;
    state.counters["show_ms"] = showMs / runs;
    state.counters["paint_ms"] = paintMs / runs;
}
BENCHMARK(BM_OpenFile)->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

// A whole-window repaint of one of two windows on RASTOVEC_VIEW_FILE at a zoom, the window
// showing the middle of the picture, the other one at zoom 1 on its top left corner.
// The document read from RASTOVEC_VIEW_FILE once, or null (the benchmark is skipped).
app::CRastoDoc* FileDocument(benchmark::State& state) {
    static std::unique_ptr<app::CRastoDoc> doc = [] {
        const char* path = std::getenv("RASTOVEC_VIEW_FILE");
        auto d = std::make_unique<app::CRastoDoc>();
        if (!path || !d->OnOpenDocument(path) || d->m_dibImage.IsEmpty()) d.reset();
        return d;
    }();
    if (!doc) state.SkipWithError("RASTOVEC_VIEW_FILE names no readable file");
    return doc.get();
}

void BM_RepaintFile(benchmark::State& state) {
    app::CRastoDoc* const doc = FileDocument(state);
    if (!doc) return;
    auto other = ShownWidget(*doc);
    other->viewport()->repaint();
    auto widget = ShownWidget(*doc);
    app::CRastoView& view = widget->View();
    view.m_fZoom = state.range(0) > 0 ? static_cast<float>(state.range(0)) : 1.0f / static_cast<float>(-state.range(0));
    const double w = doc->m_dibImage.GetWidth(), h = doc->m_dibImage.GetHeight();
    view.ApplyZoom(static_cast<int32_t>(w / 2 * view.m_fZoom) - kClientWidth / 2,
                   static_cast<int32_t>(h / 2 * view.m_fZoom) - kClientHeight / 2);
    widget->viewport()->repaint();  // outside the timing
    for (auto _ : state) widget->viewport()->repaint();
    state.counters["resident_MB"] = ResidentMegabytes();
}
BENCHMARK(BM_RepaintFile)->Arg(-16)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

// A pen click at zoom 1 in one of two windows on RASTOVEC_VIEW_FILE, both showing the middle of
// the picture: the edit and the repaints of both windows.
void BM_PenClickFile(benchmark::State& state) {
    app::CRastoDoc* const doc = FileDocument(state);
    if (!doc) return;
    const int32_t x = doc->m_dibImage.GetWidth() / 2 - kClientWidth / 2, y = doc->m_dibImage.GetHeight() / 2 - kClientHeight / 2;
    auto other = ShownWidget(*doc);
    other->View().ApplyZoom(x, y);
    other->viewport()->repaint();
    auto widget = ShownWidget(*doc);
    app::CRastoView& view = widget->View();
    view.ApplyZoom(x, y);
    widget->viewport()->repaint();
    PenClicks(state, *widget);
}
BENCHMARK(BM_PenClickFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    core::HeadlessPlatform platform;
    platform.SetRecording(false);
    core::ScopedPlatform installed(platform);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
