// CThresholdDlg: the model of the "Threshold Value" dialog (template 141). It holds the six
// bytes of the two bounds, exchanges them with their six edit boxes in the dialog's order
// with the 0 ... 255 check, takes colours from the two colour-chooser buttons, and packs the
// bounds on OK.
//
//   [Upper Bound:]  1016 red   1017 green   1018 blue        [OK]
//        v   Keep Pixels Within This Range                    [Cancel]
//        v
//   [Lower Bound:]  1019 red   1020 green   1021 blue
#pragma once

#include "app/dialog_host.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

#include <cstdint>

namespace rastovec::app {

constexpr int kIddThreshold = res::IDD_THRESHOLD;
constexpr int kIdcUpperBoundButton = res::IDC_UPPER_BOUND;
constexpr int kIdcLowerBoundButton = res::IDC_LOWER_BOUND;
constexpr int kIdcUpperRed = res::IDC_UPPER_RED;
constexpr int kIdcUpperGreen = res::IDC_UPPER_GREEN;
constexpr int kIdcUpperBlue = res::IDC_UPPER_BLUE;
constexpr int kIdcLowerRed = res::IDC_LOWER_RED;
constexpr int kIdcLowerGreen = res::IDC_LOWER_GREEN;
constexpr int kIdcLowerBlue = res::IDC_LOWER_BLUE;

class CThresholdDlg : public DialogModel {
public:
    // The texts of the template, for the desktop's dialog.

    CThresholdDlg() = default;
    int DialogId() const override { return kIddThreshold; }

    // The caller's input: the active view's bounds, which opening unpacks.
    void SetViewBounds(uint32_t viewLowerBound, uint32_t viewUpperBound) {
        m_dwViewLowerBound = viewLowerBound;
        m_dwViewUpperBound = viewUpperBound;
    }

    // Initialisation: unpacks the view's bounds into the six bytes and fills the edit boxes
    // from them. The packed bounds start as the view's, so a host that confirms the dialog
    // untouched hands back what it showed.
    void OnInitDialog() override;

    // Exchange over the edit boxes 1021, 1020, 1019, 1018, 1017, 1016 in this order, each an
    // unsigned byte; the first that is not an integer from 0 to 255 stops it with its message
    // and the focus on its box.
    void DoDataExchange(DataExchange& dx) override;

    // The colour chooser of "Upper Bound:" / "Lower Bound:" opens with black and no flags; the
    // host calls these with the chosen colour only when it was closed with OK (Cancel changes
    // nothing). The colour becomes the packed bound and its bytes the fields, and every edit
    // box is refilled from the six bytes (text typed but not yet exchanged is lost).
    void OnUpperBound(uint32_t chosenColour);
    void OnLowerBound(uint32_t chosenColour);
    static constexpr uint32_t kChooserInitialColour = 0;
    bool IsColourButton(int controlId) const override {
        return controlId == kIdcUpperBoundButton || controlId == kIdcLowerBoundButton;
    }
    void OnColourChosen(int controlId, uint32_t colour) override;

    // OK: validates once; true (close with IDOK) after packing both bounds, false (the dialog
    // stays open) when a field is invalid.
    bool OnOK() override;

    uint8_t m_nLowerBlue = 0;
    uint8_t m_nLowerGreen = 0;
    uint8_t m_nLowerRed = 0;
    uint8_t m_nUpperBlue = 0;
    uint8_t m_nUpperGreen = 0;
    uint8_t m_nUpperRed = 0;
    uint32_t m_dwLowerBound = 0;
    uint32_t m_dwUpperBound = 0;

private:
    uint32_t m_dwViewLowerBound = 0;
    uint32_t m_dwViewUpperBound = 0;
};

}  // namespace rastovec::app
