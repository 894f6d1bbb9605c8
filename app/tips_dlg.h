// CTipsDlg: the model of the tips window (template 180) that opens beside a slow operation's
// progress window. Its one button opens the professional edition's page.
#pragma once

#include "app/dialog_host.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

namespace rastovec::app {

constexpr int kIddTips = res::IDD_TIPS;
constexpr int kIdcTipsText = res::IDC_TIPS_TEXT;
constexpr int kIdcTipsVisit = res::IDC_TIPS_VISIT;

class CTipsDlg : public DialogModel {
public:
    int DialogId() const override { return kIddTips; }
    // Button 1068: opens ProEditionUrl through OpenWebPage.
    void OnVisitWebSite();
    void OnClicked(int controlId) override {
        if (controlId == kIdcTipsVisit) OnVisitWebSite();
    }
};

}  // namespace rastovec::app
