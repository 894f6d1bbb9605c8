// CCannyParamDlg: the Canny parameters' exchange with their edit boxes.
#include "app/canny_param_dlg.h"

#include "app/data_exchange.h"

namespace rastovec::app {

void CCannyParamDlg::DoDataExchange(DataExchange& dx) {
    dx.Int(kIdcCannyHigh, m_nHigh);
    dx.Int(kIdcCannyLow, m_nLow);
    dx.Float(kIdcCannySigma, m_fSigma);
}

}  // namespace rastovec::app
