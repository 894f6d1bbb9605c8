// Layers in the desktop: Tracing Options puts the lines one-touch traces into layers by the
// colour of their ink and by their stroke width; Vector Information counts the lines of each
// layer; Save Vector As writes the layers; Undo and Redo keep them; Vectorise after a Thin of
// its own measures on the picture the thinning's undo step holds; the dialog refuses width
// classes it cannot read and keeps them as given.
#include "app/clean_dlgs.h"
#include "app/history.h"
#include "app/vector_file_commands.h"
#include "res/string_ids.h"
#include "tests/app/shell_fixture.h"
#include "vector/line_layer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace rastovec::testing {
namespace {

class LineLayers : public ShellFixture {
protected:
    void SetUp() override {
        app::CRastoApp& app = *app::AfxGetApp();
        m_saved = {app.m_nColourLayers, app.m_widthLayers, app.m_nOneTouchMethod};
        // Bars on white: red 6 pixels high, blue 8, another red 10, black 3.
        app::CRastoDoc source;
        ASSERT_TRUE(source.m_dibImage.Create(160, 120, 24));
        struct Bar {
            int top, height;
            uint8_t r, g, b;
        };
        const Bar bars[] = {{10, 6, 255, 0, 0}, {35, 8, 0, 0, 255}, {60, 10, 255, 0, 0}, {90, 3, 0, 0, 0}};
        for (int y = 1; y <= 120; ++y)
            for (int x = 1; x <= 160; ++x) {
                uint8_t r = 255, g = 255, b = 255;
                for (const Bar& bar : bars)
                    if (x >= 10 && x <= 150 && y >= bar.top && y < bar.top + bar.height) r = bar.r, g = bar.g, b = bar.b;
                source.m_dibImage.SetPixel(x, y, r, g, b);
            }
        const std::string path = (m_dir / "bars.bmp").string();
        ASSERT_TRUE(source.OnSaveDocument(path));
        doc = Open(path);
        ASSERT_NE(doc, nullptr);
        app.m_nOneTouchMethod = 1;  // Stentiford
    }
    void TearDown() override {
        app::CRastoApp& app = *app::AfxGetApp();
        app.m_nColourLayers = m_saved.colours;
        app.m_widthLayers = m_saved.widths;
        app.m_nOneTouchMethod = m_saved.method;
    }
    void SetOptions(bool byColour, const char* classes, const char* widths) {
        m_dialogs.Queue([=](app::DialogModel& model) {
            model.CheckDlgButton(res::IDC_TRACE_COLOUR_LAYERS, byColour ? 1 : 0);
            model.SetItemText(res::IDC_TRACE_COLOUR_CLASSES, classes);
            model.SetItemText(res::IDC_TRACE_WIDTH_CLASSES, widths);
            return model.OnOK() ? 1 : 2;
        });
        ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_TRACING_OPTIONS));
    }
    // Each line's layer name, top to bottom ("" for none).
    std::vector<std::string> Layers() const {
        std::vector<std::pair<double, std::string>> rows;
        for (const auto& line : doc->m_polylines)
            rows.emplace_back(line->m_dMinY, line->m_pLayer ? line->m_pLayer->name : "");
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> names;
        for (const auto& row : rows) names.push_back(row.second);
        return names;
    }
    std::string Information() {
        const size_t before = Boxes().size();
        EXPECT_TRUE(m_router.Execute(res::ID_VECTOR_INFORMATION));
        return Boxes().size() > before ? Boxes().back() : "";
    }
    struct {
        int32_t colours;
        std::vector<double> widths;
        int16_t method;
    } m_saved{};
    app::CRastoDoc* doc = nullptr;
};

TEST_F(LineLayers, OneTouchPutsTheLinesIntoLayersThatInformationCountsAndUndoKeeps) {
    SetOptions(true, "16", "5, 9");
    EXPECT_EQ(app::AfxGetApp()->m_nColourLayers, 16);
    EXPECT_EQ(app::AfxGetApp()->m_widthLayers, (std::vector<double>{5.0, 9.0}));
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_ONE_TOUCH));
    const std::vector<std::string> expected = {"COLOUR_FF0000_WIDTH_5-9", "COLOUR_0000FF_WIDTH_5-9",
                                               "COLOUR_FF0000_WIDTH_9+", "COLOUR_000000_WIDTH_0-5"};
    ASSERT_EQ(Layers(), expected);
    // The layers in their order: the colour classes heaviest first (two red lines, then the
    // thin black one, whose centre line runs closer to the bar's ends than the blue one's).
    EXPECT_EQ(Information(), "Total number vector polylines is 4\n"
                             "Layer COLOUR_FF0000_WIDTH_5-9: 1\nLayer COLOUR_FF0000_WIDTH_9+: 1\n"
                             "Layer COLOUR_000000_WIDTH_0-5: 1\nLayer COLOUR_0000FF_WIDTH_5-9: 1");
    // Save Vector As writes them: the DXF lists five layers ("0" and the four).
    const std::string path = (m_dir / "bars.dxf").string();
    ASSERT_EQ(app::WriteVectorFile(*doc, path), 1);
    std::stringstream dxf;
    dxf << std::ifstream(path).rdbuf();
    EXPECT_NE(dxf.str().find("\r\nLAYER\r\n70\r\n5\r\n"), std::string::npos);
    EXPECT_NE(dxf.str().find("POLYLINE\r\n8\r\nCOLOUR_0000FF_WIDTH_5-9\r\n"), std::string::npos);
    // The step of one-touch holds the lines with their layers both ways.
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_TRUE(doc->m_polylines.empty());
    EXPECT_EQ(Information(), "Total number vector polylines is 0");
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_REDO));
    EXPECT_EQ(Layers(), expected);
    // Colour alone, two classes at most: the blue and the black share one.
    SetOptions(true, "2", "");
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_ONE_TOUCH));
    const std::vector<std::string> two = Layers();
    EXPECT_EQ(two[0], "COLOUR_FF0000");
    EXPECT_EQ(two[2], "COLOUR_FF0000");
    EXPECT_EQ(two[1], two[3]);
    EXPECT_NE(two[1], two[0]);
    // Off: no layers, and Information says what it always said.
    SetOptions(false, "16", "");
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_ONE_TOUCH));
    EXPECT_EQ(Layers(), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(Information(), "Total number vector polylines is 4");
}

// Vectorise after a Thin of its own reads the picture before the thinning from the thinning's
// undo step: the lines get their widths and layers as one-touch's do.
TEST_F(LineLayers, VectoriseAfterASeparateThinMeasuresOnThePictureBeforeIt) {
    SetOptions(true, "16", "5,9");
    app::AfxGetApp()->m_bLineWidths = true;
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_THIN_STENTIFORD));
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_VECTORISE));
    app::AfxGetApp()->m_bLineWidths = false;
    EXPECT_EQ(Layers(), (std::vector<std::string>{"COLOUR_FF0000_WIDTH_5-9", "COLOUR_0000FF_WIDTH_5-9",
                                                  "COLOUR_FF0000_WIDTH_9+", "COLOUR_000000_WIDTH_0-5"}));
    std::vector<std::pair<double, double>> widths;
    for (const auto& line : doc->m_polylines) widths.emplace_back(line->m_dMinY, line->m_dWidth);
    std::sort(widths.begin(), widths.end());
    ASSERT_EQ(widths.size(), 4u);
    const double heights[] = {6, 8, 10, 3};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(widths[i].second, heights[i], 1.0) << i;

    // Which picture the history gives: the newest thinning's, past steps that changed only the
    // polylines or pruned; none past any other change of the picture.
    struct Case {
        std::vector<std::pair<unsigned, app::StepParts>> steps;
        bool found;
    };
    using P = app::StepParts;
    const std::vector<Case> cases = {
        {{{res::ID_IMAGE_THIN_STENTIFORD, P::Picture}}, true},
        {{{res::ID_IMAGE_THIN_ZHANG_SUEN, P::Picture}, {res::ID_VECTOR_VECTORISE, P::Vectors}}, true},
        {{{res::ID_IMAGE_THIN_CUSTOM, P::Picture}, {res::ID_IMAGE_PRUNE, P::Picture}}, true},
        {{{res::ID_IMAGE_THIN_BEST_COMBINATION, P::Picture}, {res::ID_EDIT_PASTE, P::Vectors}}, true},
        {{{res::ID_IMAGE_THIN_STENTIFORD, P::Picture}, {res::ID_IMAGE_NEGATIVE, P::Picture}}, false},
        {{{res::ID_IMAGE_THIN_STENTIFORD, P::Picture}, {res::ID_VECTOR_ONE_TOUCH, P::Both}}, false},
        {{{res::ID_IMAGE_REMOVE_NOISE, P::Picture}}, false},
        {{}, false},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        app::CHistory history;
        const core::DibImage* first = nullptr;
        for (const auto& [id, parts] : cases[c].steps) {
            ASSERT_TRUE(history.Begin(*doc, id, parts));
            history.Commit(*doc, parts);
            if (!first) first = history.PictureBeforeThinning();
        }
        const core::DibImage* found = history.PictureBeforeThinning();
        EXPECT_EQ(found != nullptr, cases[c].found) << "case " << c;
        if (found) {
            EXPECT_EQ(found, first) << "case " << c;
            EXPECT_EQ(found->GetDimensions(), doc->m_dibImage.GetDimensions());
        }
    }
}

// The threshold dialog's range, once set, is a colour class of its own: here the reds.
TEST_F(LineLayers, TheViewsThresholdRangeIsAColourClassOfItsOwn) {
    SetOptions(true, "16", "");
    app::CRastoView& view = *ActiveFrame()->GetActiveView();
    view.m_dwLowerBound = 0x000080;  // packed red lowest: red 128, green and blue 0
    view.m_dwUpperBound = 0x4040FF;  // red 255, green and blue 64
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_ONE_TOUCH));
    EXPECT_EQ(Layers(), (std::vector<std::string>{"COLOUR_800000-FF4040", "COLOUR_0000FF", "COLOUR_800000-FF4040",
                                                  "COLOUR_000000"}));
    // Back to black to white: no range, the reds are clustered as any colour.
    view.m_dwLowerBound = 0;
    view.m_dwUpperBound = 0xFFFFFF;
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_ONE_TOUCH));
    EXPECT_EQ(Layers()[0], "COLOUR_FF0000");
}

TEST_F(LineLayers, TheDialogRefusesWhatItCannotReadAndShowsWhatItHas) {
    struct Case {
        const char* classes;
        const char* widths;
        bool accepted;
    };
    const Case cases[] = {
        {"16", "", true},  {"1", "2", true},     {"8", " 1.5 , 3 ", true}, {"0", "", false}, {"17", "", false},
        {"4", "3,2", false}, {"4", "0", false},  {"4", "2,,3", false},     {"4", "x", false}, {"4", "2000", false},
    };
    for (const Case& c : cases) {
        app::CTracingOptionsDlg dialog;
        dialog.OnInitDialog();
        dialog.SetItemText(res::IDC_TRACE_COLOUR_CLASSES, c.classes);
        dialog.SetItemText(res::IDC_TRACE_WIDTH_CLASSES, c.widths);
        const size_t boxes = Boxes().size();
        EXPECT_EQ(dialog.OnOK(), c.accepted) << c.classes << " / " << c.widths;
        EXPECT_EQ(Boxes().size(), boxes + (c.accepted ? 0 : 1)) << c.classes << " / " << c.widths;
    }
    // The settings come back into the dialog as they were set.
    SetOptions(true, "5", "1.5,3");
    app::CTracingOptionsDlg shown;
    m_dialogs.Queue([&shown](app::DialogModel& model) {
        shown.m_nColourClasses = std::stoi(model.GetItemText(res::IDC_TRACE_COLOUR_CLASSES));
        shown.m_bColourLayers = model.IsDlgButtonChecked(res::IDC_TRACE_COLOUR_LAYERS) != 0;
        shown.SetItemText(res::IDC_TRACE_WIDTH_CLASSES, model.GetItemText(res::IDC_TRACE_WIDTH_CLASSES));
        return 2;
    });
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_TRACING_OPTIONS));
    EXPECT_TRUE(shown.m_bColourLayers);
    EXPECT_EQ(shown.m_nColourClasses, 5);
    EXPECT_EQ(shown.GetItemText(res::IDC_TRACE_WIDTH_CLASSES), "1.5,3");
}

}  // namespace
}  // namespace rastovec::testing
