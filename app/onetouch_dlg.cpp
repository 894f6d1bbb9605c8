// COneTouchDlg: reading and writing the one-touch settings.
#include "app/onetouch_dlg.h"

namespace rastovec::app {

void COneTouchDlg::OnInitDialog() {
    switch (m_app.m_nOneTouchMethod) {
        case 0: m_nMethodRadio = kIdcZhangSuen; break;
        case 2: m_nMethodRadio = kIdcCanny; break;
        default: m_nMethodRadio = kIdcStentiford; break;
    }
    m_nDisplayRadio = m_app.m_bRetainOriginal == 1 ? kIdcRetainOriginal : kIdcUseProcessed;
}

bool COneTouchDlg::OnOK() {
    if (m_nMethodRadio == kIdcZhangSuen) m_app.m_nOneTouchMethod = 0;
    else if (m_nMethodRadio == kIdcStentiford) m_app.m_nOneTouchMethod = 1;
    else if (m_nMethodRadio == kIdcCanny) m_app.m_nOneTouchMethod = 2;
    m_app.m_bRetainOriginal = m_nDisplayRadio == kIdcRetainOriginal ? 1 : 0;
    return true;
}

}  // namespace rastovec::app
