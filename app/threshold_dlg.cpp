// CThresholdDlg: exchange, validation, the colour buttons and packing of the bounds.
#include "app/threshold_dlg.h"

#include "app/data_exchange.h"
#include "enhance/grey_threshold.h"

namespace rastovec::app {

void CThresholdDlg::OnInitDialog() {
    // Red sits in the lowest byte: a bound of 0x0000FF opens as red 255, green 0, blue 0.
    m_nLowerRed = enhance::PackedRed(m_dwViewLowerBound);
    m_nLowerGreen = enhance::PackedGreen(m_dwViewLowerBound);
    m_nLowerBlue = enhance::PackedBlue(m_dwViewLowerBound);
    m_nUpperRed = enhance::PackedRed(m_dwViewUpperBound);
    m_nUpperGreen = enhance::PackedGreen(m_dwViewUpperBound);
    m_nUpperBlue = enhance::PackedBlue(m_dwViewUpperBound);
    m_dwLowerBound = enhance::PackColour(m_nLowerRed, m_nLowerGreen, m_nLowerBlue);
    m_dwUpperBound = enhance::PackColour(m_nUpperRed, m_nUpperGreen, m_nUpperBlue);
    // Must come last: it fills the edit boxes from the six bytes set above.
    UpdateData(false);
}

// Serves both directions: UpdateData(false) shows the bytes, UpdateData(true) reads them back. If
// lower blue and upper red are both invalid, lower blue is the one reported.
void CThresholdDlg::DoDataExchange(DataExchange& dx) {
    // Lower blue, green, red, then upper blue, green, red.
    dx.Byte(kIdcLowerBlue, m_nLowerBlue);
    dx.Byte(kIdcLowerGreen, m_nLowerGreen);
    dx.Byte(kIdcLowerRed, m_nLowerRed);
    dx.Byte(kIdcUpperBlue, m_nUpperBlue);
    dx.Byte(kIdcUpperGreen, m_nUpperGreen);
    dx.Byte(kIdcUpperRed, m_nUpperRed);
}

// The bytes must follow the packed colour, because OnOK packs from them again. Choosing 0x0000FF
// and then typing 16 for red yields 0x000010.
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

// Any other control ID changes nothing.
void CThresholdDlg::OnColourChosen(int controlId, uint32_t colour) {
    if (controlId == kIdcUpperBoundButton) OnUpperBound(colour);
    else if (controlId == kIdcLowerBoundButton) OnLowerBound(colour);
}

bool CThresholdDlg::OnOK() {
    // Leaving before the packing keeps both packed bounds as opening or the last chosen colour set
    // them.
    if (!UpdateData(true)) return false;
    m_dwLowerBound = enhance::PackColour(m_nLowerRed, m_nLowerGreen, m_nLowerBlue);
    m_dwUpperBound = enhance::PackColour(m_nUpperRed, m_nUpperGreen, m_nUpperBlue);
    // The bounds given to SetViewBounds stay unchanged; the result is in m_dwLowerBound and
    // m_dwUpperBound.
    return true;
}

}  // namespace rastovec::app
