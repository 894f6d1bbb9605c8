// Tracing Options' network settings as the user sets them: the dialog hands them to one-touch,
// which then traces two crossing strokes as two straight polylines where it traced eight; the
// dialog shows them again when it opens next, and refuses values out of range.
#include "app/clean_dlgs.h"
#include "res/string_ids.h"
#include "tests/app/shell_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rastovec::testing {
namespace {

// Checks that the values entered in the tracing dialog reach the application's settings and change
// what one-touch produces. The fixture draws a cross, and each step queues a script for the
// dialog, runs the options command and then counts the polylines that one-touch leaves in the
// document. The settings live in the application object that the tests share, so they are saved
// before a test and put back after it. The range checks use the dialog class directly.
class TracingNetwork : public ShellFixture {
protected:
    void SetUp() override {
        app::CRastoApp& app = *app::AfxGetApp();
        // The values must stand in the order of the struct's members. They are saved before the
        // picture is opened, so that TearDown has real values to restore even if the assertion
        // below ends SetUp early.
        m_saved = {app.m_bCleanJunctions, app.m_dPruneSpurs, app.m_dJoinAngle, app.m_dBridgeGaps, app.m_nOneTouchMethod};
        // Two strokes 7 pixels wide crossing in the middle, on white.
        doc = OpenDrawn("cross.bmp", 160, 160, [](int x, int y) {
            // With the centre at 80.25 and a reach of 3.5, the whole numbers from 77 to 83
            // qualify, which makes 7 pixels.
            return (std::fabs(y - 80.25) <= 3.5 && x >= 20 && x <= 140) || (std::fabs(x - 80.25) <= 3.5 && y >= 20 && y <= 140);
        });
        ASSERT_NE(doc, nullptr);
        app.m_nOneTouchMethod = 1;  // Stentiford
    }
    // gtest also runs this after a failed assertion, so a broken test does not pass its settings
    // on to the next one.
    void TearDown() override {
        app::CRastoApp& app = *app::AfxGetApp();
        app.m_bCleanJunctions = m_saved.clean;
        app.m_dPruneSpurs = m_saved.spurs;
        app.m_dJoinAngle = m_saved.join;
        app.m_dBridgeGaps = m_saved.gaps;
        app.m_nOneTouchMethod = m_saved.method;
    }
    // Opens the dialog, notes what it shows, sets the controls and presses OK.
    void SetOptions(bool clean, const char* spurs, const char* join, const char* gaps) {
        // The script runs later, inside the command, so it takes copies of the arguments. It reads
        // the controls before changing them, and so m_shown holds what the previous settings left
        // there.
        m_dialogs.Queue([=, this](app::DialogModel& model) {
            m_shown = {model.IsDlgButtonChecked(res::IDC_TRACE_JUNCTIONS) != 0, model.GetItemText(res::IDC_TRACE_SPURS),
                       model.GetItemText(res::IDC_TRACE_JOIN), model.GetItemText(res::IDC_TRACE_GAPS)};
            model.CheckDlgButton(res::IDC_TRACE_JUNCTIONS, clean ? 1 : 0);
            model.SetItemText(res::IDC_TRACE_SPURS, spurs);
            model.SetItemText(res::IDC_TRACE_JOIN, join);
            model.SetItemText(res::IDC_TRACE_GAPS, gaps);
            return model.OnOK() ? 1 : 2;
        });
        ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_TRACING_OPTIONS));
    }
    size_t OneTouchLines() {
        // An EXPECT is used because gtest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(m_router.Execute(res::ID_VECTOR_ONE_TOUCH));
        return doc->m_polylines.size();
    }
    struct {
        bool clean;
        double spurs, join, gaps;
        int16_t method;
    } m_saved{};
    struct Shown {
        bool clean = false;
        std::string spurs, join, gaps;
    } m_shown;
    app::CRastoDoc* doc = nullptr;
};

TEST_F(TracingNetwork, TheDialogsSettingsJoinTheCrossingIntoTwoLines) {
    SetOptions(false, "0", "0", "0");
    EXPECT_EQ(OneTouchLines(), 8u);
    SetOptions(true, "0", "0", "0");
    EXPECT_TRUE(app::AfxGetApp()->m_bCleanJunctions);
    // Cleaning the junctions alone halves the count; the other three settings are still zero here.
    EXPECT_EQ(OneTouchLines(), 4u);
    SetOptions(true, "1.5", "30", "10");
    EXPECT_DOUBLE_EQ(app::AfxGetApp()->m_dPruneSpurs, 1.5);
    EXPECT_DOUBLE_EQ(app::AfxGetApp()->m_dJoinAngle, 30.0);
    EXPECT_DOUBLE_EQ(app::AfxGetApp()->m_dBridgeGaps, 10.0);
    ASSERT_EQ(OneTouchLines(), 2u);
    for (const auto& line : doc->m_polylines) {
        const vector::Vertex& a = line->Vertices().front();
        const vector::Vertex& b = line->Vertices().back();
        // A horizontal line has ends with nearly equal y, a vertical one with nearly equal x. The
        // strokes are about 120 long and one arm only about 60, so a length above 100 means the
        // line runs through the crossing.
        EXPECT_TRUE(std::fabs(a.x - b.x) < 1.0 || std::fabs(a.y - b.y) < 1.0) << "a straight line through the crossing";
        EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 100.0);
    }
    // Opened again, the dialog shows what was set.
    SetOptions(false, "0", "0", "0");
    EXPECT_TRUE(m_shown.clean);
    // Compared as numbers, so the way the dialog formats its text does not matter.
    EXPECT_EQ(std::stod(m_shown.spurs), 1.5);
    EXPECT_EQ(std::stod(m_shown.join), 30.0);
    EXPECT_EQ(std::stod(m_shown.gaps), 10.0);
    EXPECT_EQ(OneTouchLines(), 8u);
}

TEST_F(TracingNetwork, TheDialogRefusesValuesOutOfRange) {
    struct Case {
        int control;
        const char* value;
    };
    // The limits show in the values just beyond them: 101, 181 and 1001 are too large, negative
    // values too small, and "x" is no number. Each case gets a new dialog, so only one control is
    // bad at a time.
    for (const Case c : {Case{res::IDC_TRACE_SPURS, "-1"}, Case{res::IDC_TRACE_SPURS, "101"}, Case{res::IDC_TRACE_JOIN, "181"},
                         Case{res::IDC_TRACE_JOIN, "x"}, Case{res::IDC_TRACE_GAPS, "1001"}, Case{res::IDC_TRACE_GAPS, "-0.5"}}) {
        app::CTracingOptionsDlg dialog;
        dialog.OnInitDialog();
        dialog.SetItemText(c.control, c.value);
        EXPECT_FALSE(dialog.OnOK()) << c.control << " " << c.value;
    }
    app::CTracingOptionsDlg dialog;
    dialog.OnInitDialog();
    // The upper limits themselves are allowed. Both are exact as floats, so the fields can be
    // compared for equality.
    dialog.SetItemText(res::IDC_TRACE_JOIN, "180");
    dialog.SetItemText(res::IDC_TRACE_GAPS, "1000");
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.m_fJoinAngle, 180.0f);
    EXPECT_EQ(dialog.m_fBridgeGaps, 1000.0f);
}

}  // namespace
}  // namespace rastovec::testing
