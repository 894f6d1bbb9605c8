// CLineFilterDlg: the show list's entries, adding and deleting them, and what OK gives back
// to the view.
#include "app/line_filter_dlg.h"

#include "app/data_exchange.h"
#include "core/shell.h"

#include <cstdlib>
#include <vector>

namespace rastovec::app {

void CLineFilterDlg::OnInitDialog() {
    m_nLineId = 1;
    std::vector<uint32_t> ids;
    m_view.GetShowIds(&ids);
    SetListSorted(kIdcIdList, true);
    ListResetContent(kIdcIdList);
    // Every ID the dialog stores lies in 1 ... 2147483647, where "%u" and "%d" agree.
    for (const uint32_t id : ids) ListAddString(kIdcIdList, core::FormatText("%u", id));
    CheckRadioButton(kIdcFilterOff, kIdcFilterOn, m_view.m_bFilterMode == 1 ? kIdcFilterOn : kIdcFilterOff);
    UpdateData(false);
    SetFocusControl(kIdcLineId);
}

void CLineFilterDlg::DoDataExchange(DataExchange& dx) { dx.Int(kIdcLineId, m_nLineId, kMinLineId, kMaxLineId); }

void CLineFilterDlg::OnKillFocus(int controlId) {
    if (controlId != kIdcLineId) return;
    if (!UpdateData(true)) return;  // the refusal put the focus back on the edit
    // An exact match: a prefix search would take 10 in the list for 1 and never add 1.
    const std::string text = core::FormatText("%d", m_nLineId);
    if (ListFindStringExact(kIdcIdList, text) < 0) ListAddString(kIdcIdList, text);
}

void CLineFilterDlg::OnDoubleClick(int controlId) {
    if (controlId != kIdcIdList) return;
    const int entry = ListGetCaretIndex(kIdcIdList);
    if (entry >= 0) ListDeleteString(kIdcIdList, entry);
}

bool CLineFilterDlg::OnOK() {
    const int count = ListGetCount(kIdcIdList);
    if (count > 0) {
        std::vector<uint32_t> ids;
        ids.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            ids.push_back(static_cast<uint32_t>(std::atol(ListGetText(kIdcIdList, i).c_str())));
        m_view.SetShowIds(ids);
        m_view.m_bFilterMode = IsDlgButtonChecked(kIdcFilterOn) ? 1 : 0;
    }
    return UpdateData(true);
}

}  // namespace rastovec::app
