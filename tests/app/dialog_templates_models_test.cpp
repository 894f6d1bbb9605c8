// Dialog templates against the dialog models of the application that run them: ids, captions,
// labels and control ids, and the address the web buttons show.
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "tests/res/template_lookup.h"

#include "app/canny_param_dlg.h"
#include "app/elevation_dlg.h"
#include "app/onetouch_dlg.h"
#include "app/rasto_app.h"
#include "app/reduction_dlg.h"
#include "app/straight_dlg.h"
#include "app/threshold_dlg.h"
#include "app/tips_dlg.h"
#include "core/platform.h"
#include "core/progress_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rastovec::res {
namespace {

// The dialog models of the application run these templates: their ids, captions, labels and
// control ids must be the templates' own.
TEST(DialogTemplates, AgreeWithTheDialogModels) {
    // One row pairs a template number and a control id, both taken from the dialog models'
    // constants, with the kind the template must give that control. Looking it up by the pair
    // checks both numbers together: if either side is renumbered alone, the lookup no longer lands
    // on the expected control.
    struct IdCase {
        unsigned dialog;
        int id;
        ControlKind kind;
    };
    using K = ControlKind;
    // The rows use the models' own constants and not the IDD_ and IDC_ names of the resource
    // header. Rewriting them with the resource names would compare the templates with themselves
    // and prove nothing about the models.
    const IdCase ids[] = {
        {core::kIddProgress, core::kIdcProgress, K::ProgressBar},
        {core::kIddProgress, core::kIdcStatusLine, K::StaticLeft},
        {core::kIddTips, app::kIdcTipsText, K::StaticCentre},
        {core::kIddTips, app::kIdcTipsVisit, K::PushButton},
        {app::kIddThreshold, app::kIdcUpperBoundButton, K::PushButton},
        {app::kIddThreshold, app::kIdcLowerBoundButton, K::PushButton},
        {app::kIddThreshold, app::kIdcUpperRed, K::Edit},
        {app::kIddThreshold, app::kIdcLowerBlue, K::Edit},
        {app::kIddCannyParams, app::kIdcCannySigma, K::Edit},
        {app::kIddCannyParams, app::kIdcCannyLow, K::Edit},
        {app::kIddCannyParams, app::kIdcCannyHigh, K::Edit},
        {app::COneTouchDlg::kTemplateId, app::COneTouchDlg::kIdcZhangSuen, K::RadioButton},
        {app::COneTouchDlg::kTemplateId, app::COneTouchDlg::kIdcStentiford, K::RadioButton},
        {app::COneTouchDlg::kTemplateId, app::COneTouchDlg::kIdcCanny, K::RadioButton},
        {app::COneTouchDlg::kTemplateId, app::COneTouchDlg::kIdcRetainOriginal, K::RadioButton},
        {app::COneTouchDlg::kTemplateId, app::COneTouchDlg::kIdcUseProcessed, K::RadioButton},
        {app::CStraightDlg::kTemplateId, app::CStraightDlg::kIdcTolerance, K::Edit},
        {app::CStraightDlg::kTemplateId, app::CStraightDlg::kIdcForced, K::RadioButton},
        {app::CStraightDlg::kTemplateId, app::CStraightDlg::kIdcProgramDecide, K::RadioButton},
        {app::CReductionDlg::kTemplateId, app::CReductionDlg::kIdcReduce, K::CheckBox},
        {app::CReductionDlg::kTemplateId, app::CReductionDlg::kIdcTolerance, K::Edit},
        {app::CReductionDlg::kTemplateId, app::CReductionDlg::kIdcRemaining, K::Edit},
        {app::CReductionDlg::kTemplateId, app::CReductionDlg::kIdcSaved, K::Edit},
        {app::CReductionDlg::kTemplateId, app::CReductionDlg::kIdcSmooth, K::CheckBox},
        {app::CElevationDlg::kTemplateId, app::CElevationDlg::kIdcElevation, K::Edit},
        {app::CElevationDlg::kTemplateId, app::CElevationDlg::kIdcStep, K::Edit},
        {app::CElevationDlg::kTemplateId, app::CElevationDlg::kIdcNote, K::StaticLeft},
    };
    // The constants' names are lost once they are in the table, so the failure message prints both
    // numbers to identify the row. EXPECT rather than ASSERT lets the remaining rows run after a
    // mismatch.
    for (const IdCase& c : ids) {
        EXPECT_EQ(Control(c.dialog, c.id).kind, c.kind)
            << "control " << c.id << " of template " << c.dialog;
    }

    // The pointers refer to string literals, which live for the whole program, so the rows own no
    // text.
    struct TextCase {
        unsigned dialog;
        const char* caption;
        std::vector<const char*> texts;
    };
    // The wording is spelled out here on purpose, so a change of caption or label in a template
    // has to be repeated in this table. Line breaks count as part of a text, as in the tolerance
    // prompt of the straight line dialog.
    const TextCase texts[] = {
        {app::kIddThreshold, "Threshold Value",
         {"Upper Bound:", "Lower Bound:",
          "Keep Pixels Within This Range", "v"}},
        {app::kIddCannyParams, "Canny Edge Detection Parameters",
         {"Hysteresis Threshold of Edge Pixels:", "Low:",
          "High:", "Gaussian Standard Deviation:"}},
        {app::COneTouchDlg::kTemplateId, "One-Touch Vectorisation Option",
         {"Extraction Method", "Thinning (Centre Line):",
          "Edge Detection (Boundary/Outline):", "Source Image Display"}},
        {app::CStraightDlg::kTemplateId, "Polyline to Straight Line Option",
         {"Please specify the tolerance for\nconverting a polyline to straight line:", "degree",
          "Forced (Convert whatever selected)", "Program decide (if within tolerance)"}},
        {app::CReductionDlg::kTemplateId, "Vectorize: Polyline Reduction",
         {"'Corvane' Polyline Reduction", "Smooth Polyline during Vectorization",
          "Reduce Polylines during Vectorization", "Tolerance - Maximum Pixel Displacement (in tenths of pixel widths)",
          "Statistics of last Vectorization", "Total lines remaining :",
          "Total lines saved by Polyline Reduction :"}},
    };
    // Labels are searched by text and not by id, so their order in a row does not matter, and a
    // null result means that no control of that template carries the text.
    for (const TextCase& c : texts) {
        const DialogTemplate& dialog = Template(c.dialog);
        // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(dialog.caption, c.caption);
        for (const char* text : c.texts) {
            EXPECT_NE(ControlWithText(dialog, text), nullptr)
                << "\"" << text << "\" missing from template " << c.dialog;
        }
    }
}

// The web buttons show the address they open.
TEST(DialogTemplates, WebButtonsShowTheAddressTheyOpen) {
    // A fresh settings object gives the default address. The shared one from AfxGetApp() could
    // carry changes made by another test in the same process.
    const app::CRastoApp settings;
    // The converted string is kept in a local because address.c_str() below points into it.
    const std::string address = core::ToUtf8(settings.ProEditionUrl);
    // The tips button shows the bare address, so the whole text must match.
    EXPECT_STREQ(Control(IDD_TIPS, IDC_TIPS_VISIT).text, address.c_str());
    // Here the address may sit inside a longer text, so it is searched for; the copy into
    // std::string provides find, and the full text is printed on failure.
    const std::string product = Control(IDD_PRODUCT_INFO, IDC_VISIT_PRO_EDITION).text;
    EXPECT_NE(product.find(address), std::string::npos) << product;
}

} // namespace
} // namespace rastovec::res
