// CRastoView: the two small dialogs of the view, Image Information (32784) and Show Lines
// Filter (32800).
#include "app/image_info_dlg.h"
#include "app/line_filter_dlg.h"
#include "app/rasto_view.h"

namespace rastovec::app {

void CRastoView::OnImageInformation() {
    CImageInfoDlg dialog(&GetDocument());
    GetDialogHost().DoModal(dialog);
}

void CRastoView::OnShowLinesFilter() {
    // The dialog's OK has already given the view its list and filter mode.
    CLineFilterDlg dialog(*this);
    if (GetDialogHost().DoModal(dialog) == IDOK) Invalidate();
}

}  // namespace rastovec::app
