// CStraightDlg: opening, and the exchange and range check of OK.
#include "app/straight_dlg.h"

#include "app/data_exchange.h"

namespace rastovec::app {

void CStraightDlg::OnInitDialog() {
    // Any stored mode other than 1 opens as kIdcProgramDecide, so a mode of 0 becomes 2 after an
    // untouched OK.
    CheckRadioButton(kIdcForced, kIdcProgramDecide, m_app.m_nStraightMode == 1 ? kIdcForced : kIdcProgramDecide);
    UpdateData(false);
}

void CStraightDlg::DoDataExchange(DataExchange& dx) { dx.Float(kIdcTolerance, m_fTolerance, kMinTolerance, kMaxTolerance); }

bool CStraightDlg::OnOK() {
    if (IsDlgButtonChecked(kIdcForced))
        m_app.m_nStraightMode = 1;
    else if (IsDlgButtonChecked(kIdcProgramDecide))
        m_app.m_nStraightMode = 2;
    // Only m_fTolerance receives the number, never m_app, so keeping it is left to the caller.
    return UpdateData(true);
}

}  // namespace rastovec::app
