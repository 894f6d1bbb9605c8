// CBrushDlg: the exchange and range check of the diameter.
#include "app/brush_dlg.h"

#include "app/data_exchange.h"

namespace rastovec::app {

void CBrushDlg::DoDataExchange(DataExchange& dx) { dx.Int(kIdcDiameter, m_nDiameter, kMinDiameter, kMaxDiameter); }

}  // namespace rastovec::app
