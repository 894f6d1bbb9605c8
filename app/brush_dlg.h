// CBrushDlg: the model of the Brush dialog (template 200), shown when Pen Brush or Eraser is
// chosen: the round brush's diameter in pixels, 1 to 64.
#pragma once

#include "app/dialog_host.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

#include <cstdint>

namespace rastovec::app {

class CBrushDlg : public DialogModel {
public:
    static constexpr int kTemplateId = res::IDD_BRUSH;
    static constexpr int kIdcDiameter = res::IDC_BRUSH_DIAMETER;
    static constexpr int32_t kMinDiameter = 1;
    static constexpr int32_t kMaxDiameter = 64;

    int DialogId() const override { return kTemplateId; }
    void OnInitDialog() override { UpdateData(false); }
    // Edit 1200 with m_nDiameter, an integer from 1 to 64.
    void DoDataExchange(DataExchange& dx) override;

    int32_t m_nDiameter = 5;
};

}  // namespace rastovec::app
