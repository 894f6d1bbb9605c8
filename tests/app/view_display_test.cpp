// The view's own commands: the mapping to the picture, the zoom ladder, ApplyZoom and Fit to
// Window, the mouse modes with the pixel pen,
// the mouse-move read-out, the show filter, the Data Window; and the document's list of views,
// through which an edit in one window repaints every window of the document.
#include "app/rasto_app.h"
#include "app/rasto_view.h"
#include "core/headless_platform.h"
#include "res/string_ids.h"
#include "tests/support/recording_view.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rastovec::app {
namespace {

using core::HeadlessPlatform;
using Event = HeadlessPlatform::EventType;
using testing::RecordingView;

// A white 24-bit picture with a black line across row 6 (1-based), columns 3 to 16.
void MakePicture(CRastoDoc& doc, int w = 20, int h = 12) {
    // A failed ASSERT returns from this helper only, which is why it returns void; the calling
    // test then carries on with an unpainted picture.
    ASSERT_TRUE(doc.m_dibImage.Create(w, h, 24));
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) doc.m_dibImage.SetPixel(x, y, 255, 255, 255);
    // Counted from 0 the line lies at y = 5, x = 2 to 15, which is where the tests below lay their
    // polylines. The test against w keeps a picture narrower than 16 columns from being written
    // past its edge.
    for (int x = 3; x <= 16 && x <= w; ++x) doc.m_dibImage.SetPixel(x, 6, 0, 0, 0);
}

// Members are built in this order and destroyed in reverse, so the platform exists before it is
// installed and outlives the document. Keep doc last.
class ViewTest : public ::testing::Test {
protected:
    // Filters the platform's event log for one status pane and keeps the order of the texts, so
    // back() is the latest. Tests call ClearEvents first when earlier texts must not count; back()
    // needs at least one text.
    std::vector<std::string> Pane(int pane) const {
        std::vector<std::string> texts;
        for (const auto& e : platform.EventsOf(Event::StatusText))
            if (e.value1 == pane) texts.push_back(e.text);
        return texts;
    }
    HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    CRastoDoc doc;
};

// ---- the zoom ladder --------------------------------------------------------------------

struct LadderCase {
    // The starting zoom is written straight into the view, so it may also be a value that no step
    // would produce, such as 0 or -2.
    float from;
    bool in;
    float to;
};

// The rungs are 1/16 to 1/2, then 1, then the whole numbers to 16. Zooming in from 1/3 gives 1/2
// and from 15 gives 16. At either end a further step changes nothing, and a zoom of 0 or less
// restarts at 0.5.
TEST(ZoomLadder, StepsAndEnds) {
    const LadderCase cases[] = {
        {1.0f, true, 2.0f},           {15.0f, true, 16.0f},         {16.0f, true, 16.0f},
        {0.5f, true, 1.0f},           {1.0f / 3, true, 0.5f},       {1.0f / 16, true, 1.0f / 15},
        {0.0f, true, 0.5f},           {-2.0f, true, 0.5f},          {1.0f, false, 0.5f},
        {2.0f, false, 1.0f},          {16.0f, false, 15.0f},        {0.5f, false, 1.0f / 3},
        {1.0f / 15, false, 1.0f / 16}, {1.0f / 16, false, 1.0f / 16}, {0.0f, false, 0.5f},
    };
    CRastoDoc doc;
    CRastoView view(doc);
    for (const LadderCase& c : cases) {
        view.m_fZoom = c.from;
        c.in ? view.ZoomInStep() : view.ZoomOutStep();
        // The floats are compared exactly, so a step has to arrive at the same value as the
        // division 1.0f / n. Repeated multiplying would gather rounding errors and fail here.
        EXPECT_EQ(view.m_fZoom, c.to) << c.from << (c.in ? " in" : " out");
    }
    // Walking the whole ladder down and up again lands on every rung exactly.
    view.m_fZoom = 16.0f;
    // From 16 it takes 15 steps to reach 1 and 15 more to reach 1/16. The last 10 of the 40 steps
    // press against the lower end and must leave it unchanged.
    for (int i = 0; i < 40; ++i) view.ZoomOutStep();
    EXPECT_EQ(view.m_fZoom, 1.0f / 16);
    // After the first step up from 1/16 the zoom is 1/15, matching t = 15; the last round, t = 1,
    // expects exactly 1.
    for (int t = 15; t >= 1; --t) {
        view.ZoomInStep();
        EXPECT_EQ(view.m_fZoom, 1.0f / static_cast<float>(t));
    }
}

// A menu command takes two steps of the ladder: 1 goes by way of 2 to 3, and 15 reaches 16 and is
// held there. A mouse click takes one step. The clicks zoom without any mode being chosen first,
// so a new view starts in zoom mode.
TEST_F(ViewTest, ZoomCommandsMoveTwoRungsAndMouseZoomOne) {
    MakePicture(doc);
    RecordingView view(doc);
    const struct {
        float from;
        std::function<void(CRastoView&)> act;
        float to;
    } cases[] = {
        {1.0f, [](CRastoView& v) { v.OnViewZoomIn(); }, 3.0f},
        {1.0f / 3, [](CRastoView& v) { v.OnViewZoomIn(); }, 1.0f},
        {0.5f, [](CRastoView& v) { v.OnViewZoomIn(); }, 2.0f},
        {15.0f, [](CRastoView& v) { v.OnViewZoomIn(); }, 16.0f},
        {3.0f, [](CRastoView& v) { v.OnViewZoomOut(); }, 1.0f},
        {1.0f, [](CRastoView& v) { v.OnViewZoomOut(); }, 1.0f / 3},
        {2.0f, [](CRastoView& v) { v.OnViewZoomOut(); }, 0.5f},
        {1.0f, [](CRastoView& v) { v.OnLButtonDown({4, 4}); }, 2.0f},
        {1.0f, [](CRastoView& v) { v.OnRButtonUp({4, 4}); }, 0.5f},
        {7.0f, [](CRastoView& v) { v.OnViewZoomReset(); }, 1.0f},
    };
    for (const auto& c : cases) {
        view.m_fZoom = c.from;
        // One view serves all the cases, so its counters are cleared each time. The single
        // invalidation expected below then belongs to this command alone, and shows that a
        // two-step zoom repaints once, not once a step.
        view.ClearRecord();
        c.act(view);
        EXPECT_EQ(view.m_fZoom, c.to) << c.from;
        EXPECT_EQ(view.m_nInvalidations, 1) << c.from;
    }
}

// Fit to Window: the highest rung at which the whole picture as drawn fits the client, at the
// top left; a window without a picture or client keeps its zoom.
TEST_F(ViewTest, FitToWindowTakesTheHighestRungThatShowsTheWholePicture) {
    struct Case {
        int w, h;
        CRastoView::ViewSize client;
        float zoom;
    };
    const Case cases[] = {
        {20, 12, {800, 600}, 16.0f},         // 320 x 192
        {160, 80, {800, 600}, 5.0f},         // 800 x 400; at 6 drawn 160 / 26 a pixel, 985 wide
        {160, 80, {799, 600}, 4.0f},
        {160, 80, {800, 399}, 4.0f},
        {100, 50, {800, 600}, 7.0f},         // at 8 drawn 100 / 12 a pixel, 834 wide
        {410, 300, {200, 150}, 1.0f / 3},    // 1/2 draws 205 wide
        {1400, 1000, {1900, 1000}, 1.0f},
        {1400, 1000, {1399, 1000}, 1.0f / 2},
        {14043, 9933, {1900, 1000}, 1.0f / 10},
        {100000, 10, {100, 100}, 1.0f / 16},  // none fits: the lowest rung
    };
    for (const Case& c : cases) {
        CRastoDoc picture;
        ASSERT_TRUE(picture.m_dibImage.Create(c.w, c.h, 1));
        RecordingView view(picture);
        view.m_szClient = c.client;
        view.m_fZoom = 2.0f;
        view.m_ptScroll = {40, 30};
        view.OnViewZoomFit();
        EXPECT_FLOAT_EQ(view.m_fZoom, c.zoom) << c.w << " x " << c.h << " in " << c.client.cx << " x " << c.client.cy;
        EXPECT_EQ(view.m_ptScroll, (CRastoView::ViewPoint{0, 0}));
        EXPECT_GE(view.m_nInvalidations, 1);
        EXPECT_EQ(view.m_scrollSizes.total.cx, std::ceil(c.w * view.ImageScale())) << "the scroll sizes of the zoom";
    }
    RecordingView empty(doc);
    empty.m_szClient = {800, 600};
    empty.OnViewZoomFit();
    EXPECT_FLOAT_EQ(empty.m_fZoom, 1.0f);
    EXPECT_EQ(empty.m_nInvalidations, 0);
}

// At zoom 2 the 100 x 50 picture measures 200 x 100, and the other two size pairs are a half and a
// tenth of that. The position asked for is then limited on each axis by itself.
TEST_F(ViewTest, ApplyZoomSetsScrollSizesAndKeepsThePositionInRange) {
    MakePicture(doc, 100, 50);
    RecordingView view(doc);
    // The client is narrower than the zoomed picture (80 against 200) but taller (200 against
    // 100), so one axis can scroll and the other cannot.
    view.m_szClient = {80, 200};
    view.m_ptScroll = {0, 7};
    view.m_fZoom = 2.0f;
    view.ApplyZoom(30, 40);
    EXPECT_EQ(view.m_scrollSizes, (CRastoView::ScrollSizes{{200, 100}, {100, 50}, {20, 10}}));
    // Horizontally 30 lies within range and is taken. Vertically there is nothing to scroll, so
    // the 40 asked for is ignored and the old 7 stays; it is not set to 0.
    EXPECT_EQ(view.m_ptScroll, (CRastoView::ViewPoint{30, 7})) << "the client is taller than the picture";
    view.ApplyZoom(500, 40);
    // The limit is 200 - 80 = 120.
    EXPECT_EQ(view.m_ptScroll.x, 120) << "at most the width less the client";
    view.ApplyZoom(-5, 0);
    EXPECT_EQ(view.m_ptScroll.x, 0);
    view.OnViewZoomReset();
    // Reset uses finer sizes than ApplyZoom did at zoom 2: a tenth of the picture, then a
    // hundredth, where integer division turns the height of 50 into 0.
    EXPECT_EQ(view.m_scrollSizes, (CRastoView::ScrollSizes{{100, 50}, {10, 5}, {1, 0}}));
}

// The scroll range is the picture as drawn: where the zoom does not divide the picture's size the
// drawing's scale is more than the zoom, and the range grows with it, so the last columns and
// rows can be scrolled to.
TEST_F(ViewTest, TheScrollRangeIsThePictureAsDrawn) {
    struct Case {
        int w, h;
        float zoom;
        CRastoView::ViewSize total;
        CRastoView::ViewPoint last;  // the pixel under the window's last pixel at the end
    };
    const Case cases[] = {
        {100, 80, 2.0f, {200, 160}, {99, 79}},
        {410, 300, 16.0f, {6724, 4920}, {409, 299}},       // 410 x 16.4, 300 x 16.4
        {1400, 1000, 16.0f, {22529, 16092}, {1399, 999}},  // 1400 / 87 a pixel
        {1400, 1000, 1.0f / 3, {467, 334}, {1398, 999}},   // every third column shown
    };
    for (const Case& c : cases) {
        CRastoDoc picture;
        ASSERT_TRUE(picture.m_dibImage.Create(c.w, c.h, 1));
        RecordingView view(picture);
        view.m_szClient = {200, 150};
        view.m_fZoom = c.zoom;
        view.ApplyZoom(1000000, 1000000);
        EXPECT_EQ(view.m_scrollSizes.total, c.total) << c.w << " at " << c.zoom;
        EXPECT_EQ(view.m_ptScroll, (CRastoView::ViewPoint{c.total.cx - 200, c.total.cy - 150}));
        // The last column and row drawn are under the window's last pixel there.
        EXPECT_EQ(view.ImagePointAt({199, 149}), c.last) << c.w << " at " << c.zoom;
    }
}

// ---- mouse modes and the pen ----------------------------------------------------------

TEST_F(ViewTest, PenBlackensTheClickedPixelAndRepaintsSixPixelsAround) {
    MakePicture(doc);
    RecordingView view(doc);
    // Choosing the pen also switches zoom mode off, which matters once the pen is dropped: the
    // last click of this test must not zoom.
    view.OnEditWithPen();
    EXPECT_EQ(Pane(0), std::vector<std::string>{"Please click on the image..."});
    EXPECT_EQ(view.m_bZoomMode, 0);
    view.m_fZoom = 2.0f;
    view.m_ptScroll = {2, 0};
    platform.ClearEvents();
    // The scroll position is added first, 3 + 2 = 5, and the sum divided by the zoom: 5 / 2 and 7
    // / 2 cut down to 2 and 3. The picture's own calls count from 1, so the pixel to look up is
    // (3, 4).
    view.OnLButtonDown({3, 7});  // view (5, 7): picture pixel (2, 3) counted from 0
    // Starting from 1 rather than 0 means that a GetPixel which wrote nothing would leave a sum of
    // 3 and fail the check for black.
    uint8_t r = 1, g = 1, b = 1;
    doc.m_dibImage.GetPixel(3, 4, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0) << "the pixel under the cursor";
    doc.m_dibImage.GetPixel(2, 3, &r, &g, &b);
    EXPECT_EQ(r, 255) << "not the one above and to the left";
    EXPECT_EQ(Pane(0), (std::vector<std::string>{"Edit Image Mode = 0", "New value is R 0, G 0, B 0"}));
    // The rectangle is in client coordinates. The pixel starts at 2 * 2 - 2 = 2 across and 3 * 2 -
    // 0 = 6 down; six either way gives -4 to 8 and 0 to 12. The left edge may be negative, as it
    // is not cut to the window.
    EXPECT_EQ(view.m_rects, (std::vector<CRastoView::ViewRect>{{-4, 0, 8, 12}}));
    EXPECT_EQ(view.m_nInvalidations, 0);
    EXPECT_TRUE(doc.IsModified());
    // The top-left pixel can be edited too; a click beyond the picture changes nothing.
    view.m_ptScroll = {0, 0};
    // With no scroll, (0, 1) halves to pixel (0, 0), the lowest one there is, and is looked up as
    // (1, 1).
    view.OnLButtonDown({0, 1});
    doc.m_dibImage.GetPixel(1, 1, &r, &g, &b);
    EXPECT_EQ(r, 0);
    // The click before left the same words in the pane, so the log is emptied to make sure that
    // the text read next comes from the click outside the picture.
    platform.ClearEvents();
    view.OnLButtonDown({400, 400});
    EXPECT_EQ(Pane(0).back(), "New value is R 0, G 0, B 0");
    EXPECT_EQ(view.m_bPenMode, 1) << "pen mode stays on";
    // The right button leaves pen mode; zoom mode was switched off by the pen.
    view.OnRButtonUp({0, 0});
    EXPECT_EQ(view.m_bPenMode, 0);
    EXPECT_EQ(Pane(0).back(), "Edit Image Mode = 0");
    const float zoom = view.m_fZoom;
    view.OnLButtonDown({5, 5});
    EXPECT_EQ(view.m_fZoom, zoom) << "no mouse mode is left on";
}

// The pen tells its window which row of the picture changed before it asks for the repaint,
// so a rendered copy is up to date whenever that repaint comes.
TEST_F(ViewTest, PenTellsTheChangedRowBeforeTheRepaint) {
    MakePicture(doc);
    CRastoView view(doc);
    std::vector<std::string> order;
    view.onPictureRowChanged = [&](int32_t row) { order.push_back("row " + std::to_string(row)); };
    view.onInvalidateRect = [&](const CRastoView::ViewRect&) { order.push_back("repaint"); };
    view.OnEditWithPen();
    view.m_fZoom = 2.0f;
    view.OnLButtonDown({5, 9});  // picture pixel (2, 4) counted from 0
    EXPECT_EQ(order, (std::vector<std::string>{"row 4", "repaint"}));
}

// Several mouse modes can be on at once, and the left button obeys the first of pen, zoom and
// selection. The right button leaves one mode at a time.
TEST_F(ViewTest, LeftButtonActsByPenThenZoomThenSelection) {
    MakePicture(doc);
    vector::PointBuffer line;
    line.Add(2, 5);
    // The polyline runs along y = 5 from x = 2 to 15, so a click at (5, 5) hits it at zoom 1. As
    // the first one added it has the ID 1 expected below.
    line.Add(15, 5);
    doc.AddPolyline(line.View());
    RecordingView view(doc);
    view.m_bSelectMode = 1;  // zoom mode decides first
    view.OnLButtonDown({5, 5});
    EXPECT_EQ(view.m_fZoom, 2.0f);
    EXPECT_TRUE(view.m_selectedIds.empty());
    // The click above changed the zoom to 2, where client point (5, 5) no longer stands for
    // picture point (5, 5). Going back to 1 puts the line under the cursor again.
    view.m_fZoom = 1.0f;
    view.OnViewZoomMode();  // zoom mode off: selection decides
    view.OnLButtonDown({5, 5});
    EXPECT_EQ(view.m_selectedIds, std::vector<int32_t>{1});
    view.OnRButtonUp({5, 5});
    EXPECT_EQ(view.m_bSelectMode, 0);
    EXPECT_EQ(Pane(0).back(), "Selection mode = 0");
    // Pen chosen while selecting: after the right button, left clicks select again.
    view.m_bSelectMode = 1;
    // The pen does not clear m_bSelectMode, it only goes before it. The right button that follows
    // therefore drops the pen and leaves selection on.
    view.OnEditWithPen();
    view.OnRButtonUp({0, 0});
    // ID 1 is still selected from the earlier click; emptying the list means that finding it again
    // proves the new click selected it.
    view.m_selectedIds.clear();
    view.OnLButtonDown({5, 5});
    EXPECT_EQ(view.m_selectedIds, std::vector<int32_t>{1});
}

// The coordinates are client plus scroll, divided by the zoom and counted from 0: (7 + 4) / 2 = 5
// and (3 + 10) / 2 = 6. The colour is the one handed in, not one read from the document, whose
// pixel there is white.
TEST_F(ViewTest, MouseMoveShowsImagePixelsAndTheScreenColour) {
    MakePicture(doc);
    CRastoView view(doc);
    view.m_fZoom = 2.0f;
    view.m_ptScroll = {4, 10};
    view.OnMouseMove({7, 3}, 0x00FF00);
    EXPECT_EQ(platform.StatusText(core::StatusPane::Coordinates), "X 5, Y 6");
    EXPECT_EQ(platform.StatusText(core::StatusPane::Message), "R 0, G 255, B 0");
    // (500 + 4) / 2 = 252 and (500 + 10) / 2 = 255, far outside the 20 x 12 picture.
    view.OnMouseMove({500, 500}, 0xFFFFFF);
    EXPECT_EQ(platform.StatusText(core::StatusPane::Coordinates), "X 252, Y 255") << "not limited to the picture";
}

// The drawing's scale, which the mouse maps back with: the zoom where it divides the picture's
// size, else the smaller axis ratio of the size over its truncated zoomed size.
TEST_F(ViewTest, ImageScaleAndThePixelUnderAWindowPoint) {
    struct Case {
        int w, h;
        float zoom;
        double scale;
        CRastoView::ViewPoint scroll, window, pixel;
    };
    const Case cases[] = {
        {20, 12, 2.0f, 2.0, {4, 10}, {7, 3}, {5, 6}},
        {410, 300, 16.0f, 16.4, {5900, 4400}, {107, 83}, {366, 273}},   // 410 / 25; 300 / 18 is more
        {1700, 1210, 16.0f, 1700.0 / 106, {27000, 0}, {0, 0}, {1683, 0}},  // 1210 / 75 is more
        {410, 300, 0.5f, 2.0 / 4.0, {0, 0}, {101, 3}, {202, 6}},
        {5, 40, 8.0f, 8.0, {0, 0}, {-1, 17}, {-1, 2}},                  // 5 / 8 gives no ratio
    };
    for (const Case& c : cases) {
        CRastoDoc picture;
        ASSERT_TRUE(picture.m_dibImage.Create(c.w, c.h, 24));
        CRastoView view(picture);
        view.m_fZoom = c.zoom;
        view.m_ptScroll = c.scroll;
        EXPECT_DOUBLE_EQ(view.ImageScale(), c.scale) << c.w << " x " << c.h << " at " << c.zoom;
        EXPECT_EQ(view.ImagePointAt(c.window), c.pixel) << c.w << " x " << c.h << " at " << c.zoom;
        view.OnMouseMove(c.window, 0);
        EXPECT_EQ(platform.StatusText(core::StatusPane::Coordinates),
                  "X " + std::to_string(c.pixel.x) + ", Y " + std::to_string(c.pixel.y));
    }
}

// The list of IDs counts only while m_bFilterMode is set. With the filter off every ID passes,
// even though the list is empty.
TEST_F(ViewTest, FilterShowsOnlyListedIds) {
    CRastoView view(doc);
    EXPECT_TRUE(view.IsShown(7));
    view.m_bFilterMode = 1;
    EXPECT_FALSE(view.IsShown(7)) << "an empty list shows nothing";
    view.SetShowIds({3, 7});
    EXPECT_TRUE(view.IsShown(7));
    EXPECT_FALSE(view.IsShown(4));
}

// LineMarks has to give the same answers as the view's own IsSelected and IsShown, so those serve
// as the reference and no expected values are written out. A change to one side must be made to
// the other.
TEST_F(ViewTest, LineMarksAnswerAsTheViewDoes) {
    // Unsorted lists with repeats, negative IDs and IDs no polyline has, filter off and on.
    CRastoView view(doc);
    view.m_selectedIds = {9, -2, 4, 9, 100000, 0};
    // 4294967294 has the same 32 bits as -2, so the probe for -2 checks that both sides treat an
    // unsigned list entry and a signed ID alike.
    view.SetShowIds({7, 3, 4294967294u, 3, 0});
    for (int filter : {0, 1}) {
        view.m_bFilterMode = filter;
        // Built after the filter flag is set, so the test does not depend on marks following a
        // later change of the view.
        const CRastoView::LineMarks marks(view);
        // The probes fall on listed IDs, between them and outside them; the last is the largest
        // int32_t, far above the highest ID selected.
        for (int32_t id : {-3, -2, 0, 1, 3, 4, 7, 9, 10, 100000, 2147483647}) {
            EXPECT_EQ(marks.IsSelected(id), view.IsSelected(id)) << id;
            EXPECT_EQ(marks.IsShown(id), view.IsShown(id)) << id << " filter " << filter;
        }
    }
}

// ---- Data Window ----------------------------------------------------------------------

TEST(DataWindow, TheTextFileNameReplacesTheExtensionOfTheFileName) {
    // Only the last dot of the file name starts an extension, so a.b.bmp keeps its a.b. A dot in a
    // folder name does not count, nor does one that opens the file name; in those cases .TXT is
    // appended.
    const std::pair<const char*, const char*> cases[] = {
        {"/maps/sheet.bmp", "/maps/sheet.TXT"},
        {"/maps/a.b.bmp", "/maps/a.b.TXT"},
        {"/maps/v1.2/sheet", "/maps/v1.2/sheet.TXT"},
        {"sheet", "sheet.TXT"},
        {"/maps/.sheet", "/maps/.sheet.TXT"},
        {"", ".TXT"},
    };
    for (const auto& [path, txt] : cases) EXPECT_EQ(DataWindowPath(path), txt) << path;
}

TEST_F(ViewTest, DataWindowStartsTheEditorWithTheFileAsOneArgument) {
    rastovec::testing::ScratchDir scratch;
    const std::string stem = (scratch.Path() / "it's a \"test\"; rm -rf x").string();
    rastovec::testing::WriteFileText(stem + ".TXT", "1\n");
    doc.SetPathName(stem + ".bmp");
    CRastoView view(doc);
    view.OnWindowDataWindow();
    EXPECT_EQ(platform.TextsOf(Event::StartProcess),
              std::vector<std::string>{AfxGetApp()->m_strTextEditor + "\n" + stem + ".TXT\n"});
    platform.SetStartProcessResult(false);
    view.OnWindowDataWindow();
    EXPECT_TRUE(platform.EventsOf(Event::MessageBox).empty()) << "a failure to start is not reported";
}

// Save Vector As writes the name the user typed, in practice "drawing.txt": on a file system
// that tells cases apart, the editor gets the spelling that exists, the ".TXT" one first. When
// there is none, the user is told and no editor starts on a file that is not there.
TEST_F(ViewTest, DataWindowOpensTheSpellingOfTheTextFileThatExists) {
    struct Case {
        std::vector<std::string> files;  // in the document's folder besides the picture
        std::string opened;              // empty: none, and the message names drawing.TXT
    };
    const Case cases[] = {
        {{"drawing.txt"}, "drawing.txt"},
        {{"drawing.TXT"}, "drawing.TXT"},
        {{"drawing.txt", "drawing.TXT"}, "drawing.TXT"},
        {{"drawing.Txt"}, "drawing.Txt"},
        {{"other.txt", "drawing.txt.bak"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened.empty() ? "none" : c.opened);
        rastovec::testing::ScratchDir scratch;
        for (const std::string& name : c.files) rastovec::testing::WriteFileText(scratch.Path() / name, "1\n");
        platform.ClearEvents();
        doc.SetPathName((scratch.Path() / "drawing.bmp").string());
        CRastoView view(doc);
        view.OnWindowDataWindow();
        const std::string wanted = (scratch.Path() / "drawing.TXT").string();
        if (c.opened.empty()) {
            EXPECT_TRUE(platform.EventsOf(Event::StartProcess).empty());
            EXPECT_EQ(platform.TextsOf(Event::MessageBox),
                      std::vector<std::string>{"Unable to open file for Loading:\n" + wanted});
        } else {
            EXPECT_EQ(platform.TextsOf(Event::StartProcess),
                      std::vector<std::string>{AfxGetApp()->m_strTextEditor + "\n" +
                                               (scratch.Path() / c.opened).string() + "\n"});
            EXPECT_TRUE(platform.EventsOf(Event::MessageBox).empty());
        }
    }
}

// ---- several views of one document ------------------------------------------------------

TEST_F(ViewTest, ViewsJoinAndLeaveTheirDocument) {
    // Held by pointer so that the test can destroy it while the document still lives; a view
    // leaves the document's list in its destructor.
    auto first = std::make_unique<CRastoView>(doc);
    {
        CRastoView second(doc);
        EXPECT_EQ(doc.GetViews(), (std::vector<CRastoView*>{first.get(), &second}));
    }
    EXPECT_EQ(doc.GetViews(), std::vector<CRastoView*>{first.get()});
    first.reset();
    EXPECT_TRUE(doc.GetViews().empty());
    doc.UpdateAllViews(nullptr, 0);  // nobody left to tell
}

// Each edit made through one window repaints that window once and every other window of the
// document once; commands that change only one window's state repaint that window alone.
TEST_F(ViewTest, AnEditRepaintsEveryViewOfTheDocument) {
    struct Case {
        const char* name;
        std::function<void(CRastoView&)> act;
        bool edit;
    };
    const Case cases[] = {
        {"grey scale", [](CRastoView& v) { v.OnImageGreyScale(); }, true},
        {"Zhang-Suen", [](CRastoView& v) { v.OnImageThinZhangSuen(); }, true},
        {"Stentiford", [](CRastoView& v) { v.OnImageThinStentiford(); }, true},
        {"Canny", [](CRastoView& v) { v.OnImageCanny(); }, true},
        {"vectorise", [](CRastoView& v) { v.OnVectorise(); }, true},
        {"one-touch", [](CRastoView& v) { v.OnVectorOneTouch(); }, true},
        {"delete selected", [](CRastoView& v) { v.OnSelectAll(); v.OnDeleteSelected(); }, true},
        {"straighten", [](CRastoView& v) { v.OnSelectAll(); v.OnPolyToStraight(); }, true},
        {"pen", [](CRastoView& v) { v.OnEditWithPen(); v.OnLButtonDown({1, 1}); }, true},
        {"show image", [](CRastoView& v) { v.OnViewShowImage(); }, false},
        {"zoom in", [](CRastoView& v) { v.OnViewZoomIn(); }, false},
        {"select all", [](CRastoView& v) { v.OnSelectAll(); }, false},
    };
    // The settings belong to the whole application, so the copy is put back at the end for the
    // tests that run later. The checks in this body are EXPECTs, which carry on after a failure;
    // an ASSERT would return before the restore.
    const CRastoSettings saved = *AfxGetApp();
    AfxGetApp()->m_nStraightMode = 1;  // forced: every selected polyline becomes straight
    for (const Case& c : cases) {
        // Each command gets its own document and views, so no edit or count carries over into the
        // next case.
        CRastoDoc shared;
        MakePicture(shared);
        vector::PointBuffer line;
        line.Add(2, 5);
        // This middle vertex gives the forced straightening something to remove.
        line.Add(8, 5);
        line.Add(15, 5);
        shared.AddPolyline(line.View());
        RecordingView acting(shared);
        RecordingView other(shared);
        RecordingView third(shared);
        c.act(acting);
        // The pen repaints a rectangle while other commands repaint the whole window, so both are
        // added up. At least one is asked for, not exactly one, because some cases run two
        // commands and selecting all repaints as well.
        const int actingRepaints = acting.m_nInvalidations + static_cast<int>(acting.m_rects.size());
        EXPECT_GE(actingRepaints, 1) << c.name;
        EXPECT_EQ(acting.m_nUpdates, 0) << c.name << ": the sender is not told";
        // Two bystanders show that the document goes through its whole list and does not stop at
        // the first other view.
        for (const RecordingView* v : {&other, &third}) {
            EXPECT_EQ(v->m_nUpdates, c.edit ? 1 : 0) << c.name;
            EXPECT_EQ(v->m_nInvalidations, c.edit ? 1 : 0) << c.name;
        }
    }
    AfxGetApp()->Settings() = saved;
}

// A change of the picture tells the acting window (ahead of its repaint) and every other window
// that the document changed, so a kept rendered copy of the picture is rebuilt; zooming and the
// show toggles do not, so the copy is kept. The pen's own window refreshes the edited pixel
// itself; the other windows are told.
TEST_F(ViewTest, PictureEditsTellEveryViewTheDocumentChanged) {
    struct Case {
        const char* name;
        std::function<void(CRastoView&)> act;
        int actingTold;
        int otherTold;
    };
    const Case cases[] = {
        {"grey scale", [](CRastoView& v) { v.OnImageGreyScale(); }, 1, 1},
        {"Zhang-Suen", [](CRastoView& v) { v.OnImageThinZhangSuen(); }, 1, 1},
        {"pen", [](CRastoView& v) { v.OnEditWithPen(); v.OnLButtonDown({1, 1}); }, 0, 1},
        {"show image", [](CRastoView& v) { v.OnViewShowImage(); }, 0, 0},
        {"zoom in", [](CRastoView& v) { v.OnViewZoomIn(); }, 0, 0},
        {"mouse zoom", [](CRastoView& v) { v.OnLButtonDown({3, 3}); }, 0, 0},
    };
    for (const Case& c : cases) {
        CRastoDoc shared;
        MakePicture(shared);
        CRastoView acting(shared);
        CRastoView other(shared);
        int actingTold = 0, otherTold = 0;
        std::vector<std::string> order;
        // Both callbacks of the acting view write to one list, since the order between them
        // matters: a repaint that came first would still draw the old copy.
        acting.onDocumentChanged = [&] { ++actingTold; order.push_back("changed"); };
        acting.onInvalidate = [&] { order.push_back("repaint"); };
        other.onDocumentChanged = [&] { ++otherTold; };
        c.act(acting);
        EXPECT_EQ(actingTold, c.actingTold) << c.name;
        EXPECT_EQ(otherTold, c.otherTold) << c.name;
        // Only these cases are sure to have an entry in the list; front() on an empty vector is
        // undefined.
        if (c.actingTold) {
            EXPECT_EQ(order.front(), "changed") << c.name << ": told before the repaint";
        }
    }
}

}  // namespace
}  // namespace rastovec::app
