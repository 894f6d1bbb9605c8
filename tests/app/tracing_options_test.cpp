// Tracing Options as the user sets them: one-touch then measures each line's stroke width on
// the picture before thinning and fits true arcs; Save Vector As writes the widths (DXF group
// 43) and the arcs (DXF ARC and CIRCLE); Undo and Redo keep both; with the options off the
// lines carry neither.
#include "app/clean_dlgs.h"
#include "app/history.h"
#include "app/vector_file_commands.h"
#include "res/string_ids.h"
#include "tests/app/shell_fixture.h"
#include "vector/arc_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace rastovec::testing {
namespace {

class TracingOptions : public ShellFixture {
protected:
    void SetUp() override {
        app::CRastoApp& app = *app::AfxGetApp();
        m_saved = {app.m_bLineWidths, app.m_dArcTolerance, app.m_nOneTouchMethod};
        // A ring 7 pixels wide, radius 40, on white.
        doc = OpenDrawn("ring.bmp", 120, 120,
                        [](int x, int y) { return std::fabs(std::hypot(x - 60.5, y - 60.5) - 40.0) <= 3.5; });
        ASSERT_NE(doc, nullptr);
        app.m_nOneTouchMethod = 1;  // Stentiford
    }
    void TearDown() override {
        app::CRastoApp& app = *app::AfxGetApp();
        app.m_bLineWidths = m_saved.widths;
        app.m_dArcTolerance = m_saved.arcs;
        app.m_nOneTouchMethod = m_saved.method;
    }
    void SetOptions(bool widths, const char* arcs) {
        m_dialogs.Queue([widths, arcs](app::DialogModel& model) {
            model.CheckDlgButton(res::IDC_TRACE_WIDTHS, widths ? 1 : 0);
            model.SetItemText(res::IDC_TRACE_ARCS, arcs);
            return model.OnOK() ? 1 : 2;
        });
        ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_TRACING_OPTIONS));
    }
    std::string SavedDxf() {
        const std::string path = (m_dir / "ring.dxf").string();
        EXPECT_EQ(app::WriteVectorFile(*doc, path), 1);
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    struct {
        bool widths;
        double arcs;
        int16_t method;
    } m_saved{};
    app::CRastoDoc* doc = nullptr;
};

TEST_F(TracingOptions, OneTouchMeasuresWidthsAndFitsArcsThatSavingWritesAndUndoKeeps) {
    SetOptions(true, "1");
    EXPECT_TRUE(app::AfxGetApp()->m_bLineWidths);
    EXPECT_DOUBLE_EQ(app::AfxGetApp()->m_dArcTolerance, 1.0);
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_ONE_TOUCH));
    ASSERT_FALSE(doc->m_polylines.empty());
    const vector::CPolyline& ring = *doc->m_polylines.front();
    EXPECT_NEAR(ring.m_dWidth, 7.0, 1.0);
    ASSERT_NE(ring.Curves(), nullptr);
    EXPECT_EQ(ring.Curves()->pieces.front().kind, vector::PieceKind::Circle);
    EXPECT_NEAR(ring.Curves()->pieces.front().dRadius, 40.0, 1.0);
    // Width and arcs together: one LWPOLYLINE of the line's width (43) with its arcs as bulges (42).
    const std::string dxf = SavedDxf();
    EXPECT_NE(dxf.find("LWPOLYLINE"), std::string::npos);
    EXPECT_NE(dxf.find("\r\n43\r\n"), std::string::npos);
    EXPECT_NE(dxf.find("\r\n42\r\n"), std::string::npos);

    // The step of one-touch holds the lines with their widths and arcs both ways.
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_REDO));
    ASSERT_FALSE(doc->m_polylines.empty());
    EXPECT_NEAR(doc->m_polylines.front()->m_dWidth, 7.0, 1.0);
    EXPECT_NE(doc->m_polylines.front()->Curves(), nullptr);
    EXPECT_EQ(SavedDxf(), dxf);
}

TEST_F(TracingOptions, OffTheLinesCarryNeitherAndTheDialogChecksTheTolerance) {
    app::CTracingOptionsDlg dialog;
    dialog.OnInitDialog();
    dialog.SetItemText(res::IDC_TRACE_ARCS, "101");
    EXPECT_FALSE(dialog.OnOK());
    SetOptions(false, "0");
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_ONE_TOUCH));
    ASSERT_FALSE(doc->m_polylines.empty());
    EXPECT_EQ(doc->m_polylines.front()->m_dWidth, 0.0);
    EXPECT_EQ(doc->m_polylines.front()->Curves(), nullptr);
    const std::string dxf = SavedDxf();
    EXPECT_EQ(dxf.find("CIRCLE"), std::string::npos);
    EXPECT_EQ(dxf.find("\r\n43\r\n"), std::string::npos);
    // Arcs alone: the ring is a DXF CIRCLE.
    SetOptions(false, "1");
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_ONE_TOUCH));
    EXPECT_NE(SavedDxf().find("CIRCLE"), std::string::npos);
}

}  // namespace
}  // namespace rastovec::testing
