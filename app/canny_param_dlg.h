// CCannyParamDlg: the model of the "Canny Edge Detection Parameters" dialog (template 167):
// the three parameters, exchanged with their edit boxes as integers and a float; there is no
// range check.
//
//   Hysteresis Threshold of Edge Pixels:                      [OK]
//     Low: [1036]      High: [1037]                           [Cancel]
//   Gaussian Standard Deviation: [1035]
#pragma once

#include "app/dialog_host.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

#include <cstdint>

namespace rastovec::app {

constexpr int kIddCannyParams = res::IDD_CANNY_PARAMS;
constexpr int kIdcCannySigma = res::IDC_CANNY_SIGMA;
constexpr int kIdcCannyLow = res::IDC_CANNY_LOW;
constexpr int kIdcCannyHigh = res::IDC_CANNY_HIGH;

class CCannyParamDlg : public DialogModel {
public:
    // The texts of the template, for the desktop's dialog.

    CCannyParamDlg() = default;
    int DialogId() const override { return kIddCannyParams; }

    // The caller sets the three members before DoModal; opening shows them, and after IDOK
    // they hold what the user confirmed.
    //
    // Exchange in member order: high (1037) and low (1036) as integers, sigma (1035) as a
    // number, with no range check. A refusal stops the exchange at that field and keeps the
    // members exchanged before it; OK is then refused and the dialog stays open.
    void DoDataExchange(DataExchange& dx) override;

    int32_t m_nHigh = 0;
    int32_t m_nLow = 0;
    float m_fSigma = 0.0f;
};

}  // namespace rastovec::app
