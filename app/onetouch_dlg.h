// COneTouchDlg: the model of the "One-Touch Vectorisation Option" dialog (template 168). It
// has no values of its own: opening selects the radio buttons and the check box from the three
// settings, OK writes them back, Cancel changes nothing.
#pragma once

#include "app/dialog_host.h"
#include "app/rasto_app.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

namespace rastovec::app {

class COneTouchDlg : public DialogModel {
public:
    static constexpr int kTemplateId = res::IDD_ONE_TOUCH;
    // "Extraction Method": one radio group.
    static constexpr int kIdcZhangSuen = res::IDC_ONE_TOUCH_ZHANG_SUEN;
    static constexpr int kIdcStentiford = res::IDC_ONE_TOUCH_STENTIFORD;
    static constexpr int kIdcCanny = res::IDC_ONE_TOUCH_CANNY;
    // "Source Image Display": a second group.
    static constexpr int kIdcRetainOriginal = res::IDC_RETAIN_ORIGINAL;
    static constexpr int kIdcUseProcessed = res::IDC_USE_PROCESSED;
    // Thinning of Canny's edge map before it is traced: a check box of its own.
    static constexpr int kIdcThinEdges = res::IDC_ONE_TOUCH_THIN_EDGES;


    explicit COneTouchDlg(CRastoApp& app) : m_app(app) {}
    int DialogId() const override { return kTemplateId; }

    // Selects 1038 for method 0, 1040 for method 2 and 1039 for any other value; 1049 when the
    // picture is retained, 1050 otherwise; 1051 checked when Canny's edges are thinned.
    void OnInitDialog() override;
    // Method <- 0, 1 or 2 by the selected button (unchanged when none is); retain <- 1 when
    // 1049 is selected, else 0; thin edges <- 1 when 1051 is checked, else 0. Always accepts.
    bool OnOK() override;

private:
    CRastoApp& m_app;
};

}  // namespace rastovec::app
