// CStraightDlg: the model of the "Polyline to Straight Line Option" dialog (template 178):
// the angle tolerance in an edit box checked against 0 ... 360, and the two radio buttons of
// the mode.
#pragma once

#include "app/dialog_host.h"
#include "app/rasto_app.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

namespace rastovec::app {

class CStraightDlg : public DialogModel {
public:
    static constexpr int kTemplateId = res::IDD_STRAIGHT;
    static constexpr int kIdcTolerance = res::IDC_STRAIGHT_TOLERANCE;      // edit: the tolerance in degrees
    static constexpr int kIdcForced = res::IDC_STRAIGHT_FORCED;         // "Forced (Convert whatever selected)"
    static constexpr int kIdcProgramDecide = res::IDC_STRAIGHT_PROGRAM_DECIDE;  // "Program decide (if within tolerance)"
    static constexpr float kMinTolerance = 0.0f;
    static constexpr float kMaxTolerance = 360.0f;

    // The texts of the template, for the desktop's dialog.

    // The mode is read when the dialog opens and stored when OK is pressed; the caller sets
    // m_fTolerance before DoModal and reads it after IDOK.
    explicit CStraightDlg(CRastoApp& app) : m_app(app) {}
    int DialogId() const override { return kTemplateId; }

    // Opening: checks 1055 when the mode is 1 (forced), otherwise 1056, and shows
    // m_fTolerance in the edit box.
    void OnInitDialog() override;
    // Edit 1054 with m_fTolerance, a float from 0 to 360.
    void DoDataExchange(DataExchange& dx) override;
    // OK pressed: stores the mode of the checked radio button at once (none checked: the mode
    // stays), then the exchange. On a refusal the validation message is shown and false keeps
    // the dialog open (the mode stays stored).
    bool OnOK() override;

    float m_fTolerance = 0.0f;

private:
    CRastoApp& m_app;
};

}  // namespace rastovec::app
