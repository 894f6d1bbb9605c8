// The Georeference dialog in the running desktop, filled in through its real controls: the
// control points typed and added, Fit filling the transform, the residuals and the RMS, a CRS
// that is not known refused with the dialog left open, OK setting the document's
// georeferencing; then Save World File As writing its six lines.
#include "app/georef_dlg.h"
#include "core/georef.h"
#include "res/string_ids.h"
#include "tests/desktop/dialog_fixture.h"

#include <QAbstractButton>
#include <QListWidget>

#include <string>
#include <vector>

namespace rastovec::testing {
namespace {

using GeorefDialog = DialogShell;

TEST_F(GeorefDialog, ControlPointsFitAndOkGeoreferencesThenSaveWorldFileAsWritesIt) {
    app::CRastoView& view = OpenPicture(WritePicture("sheet.bmp"));
    app::CRastoDoc& doc = view.GetDocument();
    ASSERT_FALSE(doc.m_georef);
    EXPECT_FALSE(Window().Execute(res::ID_FILE_SAVE_WORLD_FILE)) << "greyed while the picture is in pixels";
    // X = 0.5 x + 431000, Y = -0.5 y + 5012000 through three corners of the picture.
    struct Point {
        const char *x, *y, *X, *Y;
    };
    const Point points[] = {{"0", "0", "431000", "5012000"},
                            {"19", "0", "431009.5", "5012000"},
                            {"0", "11", "431000", "5011994.5"}};
    bool openedInPixels = false, refusedStayedOpen = false;
    int listed = 0;
    std::string rms, scaleY, firstEntry;
    WhenDialogOpens([&](QDialog& dialog) {
        if (auto* none = Control<QAbstractButton>(dialog, res::IDC_GEOREF_NONE)) openedInPixels = none->isChecked();
        for (const Point& p : points) {
            TypeInto(dialog, res::IDC_GEOREF_PIXEL_X, p.x);
            TypeInto(dialog, res::IDC_GEOREF_PIXEL_Y, p.y);
            TypeInto(dialog, res::IDC_GEOREF_MAP_X, p.X);
            TypeInto(dialog, res::IDC_GEOREF_MAP_Y, p.Y);
            ClickButton(dialog, res::IDC_GEOREF_ADD);
        }
        ClickButton(dialog, res::IDC_GEOREF_FIT);
        if (auto* list = Control<QListWidget>(dialog, res::IDC_GEOREF_POINTS)) {
            listed = list->count();
            if (list->count() > 0) firstEntry = list->item(0)->text().toStdString();
        }
        if (auto* edit = Control<QLineEdit>(dialog, res::IDC_GEOREF_RMS)) rms = edit->text().toStdString();
        if (auto* edit = Control<QLineEdit>(dialog, res::IDC_GEOREF_SCALE_Y)) scaleY = edit->text().toStdString();
        TypeInto(dialog, res::IDC_GEOREF_CRS, "EPSG:999999");
        ClickButton(dialog, app::IDOK);
        QApplication::processEvents();
        refusedStayedOpen = dialog.isVisible();
        TypeInto(dialog, res::IDC_GEOREF_CRS, "EPSG:32633");
        ClickButton(dialog, app::IDOK);
    });
    ASSERT_TRUE(Window().Execute(res::ID_VECTOR_GEOREFERENCE));
    EXPECT_TRUE(openedInPixels);
    EXPECT_EQ(listed, 3);
    // Residuals to a tenth of a pixel (0.05 units): two decimals.
    EXPECT_EQ(firstEntry, "0, 0 = 431000, 5012000   (0.00)");
    EXPECT_EQ(rms, "RMS: 0.00");
    EXPECT_EQ(scaleY, "-0.5");
    EXPECT_TRUE(refusedStayedOpen);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Unknown coordinate reference system: EPSG:999999\nGive EPSG:code or WKT."}));
    ASSERT_TRUE(doc.m_georef);
    EXPECT_EQ(doc.m_georef->crs, "EPSG:32633");
    const core::GeoTransform& t = doc.m_georef->transform;
    EXPECT_NEAR(t.a, 0.5, 1e-12);
    EXPECT_NEAR(t.e, -0.5, 1e-12);
    EXPECT_NEAR(t.c, 431000.0, 1e-7);
    EXPECT_NEAR(t.f, 5012000.0, 1e-7);

    // Save World File As, the file dialog answered with a name.
    const std::string target = (m_dir / "sheet.bpw").string();
    std::string proposed;
    const app::ChooseVectorFile saved = App().m_chooseVectorFile;
    App().m_chooseVectorFile = [&](const app::VectorFileDialog& request) {
        proposed = request.proposedPath;
        return std::optional<std::string>(target);
    };
    EXPECT_TRUE(Window().Execute(res::ID_FILE_SAVE_WORLD_FILE));
    App().m_chooseVectorFile = saved;
    EXPECT_EQ(proposed, target);
    EXPECT_EQ(ReadFileText(target), core::FormatWorldFile(t));
    const core::WorldFileRead back = core::ParseWorldFile(ReadFileText(target));
    ASSERT_EQ(back.status, core::WorldFileStatus::Read);
    EXPECT_EQ(back.transform, t);
}

}  // namespace
}  // namespace rastovec::testing
