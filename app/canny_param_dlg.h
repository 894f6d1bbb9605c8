// CCannyParamDlg: the model of the "Canny Edge Detection Parameters" dialog (template 167).
// It holds the three parameters and the texts of their edit boxes and exchanges them the way
// the framework's text exchange does for integers and floats; there is no range check.
//
//   Hysteresis Threshold of Edge Pixels:                      [OK]
//     Low: [1036]      High: [1037]                           [Cancel]
//   Gaussian Standard Deviation: [1035]
#pragma once

#include "app/dialog_host.h"

#include <array>
#include <cstdint>
#include <string>

namespace rastovec::app {

constexpr int kIddCannyParams = 167;
constexpr int kIdcCannySigma = 1035;
constexpr int kIdcCannyLow = 1036;
constexpr int kIdcCannyHigh = 1037;

class CCannyParamDlg : public DialogModel {
public:
    // The texts of the template, for the desktop's dialog.
    static constexpr const char* kCaption = "Canny Edge Detection Parameters";
    static constexpr const char* kThresholdLabel = "Hysteresis Threshold of Edge Pixels:";
    static constexpr const char* kLowLabel = "Low:";
    static constexpr const char* kHighLabel = "High:";
    static constexpr const char* kSigmaLabel = "Gaussian Standard Deviation:";

    CCannyParamDlg() = default;
    int DialogId() const override { return kIddCannyParams; }

    // Initialisation: fills the edit boxes from the three members.
    void OnInitDialog();

    // Data exchange in member order: high (1037), low (1036), sigma (1035). Saving: the high
    // and low texts must be integers ("Please enter an integer." otherwise), the sigma text a
    // number ("Please enter a number."); the first that is not stops the exchange with its
    // message, puts the focus on its box and returns false, keeping the members exchanged so
    // far. Loading writes all three texts (the float with 6 significant digits).
    bool UpdateData(bool bSaveAndValidate);

    // OK: true (close with IDOK) when the exchange succeeded, false (the dialog stays open)
    // otherwise. A host returns IDOK only after this said true.
    bool OnOK() { return UpdateData(true); }

    // The edit boxes' texts by control id 1035 ... 1037 ("" for other ids).
    const std::string& GetItemText(int controlId) const;
    void SetItemText(int controlId, std::string text);
    // The control that has the focus after a failed exchange (0 when none failed).
    int GetFocusControl() const { return m_nFocusControl; }

    int32_t m_nHigh = 0;
    int32_t m_nLow = 0;
    float m_fSigma = 0.0f;

private:
    std::array<std::string, 3> m_strEdit;  // controls 1035 ... 1037
    int m_nFocusControl = 0;
};

// Reads an edit box's text as the exchange does. An integer: blanks, an optional sign, decimal
// digits, blanks, within 32 bits. A number: blanks, an optional sign, decimal digits with an
// optional point and exponent, blanks, finite as a 32-bit float. False otherwise.
bool ParseIntField(const std::string& text, int32_t* value);
bool ParseFloatField(const std::string& text, float* value);
// How the exchange shows a float: "%.6g".
std::string FormatFloatField(float value);

}  // namespace rastovec::app
