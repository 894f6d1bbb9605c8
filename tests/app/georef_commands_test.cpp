// The document's georeferencing: read from a world file when the picture opens (a malformed
// one gives one warning and pixels), the status bar's map coordinates, Save World File As,
// Save Vector As in map coordinates or pixels, and the Georeference dialog: scale and offset,
// control points fitted with residuals and RMS, the refusals of bad input, and the pick of a
// point's pixel side from a click on the view.
#include "app/georef_dlg.h"
#include "app/line_info.h"
#include "app/vector_file_commands.h"
#include "res/string_ids.h"
#include "tests/app/shell_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace rastovec::testing {
namespace {

using app::CGeorefDlg;
using app::DialogModel;

// Half a unit a pixel, north up, the top-left pixel's centre at (1000, 2000).
const core::GeoTransform kMap{0.5, 0.0, 1000.0, 0.0, -0.5, 2000.0};
// The six numbers of kMap in the order a world file keeps them: a, d, b, e, then c and f, where
// kMap lists a to f in turn. The save test compares a written file with this text character for
// character, so number format and last newline count.
constexpr char kMapWorldFile[] = "0.5\n0\n0\n-0.5\n1000\n2000\n";

// Adds to the shell fixture what these tests share: a picture with its world file, a scripted run
// of the dialog and the text of a status bar pane.
class GeorefCommands : public ShellFixture {
protected:
    // The world file has to be on disk before Open, because the georeferencing is read while the
    // picture opens.
    app::CRastoDoc* OpenGeoreferenced() {
        const std::string picture = WritePicture("map.bmp");
        WriteFileText(m_dir / "map.bpw", kMapWorldFile);
        return Open(picture);
    }
    // The dialog model of the next Georeference run, filled and ended by script.
    void Script(std::function<int(CGeorefDlg&)> script) {
        // The cast is to a reference, so a dialog of another kind throws std::bad_cast instead of
        // being driven by the wrong script. The script runs only when the dialog opens, so locals
        // it captures by reference must live until then.
        m_dialogs.Queue([script](DialogModel& model) { return script(dynamic_cast<CGeorefDlg&>(model)); });
    }
    std::string Status(core::StatusPane pane) const { return m_platform.StatusText(pane); }
};

TEST_F(GeorefCommands, AWorldFileBesideThePictureGeoreferencesItAMalformedOneWarnsOnce) {
    app::CRastoDoc* doc = OpenGeoreferenced();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->m_georef);
    EXPECT_EQ(doc->m_georef->transform, kMap);
    EXPECT_TRUE(Boxes().empty());

    const std::string other = WritePicture("sheet.bmp");
    WriteFileText(m_dir / "sheet.wld", "0.5\n0\n0\n-0.5\nwest\n2000\n");
    app::CRastoDoc* bad = Open(other);
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->m_georef);
    // The whole list of boxes is compared, so this also shows that the malformed file was reported
    // once.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"The world file " + (m_dir / "sheet.wld").string() +
                                                 " cannot be used: a value in it is not a number.\n"
                                                 "The image stays in pixel coordinates."}));
}

TEST_F(GeorefCommands, TheCoordinatePaneShowsMapCoordinatesWhenGeoreferenced) {
    Open(WritePicture("plain.bmp"));
    const app::CRastoView::ViewPoint at{0, 0};
    const app::CRastoView::ViewPoint pixel = ActiveView().ImagePointAt(at);
    ActiveView().OnMouseMove(at, 0);
    EXPECT_EQ(Status(core::StatusPane::Coordinates),
              "X " + std::to_string(pixel.x) + ", Y " + std::to_string(pixel.y));
    // The pixel found in the plain picture's view is used again for this one, so the expected text
    // relies on both views showing the same pixel under the point.
    OpenGeoreferenced();
    ActiveView().OnMouseMove(at, 0);
    // Two decimals: a tenth of a pixel is 0.05 units.
    char expected[64];
    // Pixel (4, 6), for example, would read X 1002.00, Y 1997.00: map Y falls as the row number
    // grows.
    std::snprintf(expected, sizeof expected, "X %.2f, Y %.2f", 1000.0 + 0.5 * pixel.x, 2000.0 - 0.5 * pixel.y);
    EXPECT_EQ(Status(core::StatusPane::Coordinates), expected);
}

TEST_F(GeorefCommands, SaveWorldFileAsWritesTheTransformUnderTheProposedName) {
    Open(WritePicture("plain.bmp"));
    EXPECT_FALSE(m_router.Execute(res::ID_FILE_SAVE_WORLD_FILE)) << "disabled without georeferencing";
    OpenGeoreferenced();
    std::vector<app::VectorFileDialog> asked;
    const std::string target = (m_dir / "out.wld").string();
    // The documents reach the file dialog through the one application object.
    app::ChooseVectorFile& choose = app::AfxGetApp()->m_chooseVectorFile;
    // This has to be a copy: choose refers to the application's own handler, which the next
    // statement overwrites.
    const app::ChooseVectorFile saved = choose;
    choose = [&](const app::VectorFileDialog& request) {
        asked.push_back(request);
        return std::optional<std::string>(target);
    };
    ASSERT_TRUE(m_router.Execute(res::ID_FILE_SAVE_WORLD_FILE));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].bOpen);
    // The proposal is the picture's own world file name. The handler answers with another path, so
    // what is read back below can only come from this save.
    EXPECT_EQ(asked[0].proposedPath, (m_dir / "map.bpw").string());
    EXPECT_EQ(ReadFileText(target), kMapWorldFile);
    EXPECT_EQ(Status(core::StatusPane::Message), "Ready");
    EXPECT_TRUE(Boxes().empty());
    // A folder that does not exist: the message, nothing written.
    choose = [&](const app::VectorFileDialog&) {
        return std::optional<std::string>((m_dir / "no" / "x.wld").string());
    };
    // The result is not looked at here; the message box and the status text carry the failure.
    m_router.Execute(res::ID_FILE_SAVE_WORLD_FILE);
    choose = saved;
    ASSERT_EQ(Boxes().size(), 1u);
    // rfind with position 0 matches only at the start, so the rest of the message may vary.
    EXPECT_EQ(Boxes()[0].rfind("Unable to open file for saving:", 0), 0u) << Boxes()[0];
    EXPECT_EQ(Status(core::StatusPane::Message), "Error Saving World File");
}

TEST_F(GeorefCommands, TheLineInformationGivesTheLengthOnTheMap) {
    app::CRastoDoc* doc = OpenGeoreferenced();
    doc->AddPolyline(vector::PointBuffer{{10.0, 30.0, 30.0}, {20.0, 40.0, 60.0}}.View());
    const vector::CPolyline& line = *doc->m_polylines.back();
    // (10, 20), (30, 40), (30, 60): legs of sqrt(800) and 20 pixels, half a unit a pixel.
    EXPECT_TRUE(app::DocumentIsGeoreferenced(*doc));
    // The pixel length is about 48.28, so the map length is about 24.14. With equal scales on both
    // axes one factor serves for the whole line.
    EXPECT_NEAR(app::LineLengthInMapUnits(*doc, line, line.m_dLength), 0.5 * (std::sqrt(800.0) + 20.0), 1e-9);
    // The axes scaled apart: legs (40, -10) and (0, -10) on the map.
    doc->m_georef->transform = {2.0, 0.0, 0.0, 0.0, -0.5, 0.0};
    // The first leg grows from 28.28 to 41.23 and the second shrinks from 20 to 10, so no one
    // factor fits both. The length has to be summed leg by leg from the transformed vertices,
    // about 51.23 in all.
    EXPECT_NEAR(app::LineLengthInMapUnits(*doc, line, line.m_dLength), std::hypot(40.0, 10.0) + 10.0, 1e-9);
}

TEST_F(GeorefCommands, SaveVectorAsAsksForMapCoordinatesAndWritesWhatWasAnswered) {
    app::CRastoDoc* doc = OpenGeoreferenced();
    doc->AddPolyline(vector::PointBuffer{{10.0, 30.0}, {20.0, 40.0}}.View());
    struct Case {
        core::MessageBoxAnswer answer;
        const char* firstVertex;  // the ARC file's first vertex line
    };
    // Both texts are the point (30, 40): on the map 1000 + 0.5 * 30 = 1015 and 2000 - 0.5 * 40 =
    // 1980, or the pixel values as they stand.
    const Case cases[] = {{core::MessageBoxAnswer::Yes, "1015.00,1980.00"}, {core::MessageBoxAnswer::No, "30.00,40.00"}};
    for (const Case& c : cases) {
        const std::string target = (m_dir / "lines.arc").string();
        // The answer is queued first because the question comes up during the save.
        m_platform.QueueAnswer(c.answer);
        app::OnFileSaveVectorAs(*doc, [&](const app::VectorFileDialog&) { return std::optional<std::string>(target); });
        const std::string text = ReadFileText(target);
        // The line breaks on both sides make the match a whole line, so a longer number that
        // merely contains these digits does not pass.
        EXPECT_NE(text.find(std::string("\r\n") + c.firstVertex + "\r\n"), std::string::npos) << text;
    }
    EXPECT_EQ(Boxes(), (std::vector<std::string>(2, "The image is georeferenced.\nWrite map coordinates? "
                                                    "(No writes pixel coordinates.)")));
}

TEST_F(GeorefCommands, ScaleOffsetRotationAndCrsSetTheDocumentsGeoreferencing) {
    app::CRastoDoc* doc = Open(WritePicture("plain.bmp"));
    Script([](CGeorefDlg& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(res::IDC_GEOREF_NONE), 1);
        EXPECT_EQ(d.GetItemText(res::IDC_GEOREF_SCALE_Y), "-1");
        // The box starts checked on a plain picture, and OK with it checked means no
        // georeferencing, so it is cleared before the values are filled in.
        d.CheckDlgButton(res::IDC_GEOREF_NONE, 0);
        d.SetItemText(res::IDC_GEOREF_SCALE_X, "0.5");
        d.SetItemText(res::IDC_GEOREF_SCALE_Y, "-0.5");
        d.SetItemText(res::IDC_GEOREF_OFFSET_X, "1000");
        d.SetItemText(res::IDC_GEOREF_OFFSET_Y, "2000");
        d.SetItemText(res::IDC_GEOREF_ROTATION, "0");
        // The spaces around the code are deliberate: the document must end up with the trimmed
        // text.
        d.SetItemText(res::IDC_GEOREF_CRS, " EPSG:32633 ");
        return app::IDOK;
    });
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_GEOREFERENCE));
    ASSERT_TRUE(doc->m_georef);
    // Compared exactly, without a tolerance: with rotation 0 the cross terms must be 0 and the
    // scales and offsets just what was typed.
    EXPECT_EQ(doc->m_georef->transform, kMap);
    EXPECT_EQ(doc->m_georef->crs, "EPSG:32633");
    EXPECT_EQ(Status(core::StatusPane::Message), "Georeferenced");
    // Opened again it shows what is set; "No georeferencing" takes it away.
    Script([](CGeorefDlg& d) {
        EXPECT_EQ(d.GetItemText(res::IDC_GEOREF_OFFSET_Y), "2000");
        EXPECT_EQ(d.GetItemText(res::IDC_GEOREF_CRS), "EPSG:32633");
        d.CheckDlgButton(res::IDC_GEOREF_NONE, 1);
        return app::IDOK;
    });
    m_router.Execute(res::ID_VECTOR_GEOREFERENCE);
    EXPECT_FALSE(doc->m_georef);
    EXPECT_EQ(Status(core::StatusPane::Message), "Georeferencing removed");
}

TEST_F(GeorefCommands, BadInputIsRefusedWithAMessageAndNothingChanges) {
    app::CRastoDoc* doc = OpenGeoreferenced();
    struct Case {
        const char* name;
        const char* scaleX;
        const char* crs;
        const char* message;
    };
    // Each row spoils one field. A scale of 0 makes the determinant 0 * -0.5 = 0; EPSG:999999 has
    // the right form but names no known system; Bessel has neither accepted form; half is not a
    // number. An empty system is accepted, so it does not disturb the other checks.
    const Case cases[] = {
        {"zero scale", "0", "",
         "The transformation cannot be inverted: a scale is zero or both axes lie on one line."},
        {"unknown crs", "0.5", "EPSG:999999", "Unknown coordinate reference system: EPSG:999999\nGive EPSG:code or WKT."},
        {"a name", "0.5", "Bessel", "Unknown coordinate reference system: Bessel\nGive EPSG:code or WKT."},
        {"not a number", "half", "", "Please enter a number."},
    };
    for (const Case& c : cases) {
        const size_t boxes = Boxes().size();
        Script([&c](CGeorefDlg& d) {
            d.SetItemText(res::IDC_GEOREF_SCALE_X, c.scaleX);
            d.SetItemText(res::IDC_GEOREF_CRS, c.crs);
            // A refused OK returns false and leaves the dialog open, so the script has to end it
            // with Cancel.
            EXPECT_FALSE(d.PressOK()) << c.name;
            return app::IDCANCEL;
        });
        m_router.Execute(res::ID_VECTOR_GEOREFERENCE);
        ASSERT_EQ(Boxes().size(), boxes + 1) << c.name;
        EXPECT_EQ(Boxes().back(), c.message) << c.name;
        ASSERT_TRUE(doc->m_georef) << c.name;
        EXPECT_EQ(doc->m_georef->transform, kMap) << c.name;
    }
}

TEST_F(GeorefCommands, ControlPointsAreFittedWithResidualsAndTheFitIsKeptExactly) {
    app::CRastoDoc* doc = Open(WritePicture("plain.bmp"));
    // A sheared transform (no scale/offset/rotation reading holds it): X = 2x + y + 100,
    // Y = -3y + 500, through four exact points.
    const std::vector<core::ControlPoint> points = {
        {0, 0, 100, 500}, {10, 0, 120, 500}, {0, 10, 110, 470}, {10, 10, 130, 470}};
    // The last point shows the formula at work: 2 * 10 + 10 + 100 = 130 and -3 * 10 + 500 = 470.
    // The axes map to (2, 0) and (1, -3), which are not at right angles, hence the shear.
    Script([&](CGeorefDlg& d) {
        // Two points on a line first: refused.
        for (size_t i = 0; i < 2; ++i) {
            d.SetItemText(res::IDC_GEOREF_PIXEL_X, std::to_string(points[i].x));
            d.SetItemText(res::IDC_GEOREF_PIXEL_Y, std::to_string(points[i].y));
            d.SetItemText(res::IDC_GEOREF_MAP_X, std::to_string(points[i].X));
            d.SetItemText(res::IDC_GEOREF_MAP_Y, std::to_string(points[i].Y));
            d.OnClicked(res::IDC_GEOREF_ADD);
        }
        d.OnClicked(res::IDC_GEOREF_FIT);
        for (size_t i = 2; i < points.size(); ++i) {
            d.SetItemText(res::IDC_GEOREF_PIXEL_X, std::to_string(points[i].x));
            d.SetItemText(res::IDC_GEOREF_PIXEL_Y, std::to_string(points[i].y));
            d.SetItemText(res::IDC_GEOREF_MAP_X, std::to_string(points[i].X));
            d.SetItemText(res::IDC_GEOREF_MAP_Y, "north");
            d.OnClicked(res::IDC_GEOREF_ADD);  // refused: not a number
            // Only map Y is typed again, so the refused Add must have left the other three fields
            // as they were.
            d.SetItemText(res::IDC_GEOREF_MAP_Y, std::to_string(points[i].Y));
            d.OnClicked(res::IDC_GEOREF_ADD);
        }
        // Four entries mean that the refused fit kept the first two points and the refused adds
        // put nothing in the list.
        EXPECT_EQ(d.ListGetCount(res::IDC_GEOREF_POINTS), 4);
        d.OnClicked(res::IDC_GEOREF_FIT);
        // To a tenth of a pixel: 2.45 units a pixel on the mean, one decimal.
        EXPECT_EQ(d.ListGetText(res::IDC_GEOREF_POINTS, 1), "10, 0 = 120, 500   (0.0)");
        // The mean scale is the square root of |2 * -3 - 1 * 0| = 6, about 2.45, so a tenth of a
        // pixel is about 0.245 units.
        EXPECT_EQ(d.GetItemText(res::IDC_GEOREF_RMS), "RMS: 0.0");
        // The script never touches this box; a successful fit clears it by itself.
        EXPECT_EQ(d.IsDlgButtonChecked(res::IDC_GEOREF_NONE), 0);
        return app::IDOK;
    });
    m_router.Execute(res::ID_VECTOR_GEOREFERENCE);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "At least three control points that do not lie on one line are needed.",
                           "Give the control point's pixel X, Y and map X, Y as numbers.",
                           "Give the control point's pixel X, Y and map X, Y as numbers."}));
    ASSERT_TRUE(doc->m_georef);
    const core::GeoTransform& t = doc->m_georef->transform;
    // The shear must survive OK, so the document has to receive the fitted transform itself and
    // not one rebuilt from the scale, offset and rotation fields. The offsets get a wider
    // tolerance as they are larger numbers.
    EXPECT_NEAR(t.a, 2.0, 1e-12);
    EXPECT_NEAR(t.b, 1.0, 1e-12);
    EXPECT_NEAR(t.c, 100.0, 1e-9);
    EXPECT_NEAR(t.d, 0.0, 1e-12);
    EXPECT_NEAR(t.e, -3.0, 1e-12);
    EXPECT_NEAR(t.f, 500.0, 1e-9);
}

TEST_F(GeorefCommands, PickTakesThePixelSideFromAClickOnTheView) {
    Open(WritePicture("plain.bmp"));
    Script([](CGeorefDlg& d) {
        d.CheckDlgButton(res::IDC_GEOREF_NONE, 0);
        d.SetItemText(res::IDC_GEOREF_CRS, "EPSG:4326");
        d.OnClicked(res::IDC_GEOREF_PICK);
        // Pick ends the dialog with a result of its own, which the script passes on so that the
        // command arms the view instead of seeing OK or Cancel.
        return d.GetEndResult();
    });
    m_router.Execute(res::ID_VECTOR_GEOREFERENCE);
    EXPECT_TRUE(ActiveView().IsGeorefPickArmed());
    EXPECT_EQ(Status(core::StatusPane::Message), "Click the image at the control point");
    const app::CRastoView::ViewPoint at{5, 7};
    const app::CRastoView::ViewPoint pixel = ActiveView().ImagePointAt(at);
    std::string seenX, seenY, seenCrs;
    // A value the box never reports, so the check below fails if the dialog does not open again.
    int seenNone = -1;
    // Queued before the click, because the click itself reopens the dialog and runs it to its end.
    Script([&](CGeorefDlg& d) {
        seenX = d.GetItemText(res::IDC_GEOREF_PIXEL_X);
        seenY = d.GetItemText(res::IDC_GEOREF_PIXEL_Y);
        seenCrs = d.GetItemText(res::IDC_GEOREF_CRS);
        seenNone = d.IsDlgButtonChecked(res::IDC_GEOREF_NONE);
        return app::IDCANCEL;
    });
    ActiveView().OnLButtonDown(at);
    EXPECT_FALSE(ActiveView().IsGeorefPickArmed());
    EXPECT_EQ(seenX, std::to_string(pixel.x));
    EXPECT_EQ(seenY, std::to_string(pixel.y));
    // The system typed before the pick and the cleared box come back with the reopened dialog,
    // although neither was applied to the document.
    EXPECT_EQ(seenCrs, "EPSG:4326");
    EXPECT_EQ(seenNone, 0);
    // Cancel after a pick drops the whole draft, so the document stays in pixel coordinates.
    EXPECT_FALSE(ActiveView().GetDocument().m_georef);
}

}  // namespace
}  // namespace rastovec::testing
