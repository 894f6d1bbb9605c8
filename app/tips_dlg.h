// CTipsDlg: the model of the tips window that opens beside a slow operation's progress
// window. Its one button opens the professional edition's page.
#pragma once

namespace rastovec::app {

constexpr int kIdcTipsText = 1067;
constexpr int kIdcTipsVisit = 1068;

class CTipsDlg {
public:
    // Button 1068: opens ProEditionUrl through OpenWebPage.
    void OnVisitWebSite();
};

}  // namespace rastovec::app
