// CElevationDlg: the model of the "Assign Elevation (Z Value)" dialog (template 220): the
// elevation and the step added after each clicked line, both numbers within +-1,000,000, and
// a note saying what OK does (give the selection the elevation, or start numbering lines by
// clicks).
#pragma once

#include "app/dialog_host.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

#include <cstdint>

namespace rastovec::app {

class CElevationDlg : public DialogModel {
public:
    static constexpr int kTemplateId = res::IDD_ASSIGN_ELEVATION;
    static constexpr int kIdcElevation = res::IDC_ELEVATION_VALUE;
    static constexpr int kIdcStep = res::IDC_ELEVATION_STEP;
    static constexpr int kIdcNote = res::IDC_ELEVATION_NOTE;
    static constexpr double kLimit = 1e6;

    int DialogId() const override { return kTemplateId; }
    // Opening: the note for m_nSelected, and the two numbers in their edit boxes.
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

    double m_dElevation = 0.0;
    double m_dStep = 10.0;
    // The polylines the selection names (0: none is selected, OK starts the numbering).
    int64_t m_nSelected = 0;
};

}  // namespace rastovec::app
