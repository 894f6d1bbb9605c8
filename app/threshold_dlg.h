// CThresholdDlg: the model of the "Threshold Value" dialog (template 141). It holds the six
// bytes of the two bounds and the texts of their six edit boxes, exchanges them in the
// dialog's order with the 0 ... 255 check, takes colours from the two colour-chooser buttons,
// and packs the bounds on OK.
//
//   [Upper Bound:]  1016 red   1017 green   1018 blue        [OK]
//        v   Keep Pixels Within This Range                    [Cancel]
//        v
//   [Lower Bound:]  1019 red   1020 green   1021 blue
#pragma once

#include "app/dialog_host.h"

#include <array>
#include <cstdint>
#include <string>

namespace rastovec::app {

constexpr int kIddThreshold = 141;
constexpr int kIdcUpperBoundButton = 1014;
constexpr int kIdcLowerBoundButton = 1015;
constexpr int kIdcUpperRed = 1016;
constexpr int kIdcUpperGreen = 1017;
constexpr int kIdcUpperBlue = 1018;
constexpr int kIdcLowerRed = 1019;
constexpr int kIdcLowerGreen = 1020;
constexpr int kIdcLowerBlue = 1021;

class CThresholdDlg : public DialogModel {
public:
    // The texts of the template, for the desktop's dialog.
    static constexpr const char* kCaption = "Threshold Value";
    static constexpr const char* kUpperBoundLabel = "Upper Bound:";
    static constexpr const char* kLowerBoundLabel = "Lower Bound:";
    static constexpr const char* kRangeLabel = "Keep Pixels Within This Range";
    static constexpr const char* kArrowLabel = "v";

    CThresholdDlg() = default;
    int DialogId() const override { return kIddThreshold; }

    // Initialisation: unpacks the active view's bounds into the six bytes and fills the edit
    // boxes from them. The packed bounds start as the view's, so a host that confirms the
    // dialog untouched hands back what it showed.
    void OnInitDialog(uint32_t viewLowerBound, uint32_t viewUpperBound);

    // Data exchange over the edit boxes 1021, 1020, 1019, 1018, 1017, 1016 in this order.
    // Saving: each text must be an integer from 0 to 255 (blanks around it allowed); the first
    // one that is not stops the exchange with the message "Please enter an integer between 0
    // and 255.", puts the focus on its box and returns false. Loading writes all six texts.
    bool UpdateData(bool bSaveAndValidate);

    // The colour chooser of "Upper Bound:" / "Lower Bound:" opens with black and no flags; the
    // host calls these with the chosen colour only when it was closed with OK (Cancel changes
    // nothing). The colour becomes the packed bound and its bytes the fields, and every edit
    // box is refilled from the six bytes (text typed but not yet exchanged is lost).
    void OnUpperBound(uint32_t chosenColour);
    void OnLowerBound(uint32_t chosenColour);
    static constexpr uint32_t kChooserInitialColour = 0;

    // OK: validates once; true (close with IDOK) after packing both bounds, false (the dialog
    // stays open) when a field is invalid. A host returns IDOK only after this said true.
    bool OnOK();

    // The edit boxes' texts, by control id 1016 ... 1021 ("" for other ids).
    const std::string& GetItemText(int controlId) const;
    void SetItemText(int controlId, std::string text);
    // The control that has the focus after a failed exchange (0 when none failed).
    int GetFocusControl() const { return m_nFocusControl; }

    uint8_t m_nLowerBlue = 0;
    uint8_t m_nLowerGreen = 0;
    uint8_t m_nLowerRed = 0;
    uint8_t m_nUpperBlue = 0;
    uint8_t m_nUpperGreen = 0;
    uint8_t m_nUpperRed = 0;
    uint32_t m_dwLowerBound = 0;
    uint32_t m_dwUpperBound = 0;

private:
    uint8_t& FieldOf(int controlId);
    std::array<std::string, 6> m_strEdit;  // controls 1016 ... 1021
    int m_nFocusControl = 0;
};

// Reads an edit box's text as an unsigned byte the way the dialog's exchange does; false when the
// text is not an integer from 0 to 255.
bool ParseByteField(const std::string& text, uint8_t* value);

}  // namespace rastovec::app
