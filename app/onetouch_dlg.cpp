// COneTouchDlg: reading and writing the one-touch settings.
#include "app/onetouch_dlg.h"

namespace rastovec::app {

void COneTouchDlg::OnInitDialog() {
    // Preselected for 1 and for values outside 0 to 2: a stored 7 shows as Stentiford, and OK then
    // writes 1 back.
    int method = kIdcStentiford;
    if (m_app.m_nOneTouchMethod == 0) method = kIdcZhangSuen;
    else if (m_app.m_nOneTouchMethod == 2) method = kIdcCanny;
    CheckRadioButton(kIdcZhangSuen, kIdcCanny, method);
    // Only exactly 1 counts as set, here and for the check box below; a stored 2 selects the
    // processed picture, and OK turns it into 0.
    CheckRadioButton(kIdcRetainOriginal, kIdcUseProcessed,
                     m_app.m_bRetainOriginal == 1 ? kIdcRetainOriginal : kIdcUseProcessed);
    CheckDlgButton(kIdcThinEdges, m_app.m_bThinCannyEdges == 1 ? 1 : 0);
}

bool COneTouchDlg::OnOK() {
    if (IsDlgButtonChecked(kIdcZhangSuen)) m_app.m_nOneTouchMethod = 0;
    else if (IsDlgButtonChecked(kIdcStentiford)) m_app.m_nOneTouchMethod = 1;
    else if (IsDlgButtonChecked(kIdcCanny)) m_app.m_nOneTouchMethod = 2;
    m_app.m_bRetainOriginal = IsDlgButtonChecked(kIdcRetainOriginal) ? 1 : 0;
    m_app.m_bThinCannyEdges = IsDlgButtonChecked(kIdcThinEdges) ? 1 : 0;
    return true;
}

}  // namespace rastovec::app
