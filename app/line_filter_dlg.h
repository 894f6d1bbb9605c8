// CLineFilterDlg: the model of the "Show Lines Filter" dialog (template 139): the list of
// feature IDs a view shows in filter mode, and the filter mode itself.
//
//   Line  ID:
//   [1005] [Add to Show]        [OK]
//   +1006-------+               [Cancel]
//   | 1         |
//   | 10        |               +Filter Mode+
//   | 2         |               | ( ) On    |
//   +-----------+               | ( ) Off   |
#pragma once

#include "app/dialog_host.h"
#include "app/rasto_view.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

#include <cstdint>

namespace rastovec::app {

class CLineFilterDlg : public DialogModel {
public:
    static constexpr int kTemplateId = res::IDD_LINE_FILTER;
    static constexpr int kIdcLineId = res::IDC_FILTER_LINE_ID;     // edit: the ID being entered
    static constexpr int kIdcIdList = res::IDC_FILTER_LIST;     // list box, sorted as text
    static constexpr int kIdcAddToShow = res::IDC_FILTER_ADD;  // default button; it only takes the focus
    static constexpr int kIdcFilterOff = res::IDC_FILTER_OFF;
    static constexpr int kIdcFilterOn = res::IDC_FILTER_ON;
    static constexpr int32_t kMinLineId = 1;
    static constexpr int32_t kMaxLineId = 2147483647;

    // The texts of the template, for the desktop's dialog.

    // view: the active view, whose show list and filter mode the dialog edits.
    explicit CLineFilterDlg(CRastoView& view) : m_view(view) {}
    int DialogId() const override { return kTemplateId; }

    // Opening: the ID 1, the view's list in the list box, "On" when the view's filter mode is
    // 1 and "Off" otherwise; the focus on the ID's edit.
    void OnInitDialog() override;
    // Edit 1005 with m_nLineId, an integer from 1 to 2147483647.
    void DoDataExchange(DataExchange& dx) override;
    // Leaving the ID's edit takes its value; a refused value keeps the focus there and adds
    // nothing, an accepted one is added unless the list holds exactly that ID already.
    void OnKillFocus(int controlId) override;
    // A double-click on the list deletes the entry that has the list's focus.
    void OnDoubleClick(int controlId) override;
    // OK: a list with entries replaces the view's list and sets its filter mode from the
    // radio buttons (an empty list changes neither); then the final exchange of the edit,
    // whose refusal keeps the dialog open with the view already changed.
    bool OnOK() override;

    int32_t m_nLineId = 0;

private:
    CRastoView& m_view;
};

}  // namespace rastovec::app
