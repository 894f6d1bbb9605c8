// CTipsDlg: the visit button.
#include "app/tips_dlg.h"

#include "app/rasto_app.h"
#include "core/shell.h"

namespace rastovec::app {

void CTipsDlg::OnVisitWebSite() { core::OpenWebPage(AfxGetApp()->ProEditionUrl); }

}  // namespace rastovec::app
