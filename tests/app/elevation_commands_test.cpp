// Elevations as the user gives them: Assign Elevation's dialog with a selection (every selected
// line gets the value) and without (contour numbering: each clicked line gets the value, then
// the step is added, until the right button), one undo step each; Show Elevation's check mark;
// Query Line Info's tool window, which follows every click until the right button.
#include "app/elevation_dlg.h"
#include "app/line_info.h"
#include "res/string_ids.h"
#include "tests/app/shell_fixture.h"
#include "vector/line_layer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rastovec::testing {
namespace {

using core::HeadlessPlatform;

class ElevationCommands : public ShellFixture {
protected:
    void SetUp() override {
        doc = Open(WritePicture("contours.bmp"));
        ASSERT_NE(doc, nullptr);
        // Three horizontal lines across the 20 x 12 picture, at rows 2, 6 and 10.
        for (const int32_t id : {1, 2, 3}) {
            vector::PointBuffer points;
            points.Add(0, 4.0 * id - 2);
            points.Add(19, 4.0 * id - 2);
            doc->AddPolylineWithId(id, points.View());
        }
        view = &ActiveView();
        m_platform.ClearEvents();
    }
    // The elevation dialog as the user fills it in; the note it showed goes to *note.
    void Dialog(const char* elevation, const char* step, std::string* note = nullptr) {
        m_dialogs.Queue([=](app::DialogModel& model) {
            if (note) *note = model.GetItemText(app::CElevationDlg::kIdcNote);
            model.SetItemText(app::CElevationDlg::kIdcElevation, elevation);
            model.SetItemText(app::CElevationDlg::kIdcStep, step);
            return app::IDOK;
        });
    }
    const vector::CPolyline& Line(int32_t id) const { return *doc->FindPolylineById(id); }
    // The elevation of every line, "-" for none: "100 - 50".
    std::string Elevations() const {
        std::string out;
        for (const int32_t id : {1, 2, 3}) {
            if (!out.empty()) out += ' ';
            out += Line(id).m_bHasZ ? std::to_string(static_cast<int>(Line(id).m_dZ)) : std::string("-");
        }
        return out;
    }
    std::string Status() const { return m_platform.StatusText(core::StatusPane::Message); }
    std::vector<std::string> InfoWindows() const { return m_platform.TextsOf(HeadlessPlatform::EventType::InfoWindow); }

    app::CRastoDoc* doc = nullptr;
    app::CRastoView* view = nullptr;
};

TEST_F(ElevationCommands, WithoutASelectionEachClickedLineGetsTheElevationAndTheStepIsAdded) {
    std::string note;
    Dialog("100", "-25", &note);
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_ASSIGN_ELEVATION));
    EXPECT_NE(note.find("No polyline is selected"), std::string::npos) << note;
    EXPECT_EQ(view->m_linePick, app::CRastoView::LinePick::Contour);
    EXPECT_EQ(view->m_bZoomMode, 0);  // a click numbers, it does not zoom
    EXPECT_EQ(Elevations(), "- - -");
    // Clicks near lines 3, 1 and 2, one row off each: the nearest line is picked.
    struct Click {
        int32_t x, y;
        const char* elevations;
        const char* status;
    };
    const Click clicks[] = {
        {5, 9, "- - 100", "Line 3 at elevation 100; the next gets 75."},
        {15, 3, "75 - 100", "Line 1 at elevation 75; the next gets 50."},
        {8, 7, "75 50 100", "Line 2 at elevation 50; the next gets 25."},
    };
    for (const Click& c : clicks) {
        view->OnLButtonDown({c.x, c.y});
        EXPECT_EQ(Elevations(), c.elevations);
        EXPECT_EQ(Status(), c.status);
    }
    EXPECT_TRUE(doc->IsVectorsModified());
    view->OnRButtonUp({8, 7});
    EXPECT_EQ(view->m_linePick, app::CRastoView::LinePick::None);
    EXPECT_EQ(Status(), "Contour numbering ended.");
    view->OnLButtonDown({8, 3});  // no mode any more: nothing changes
    EXPECT_EQ(Elevations(), "75 50 100");
    // Each click was a step: Undo takes back the last one, then the one before; Redo gives
    // the elevation back.
    EXPECT_EQ(m_router.GetState(res::ID_EDIT_UNDO).text, "&Undo Assign Elevation (Z Value)\tCtrl+Z");
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_EQ(Elevations(), "75 - 100");
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_EQ(Elevations(), "- - 100");
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_REDO));
    EXPECT_EQ(Elevations(), "75 - 100");
    // The dialog opens again at the elevation the next click would have given.
    m_dialogs.Queue([](app::DialogModel& model) {
        EXPECT_EQ(model.GetItemText(app::CElevationDlg::kIdcElevation), "25");
        EXPECT_EQ(model.GetItemText(app::CElevationDlg::kIdcStep), "-25");
        return app::IDCANCEL;
    });
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_ASSIGN_ELEVATION));
}

TEST_F(ElevationCommands, WithASelectionTheSelectedLinesGetTheElevationInOneStep) {
    view->m_selectedIds = {3, 1, 7};  // 7 names no polyline
    std::string note;
    Dialog("12.5", "10", &note);
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_ASSIGN_ELEVATION));
    EXPECT_EQ(note, "OK gives the 2 selected polylines this elevation.");
    EXPECT_EQ(view->m_linePick, app::CRastoView::LinePick::None);
    EXPECT_TRUE(Line(1).m_bHasZ && Line(3).m_bHasZ);
    EXPECT_EQ(Line(1).m_dZ, 12.5);
    EXPECT_EQ(Line(3).m_dZ, 12.5);
    EXPECT_FALSE(Line(2).m_bHasZ);
    EXPECT_EQ(Status(), "Elevation 12.5 given to 2 polylines.");
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_EQ(Elevations(), "- - -");
}

TEST_F(ElevationCommands, TheDialogRefusesWhatIsNoElevationAndNothingChanges) {
    view->m_selectedIds = {2};
    struct Case {
        const char* elevation;
        const char* step;
        const char* message;
    };
    const Case cases[] = {
        {"abc", "10", "Please enter a number."},
        {"2e6", "10", "Please enter a number between -1000000 and 1000000."},
        {"5", "", "Please enter a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elevation);
        m_platform.ClearEvents();
        Dialog(c.elevation, c.step);
        ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_ASSIGN_ELEVATION));
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(Elevations(), "- - -");
        EXPECT_FALSE(m_router.GetState(res::ID_EDIT_UNDO).bEnabled);
    }
}

TEST_F(ElevationCommands, QueryLineInfoShowsTheNearestLineAtEachClickUntilTheRightButton) {
    doc->FindPolylineById(1)->SetZ(75);
    doc->FindPolylineById(1)->m_dWidth = 3.5;
    doc->FindPolylineById(1)->m_pLayer = std::make_shared<vector::LineLayer>(vector::LineLayer{"COLOUR_FF0000", 0xFF0000, 0});
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_QUERY_LINE_INFO));
    EXPECT_EQ(Status(), "Click a polyline to see its information. Right button ends.");
    view->OnLButtonDown({10, 7});
    view->OnLButtonDown({2, 1});
    const std::vector<std::string> expected = {
        "Line Information\nID\t2\nVertices\t2\nLength (pixels)\t19.00\nElevation (Z)\t\u2014\n"
        "Width (pixels)\t\u2014\nLayer\t\u2014\n",
        "Line Information\nID\t1\nVertices\t2\nLength (pixels)\t19.00\nElevation (Z)\t75\n"
        "Width (pixels)\t3.5\nLayer\tCOLOUR_FF0000\n",
    };
    EXPECT_EQ(InfoWindows(), expected);
    EXPECT_EQ(Elevations(), "75 - -");  // a query changes nothing
    view->OnRButtonUp({2, 1});
    EXPECT_EQ(Status(), "Line query ended.");
    view->OnLButtonDown({10, 10});
    EXPECT_EQ(InfoWindows().size(), 2u);
    // Without georeferencing the map-unit length is the pixel length, and not shown.
    EXPECT_FALSE(app::DocumentIsGeoreferenced(*doc));
    EXPECT_EQ(app::LineLengthInMapUnits(*doc, Line(2), 19.0), 19.0);
}

TEST_F(ElevationCommands, AnotherMouseModeEndsTheNumberingAndShowElevationIsAToggle) {
    Dialog("10", "10");
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_ASSIGN_ELEVATION));
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_SELECT_BY_CURSOR));
    view->OnLButtonDown({5, 2});
    EXPECT_EQ(view->m_selectedIds, std::vector<int32_t>{1});
    EXPECT_EQ(Elevations(), "- - -");
    EXPECT_FALSE(m_router.GetState(res::ID_VIEW_SHOW_ELEVATION).bChecked);
    ASSERT_TRUE(m_router.Execute(res::ID_VIEW_SHOW_ELEVATION));
    EXPECT_TRUE(m_router.GetState(res::ID_VIEW_SHOW_ELEVATION).bChecked);
    EXPECT_TRUE(m_router.GetState(res::ID_VIEW_SHOW_ELEVATION).bEnabled);
    EXPECT_TRUE(m_router.GetState(res::ID_VECTOR_QUERY_LINE_INFO).bEnabled);
}

}  // namespace
}  // namespace rastovec::testing
