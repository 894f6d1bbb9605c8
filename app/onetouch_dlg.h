// COneTouchDlg: the model of the "One-Touch Vectorisation Option" dialog (template 168). It
// has no values of its own: opening selects the radio buttons from the two settings, OK writes
// the selected buttons back to them, Cancel changes nothing.
#pragma once

#include "app/dialog_host.h"
#include "app/rasto_app.h"

namespace rastovec::app {

class COneTouchDlg : public DialogModel {
public:
    static constexpr int kTemplateId = 168;
    // "Extraction Method": one radio group.
    static constexpr int kIdcZhangSuen = 1038;
    static constexpr int kIdcStentiford = 1039;
    static constexpr int kIdcCanny = 1040;
    // "Source Image Display": a second group.
    static constexpr int kIdcRetainOriginal = 1049;
    static constexpr int kIdcUseProcessed = 1050;

    static constexpr const char* kCaption = "One-Touch Vectorisation Option";
    static constexpr const char* kMethodGroup = "Extraction Method";
    static constexpr const char* kThinningLabel = "Thinning (Centre Line):";
    static constexpr const char* kEdgeLabel = "Edge Detection (Boundary/Outline):";
    static constexpr const char* kDisplayGroup = "Source Image Display";

    explicit COneTouchDlg(CRastoApp& app) : m_app(app) {}
    int DialogId() const override { return kTemplateId; }

    // Selects 1038 for method 0, 1040 for method 2 and 1039 for any other value; 1049 when the
    // picture is retained, 1050 otherwise.
    void OnInitDialog() override;
    // Method <- 0, 1 or 2 by the selected button (unchanged when none is); retain <- 1 when
    // 1049 is selected, else 0. Always accepts.
    bool OnOK() override;

private:
    CRastoApp& m_app;
};

}  // namespace rastovec::app
