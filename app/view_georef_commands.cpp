// CRastoView: Georeference (Scaling/Offset)..., with the pick of a control point's pixel side
// from a click on the view.
#include "app/rasto_view.h"

#include "app/data_exchange.h"
#include "core/shell.h"
#include "res/string_ids.h"

namespace rastovec::app {

void CRastoView::OnVectorGeoreference() {
    CRastoDoc& doc = GetDocument();
    CGeorefDlg dialog;
    dialog.m_georef = doc.m_georef;
    dialog.m_draft = std::move(m_georefDraft);
    m_georefDraft.reset();
    const int result = GetDialogHost().DoModal(dialog);
    if (dialog.m_bPickRequested) {
        m_georefDraft = std::move(dialog.m_draft);
        m_bGeorefPick = true;
        core::ShowStatusString(0, res::IDS_GEOREF_PICK_POINT);
        return;
    }
    if (result != IDOK) return;
    doc.m_georef = dialog.m_result;
    core::ShowStatusString(0, doc.m_georef ? res::IDS_GEOREF_SET : res::IDS_GEOREF_CLEARED);
    doc.UpdateAllViews(nullptr, 0);
}

void CRastoView::OnGeorefPick(ViewPoint windowPoint) {
    m_bGeorefPick = false;
    // The pixel under the cursor, by the drawing's own mapping: its centre is the point.
    const ViewPoint pixel = ImagePointAt(windowPoint);
    if (m_georefDraft) {
        m_georefDraft->texts[res::IDC_GEOREF_PIXEL_X] = FormatField(FieldKind::Double, pixel.x);
        m_georefDraft->texts[res::IDC_GEOREF_PIXEL_Y] = FormatField(FieldKind::Double, pixel.y);
    }
    OnVectorGeoreference();
}

}  // namespace rastovec::app
