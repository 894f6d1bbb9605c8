// CStraightDlg: the model of the "Polyline to Straight Line Option" dialog (template 178):
// the angle tolerance in an edit box checked against 0 ... 360, and the two radio buttons of
// the mode. Pressing OK calls OnOK; the dialog closes with IDOK only when OnOK accepts.
#pragma once

#include "app/dialog_host.h"
#include "app/rasto_app.h"

#include <string>

namespace rastovec::app {

class CStraightDlg : public DialogModel {
public:
    static constexpr int kTemplateId = 178;
    static constexpr int kIdcTolerance = 1054;      // edit: the tolerance in degrees
    static constexpr int kIdcForced = 1055;         // "Forced (Convert whatever selected)"
    static constexpr int kIdcProgramDecide = 1056;  // "Program decide (if within tolerance)"
    static constexpr float kMinTolerance = 0.0f;
    static constexpr float kMaxTolerance = 360.0f;

    // The texts of the template, for the desktop's dialog.
    static constexpr const char* kCaption = "Polyline to Straight Line Option";
    static constexpr const char* kPromptLabel =
        "Please specify the tolerance for\nconverting a polyline to straight line:";
    static constexpr const char* kUnitLabel = "degree";
    static constexpr const char* kForcedLabel = "Forced (Convert whatever selected)";
    static constexpr const char* kProgramDecideLabel = "Program decide (if within tolerance)";

    // The mode is read when the dialog opens and stored when OK is pressed.
    explicit CStraightDlg(CRastoApp& app) : m_app(app) {}
    int DialogId() const override { return kTemplateId; }

    // Opening: checks 1055 when the mode is 1 (forced), otherwise 1056, and shows
    // m_fTolerance in the edit box.
    void OnInitDialog();
    // OK pressed: stores the mode of the checked radio button at once, then reads the edit
    // box into m_fTolerance and checks its range. On a refusal the validation message is
    // shown and false keeps the dialog open (the mode stays stored).
    bool OnOK();

    float m_fTolerance = 0.0f;
    int m_nCheckedRadio = 0;         // kIdcForced, kIdcProgramDecide, or 0 when neither
    std::string m_strToleranceText;  // what the edit box holds

private:
    CRastoApp& m_app;
};

}  // namespace rastovec::app
