// The tracer's driver: progress positions and status lines, Cancel between rows, the
// crowded-pixel stop, empty pictures, a window that cannot be created, and nodes given back as
// soon as their line is written.
#include "core/window_progress.h"
#include "trace_fixtures.h"

#include "core/work_image.h"
#include "tests/support/event_record.h"

#include <gtest/gtest.h>

namespace rastovec::vector::testing {
namespace {

using Ev = core::HeadlessPlatform::EventType;

std::vector<int64_t> Positions(const core::HeadlessPlatform& platform) {
    return rastovec::testing::ProgressPositions(platform);
}

struct TraceRun {
    core::HeadlessPlatform platform;
    PolylineCollector collector;
    int result = 0;
};

void TraceUnder(TraceRun& run, const core::DibImage& image) {
    core::ScopedPlatform installed(run.platform);
    CLineOutput output = run.collector.Output();
    core::WindowProgress progress;
    CVectoriser tracer(output, progress);
    run.result = tracer.Vectorise(image);
}

core::DibImage Blank(int32_t w, int32_t h) {
    return Picture(std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.')));
}

TEST(TraceProgress, HundredthsOfRowsWithPixelCountsInTheStatusLine) {
    TraceRun run;
    TraceUnder(run, Blank(4, 250));  // step = 2 rows
    ASSERT_EQ(run.result, 1);
    const auto& p = run.platform;
    EXPECT_EQ(p.TextsOf(Ev::ProgressCaption), std::vector<std::string>{"Vectorisation"});
    const auto ranges = p.EventsOf(Ev::ProgressRange);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].value1, 0);
    EXPECT_EQ(ranges[0].value2, 100);

    std::vector<std::string> items{"Converted 0 pixel rows..."};
    std::vector<int64_t> positions{0, 1};
    for (int l = 0; l < 250; l += 2) {
        items.push_back("Vectorised " + std::to_string(l * 4) + " pixels...");
        positions.push_back(l / 2);
    }
    items.push_back("Done.");
    positions.push_back(100);
    EXPECT_EQ(p.TextsOf(Ev::ProgressItem), items);
    EXPECT_EQ(Positions(p), positions);
    EXPECT_EQ(p.PumpCount(), 250);  // one CheckCancel per row
    EXPECT_EQ(p.OpenProgressWindows(), 0);
}

TEST(TraceProgress, ShortPictureUpdatesEveryRow) {
    TraceRun run;
    TraceUnder(run, Blank(3, 5));
    const std::vector<int64_t> expected{0, 1, 0, 1, 2, 3, 4, 100};
    EXPECT_EQ(Positions(run.platform), expected);
}

TEST(TraceCancel, StopsBeforeTheNextRowAndFails) {
    TraceRun run;
    run.platform.CancelAtCheck(4);  // the check before row 4: rows 1 to 3 are scanned
    TraceUnder(run, Picture({"###..", ".....", "..###", ".....", "###..", "....."}));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.platform.PumpCount(), 4);
    const std::vector<Points> expected{{{0, 0}, {2, 0}}, {{2, 2}, {4, 2}}};
    EXPECT_EQ(AsPoints(run.collector.polylines), expected);
    // The run still ends its progress window the ordinary way.
    EXPECT_EQ(Positions(run.platform).back(), 100);
    EXPECT_EQ(run.platform.TextsOf(Ev::ProgressItem).back(), "Done.");
    EXPECT_EQ(run.platform.OpenProgressWindows(), 0);
}

TEST(TraceCrowded, SolidBlockStopsWithItsMessageAndKeepsTheWindowUntilDestroyed) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    PolylineCollector collector;
    CLineOutput output = collector.Output();
    {
        core::WindowProgress progress;
        CVectoriser tracer(output, progress);
        EXPECT_EQ(tracer.Vectorise(Picture({"###", "###", "###"})), 0);
        EXPECT_EQ(platform.OpenProgressWindows(), 1);
    }
    EXPECT_EQ(platform.OpenProgressWindows(), 0);
    const std::vector<std::string> messages{
        "Crowded pixel. 8 neighbours found at (X 2,Y 2).\nImage is not thinned properly.\n"
        "Please run Image-Thinning function."};
    EXPECT_EQ(platform.TextsOf(Ev::MessageBox), messages);
    for (const auto& text : platform.TextsOf(Ev::ProgressItem)) EXPECT_NE(text, "Done.");
}

TEST(TraceCrowded, SevenNeighboursNameTheColumnAndRow) {
    const TraceResult r = Trace({"....", ".##.", ".###", ".###"});
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0],
              "Crowded pixel. 7 neighbours found at (X 3,Y 3).\nImage is not thinned properly.\n"
              "Please run Image-Thinning function.");
}

TEST(TraceEmpty, PictureWithoutPixelsFailsWithoutProgressWindow) {
    for (const core::DibImage& image : {core::DibImage{}, Blank(0, 4), Blank(4, 0)}) {
        TraceRun run;
        TraceUnder(run, image);
        EXPECT_EQ(run.result, 0);
        EXPECT_TRUE(run.platform.EventsOf(Ev::ProgressCreate).empty());
    }
}

TEST(TraceWindow, RasterThatCannotBeCreatedFailsAndClosesTheProgress) {
    TraceRun run;
    core::FailWorkImageAllocationAt(1);
    TraceUnder(run, Picture({"###"}));
    core::FailWorkImageAllocationAt(0);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.platform.TextsOf(Ev::MessageBox), std::vector<std::string>{"Out of storage in new image."});
    EXPECT_EQ(run.platform.OpenProgressWindows(), 0);
    EXPECT_TRUE(run.collector.polylines.empty());
}

// Counts the nodes alive whenever a line is written.
class LiveNodeSink : public TracedLineSink {
public:
    CVectoriser* tracer = nullptr;
    size_t maxLive = 0;
    int lines = 0;
    void WriteLine(PointBuffer&) override {
        maxLive = std::max(maxLive, tracer->Nodes().Live());
        ++lines;
    }
};

TEST(TraceMemory, NodesOfWrittenLinesAreGivenBackAtOnce) {
    // 200 short horizontal lines one below the other: each line is complete within its row, so
    // however many lines the picture has, only the two nodes of the line being written live.
    std::vector<std::string> rows;
    for (int i = 0; i < 200; ++i) {
        rows.push_back(".####.");
        rows.push_back("......");
    }
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    LiveNodeSink sink;
    core::WindowProgress progress;
    CVectoriser tracer(sink, progress);
    sink.tracer = &tracer;
    EXPECT_EQ(tracer.Vectorise(Picture(rows)), 1);
    EXPECT_EQ(sink.lines, 200);
    EXPECT_EQ(sink.maxLive, 2u);
}

TEST(TraceMemory, OpenLinesKeepTheirNodesUntilWritten) {
    // 50 vertical lines side by side stay open together until the last row closes them.
    std::vector<std::string> rows(10, std::string(100, '.'));
    for (auto& row : rows)
        for (int x = 0; x < 100; x += 2) row[x] = '#';
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    LiveNodeSink sink;
    core::WindowProgress progress;
    CVectoriser tracer(sink, progress);
    sink.tracer = &tracer;
    EXPECT_EQ(tracer.Vectorise(Picture(rows)), 1);
    EXPECT_EQ(sink.lines, 50);
    EXPECT_EQ(sink.maxLive, 100u);  // the first line written: all 50 lines still open
}

}  // namespace
}  // namespace rastovec::vector::testing
