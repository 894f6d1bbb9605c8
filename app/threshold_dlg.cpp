// CThresholdDlg: exchange, validation, the colour buttons and packing of the bounds.
#include "app/threshold_dlg.h"

#include "core/shell.h"
#include "enhance/grey_threshold.h"
#include "res/string_ids.h"

#include <cctype>

namespace rastovec::app {

namespace {

// The exchange order of the dialog: lower blue, green, red, then upper blue, green, red.
constexpr int kExchangeOrder[6] = {kIdcLowerBlue, kIdcLowerGreen, kIdcLowerRed,
                                   kIdcUpperBlue, kIdcUpperGreen, kIdcUpperRed};

bool IsEditControl(int controlId) { return controlId >= kIdcUpperRed && controlId <= kIdcLowerBlue; }

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

bool ParseByteField(const std::string& text, uint8_t* value) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    unsigned n = 0;
    size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        n = n * 10 + static_cast<unsigned>(text[i] - '0');
        if (n > 255) return false;
    }
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (digits == 0 || i != text.size()) return false;
    *value = static_cast<uint8_t>(n);
    return true;
}

uint8_t& CThresholdDlg::FieldOf(int controlId) {
    switch (controlId) {
        case kIdcUpperRed: return m_nUpperRed;
        case kIdcUpperGreen: return m_nUpperGreen;
        case kIdcUpperBlue: return m_nUpperBlue;
        case kIdcLowerRed: return m_nLowerRed;
        case kIdcLowerGreen: return m_nLowerGreen;
        default: return m_nLowerBlue;
    }
}

const std::string& CThresholdDlg::GetItemText(int controlId) const {
    return IsEditControl(controlId) ? m_strEdit[static_cast<size_t>(controlId - kIdcUpperRed)] : EmptyText();
}

void CThresholdDlg::SetItemText(int controlId, std::string text) {
    if (IsEditControl(controlId)) m_strEdit[static_cast<size_t>(controlId - kIdcUpperRed)] = std::move(text);
}

void CThresholdDlg::OnInitDialog(uint32_t viewLowerBound, uint32_t viewUpperBound) {
    m_nLowerRed = enhance::PackedRed(viewLowerBound);
    m_nLowerGreen = enhance::PackedGreen(viewLowerBound);
    m_nLowerBlue = enhance::PackedBlue(viewLowerBound);
    m_nUpperRed = enhance::PackedRed(viewUpperBound);
    m_nUpperGreen = enhance::PackedGreen(viewUpperBound);
    m_nUpperBlue = enhance::PackedBlue(viewUpperBound);
    m_dwLowerBound = enhance::PackColour(m_nLowerRed, m_nLowerGreen, m_nLowerBlue);
    m_dwUpperBound = enhance::PackColour(m_nUpperRed, m_nUpperGreen, m_nUpperBlue);
    UpdateData(false);
}

bool CThresholdDlg::UpdateData(bool bSaveAndValidate) {
    for (const int id : kExchangeOrder) {
        if (!bSaveAndValidate) {
            SetItemText(id, std::to_string(unsigned{FieldOf(id)}));
            continue;
        }
        uint8_t value = 0;
        if (!ParseByteField(GetItemText(id), &value)) {
            core::MessageBoxString(res::IDS_PARSE_BYTE);
            m_nFocusControl = id;
            return false;
        }
        FieldOf(id) = value;
    }
    m_nFocusControl = 0;
    return true;
}

void CThresholdDlg::OnUpperBound(uint32_t chosenColour) {
    m_dwUpperBound = chosenColour;
    m_nUpperRed = enhance::PackedRed(chosenColour);
    m_nUpperGreen = enhance::PackedGreen(chosenColour);
    m_nUpperBlue = enhance::PackedBlue(chosenColour);
    UpdateData(false);
}

void CThresholdDlg::OnLowerBound(uint32_t chosenColour) {
    m_dwLowerBound = chosenColour;
    m_nLowerRed = enhance::PackedRed(chosenColour);
    m_nLowerGreen = enhance::PackedGreen(chosenColour);
    m_nLowerBlue = enhance::PackedBlue(chosenColour);
    UpdateData(false);
}

bool CThresholdDlg::OnOK() {
    if (!UpdateData(true)) return false;
    m_dwLowerBound = enhance::PackColour(m_nLowerRed, m_nLowerGreen, m_nLowerBlue);
    m_dwUpperBound = enhance::PackColour(m_nUpperRed, m_nUpperGreen, m_nUpperBlue);
    return true;
}

}  // namespace rastovec::app
