// The controls' state of a dialog model, its life-cycle steps, the current dialog host and
// the scripted headless host.
#include "app/dialog_host.h"

#include "app/data_exchange.h"

#include <algorithm>

namespace rastovec::app {

namespace {
// Not owned: whoever installs a host must keep it alive until it is replaced. Null selects the
// default host.
DialogHost* g_pHost = nullptr;
// Created on first use and shared by later calls, so its queued scripts and counters carry over
// from one dialog to the next.
ScriptedDialogHost& DefaultHost() {
    static ScriptedDialogHost host;
    return host;
}
// Lets the getters return a reference even when there is no entry.
const std::string kNoText;
}  // namespace

// ---- controls -------------------------------------------------------------------------

const std::string& DialogControls::GetItemText(int controlId) const {
    // Looks up with find, so reading an unknown id adds no entry.
    const auto it = m_texts.find(controlId);
    return it == m_texts.end() ? kNoText : it->second;
}

void DialogControls::SetItemText(int controlId, std::string text) { m_texts[controlId] = std::move(text); }

int DialogControls::IsDlgButtonChecked(int controlId) const {
    const auto it = m_checks.find(controlId);
    return it == m_checks.end() ? 0 : it->second;
}

void DialogControls::CheckDlgButton(int controlId, int state) { m_checks[controlId] = state ? 1 : 0; }

// Each id in the range is written, so the range should hold only the group's buttons. A checkId
// outside it clears the whole group.
void DialogControls::CheckRadioButton(int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id) m_checks[id] = id == checkId ? 1 : 0;
}

int DialogControls::GetCheckedRadioButton(int firstId, int lastId) const {
    for (int id = firstId; id <= lastId; ++id)
        if (IsDlgButtonChecked(id)) return id;
    return 0;
}

const DialogControls::ListBox* DialogControls::FindList(int controlId) const {
    const auto it = m_lists.find(controlId);
    return it == m_lists.end() ? nullptr : &it->second;
}

// Existing entries are not reordered. Set this before adding, because the binary search in
// ListAddString relies on entries already in order.
void DialogControls::SetListSorted(int controlId, bool sorted) { m_lists[controlId].bSorted = sorted; }

int DialogControls::ListAddString(int controlId, std::string text) {
    ListBox& list = m_lists[controlId];
    auto at = list.entries.end();
    // Equal texts are kept, the new one going after those already there.
    if (list.bSorted) at = std::upper_bound(list.entries.begin(), list.entries.end(), text);
    return static_cast<int>(list.entries.insert(at, std::move(text)) - list.entries.begin());
}

int DialogControls::ListDeleteString(int controlId, int index) {
    const auto it = m_lists.find(controlId);
    if (it == m_lists.end() || index < 0 || index >= static_cast<int>(it->second.entries.size())) return -1;
    ListBox& list = it->second;
    list.entries.erase(list.entries.begin() + index);
    const int count = static_cast<int>(list.entries.size());
    // Keeps the caret inside the list: deleting the last of three entries with the caret at 2
    // moves it to 1, and emptying the list gives -1.
    if (list.nCaret >= count) list.nCaret = count - 1;
    return count;
}

int DialogControls::ListFindStringExact(int controlId, std::string_view text) const {
    const ListBox* list = FindList(controlId);
    if (!list) return -1;
    const auto it = std::find(list->entries.begin(), list->entries.end(), text);
    return it == list->entries.end() ? -1 : static_cast<int>(it - list->entries.begin());
}

int DialogControls::ListGetCount(int controlId) const {
    const ListBox* list = FindList(controlId);
    return list ? static_cast<int>(list->entries.size()) : 0;
}

const std::string& DialogControls::ListGetText(int controlId, int index) const {
    const ListBox* list = FindList(controlId);
    if (!list || index < 0 || index >= static_cast<int>(list->entries.size())) return kNoText;
    return list->entries[static_cast<size_t>(index)];
}

// The sorted flag survives, so the list can be refilled without setting it again.
void DialogControls::ListResetContent(int controlId) {
    ListBox& list = m_lists[controlId];
    list.entries.clear();
    list.nCaret = -1;
}

int DialogControls::ListGetCaretIndex(int controlId) const {
    const ListBox* list = FindList(controlId);
    return list ? list->nCaret : -1;
}

void DialogControls::ListSetCaretIndex(int controlId, int index) {
    ListBox& list = m_lists[controlId];
    list.nCaret = index >= 0 && index < static_cast<int>(list.entries.size()) ? index : -1;
}

// ---- life cycle -----------------------------------------------------------------------

bool DialogModel::UpdateData(bool bSaveAndValidate) {
    // A new exchange for each call, so a refusal from an earlier press of OK doesn't block this
    // one.
    DataExchange dx(*this, bSaveAndValidate);
    DoDataExchange(dx);
    if (dx.Failed()) {
        // Only records the focus; MoveFocus would send OnKillFocus in the middle of a refusal.
        SetFocusControl(dx.FailedControl());
        return false;
    }
    return true;
}

void DialogModel::MoveFocus(int controlId) {
    const int leaving = GetFocusControl();
    if (leaving == controlId) return;
    // The focus moves before the notification, so that OnKillFocus can take it back with
    // SetFocusControl. In the reverse order this line would overwrite the handler's choice.
    SetFocusControl(controlId);
    if (leaving != 0) OnKillFocus(leaving);
}

bool DialogModel::PressOK() {
    // A second press after the end doesn't run OnOK again, and reports true even if the dialog was
    // cancelled.
    if (m_nEndResult != 0) return true;
    MoveFocus(IDOK);
    if (GetFocusControl() != IDOK) return false;  // the control left refused and kept the focus
    // The end result stays 0, so the user can correct the field and press again.
    if (!OnOK()) return false;
    m_nEndResult = IDOK;
    return true;
}

// Doesn't go through MoveFocus, so a field with bad input can't hold up cancelling. During
// OnCancel the end result is still 0.
void DialogModel::PressCancel() {
    if (m_nEndResult != 0) return;
    OnCancel();
    m_nEndResult = IDCANCEL;
}

// ---- hosts ----------------------------------------------------------------------------

DialogHost& GetDialogHost() { return g_pHost ? *g_pHost : DefaultHost(); }
void SetDialogHost(DialogHost* host) { g_pHost = host; }

int ScriptedDialogHost::DoModal(DialogModel& dialog) {
    ++m_nShown;
    dialog.OnInitDialog();
    int button = IDOK;
    if (!m_scripts.empty()) {
        // Taken off the queue before it runs, so a script that opens another dialog on this host
        // gives that dialog the next script, not itself.
        Script script = std::move(m_scripts.front());
        m_scripts.pop_front();
        button = script(dialog);
    }
    // The script may have pressed a button itself; that result wins over its return value.
    if (dialog.GetEndResult() != 0) return dialog.GetEndResult();
    if (button == IDOK && dialog.PressOK()) return IDOK;
    // Reached with IDOK only if PressOK was refused. Any other return value of the script counts
    // as Cancel.
    if (button == IDOK) ++m_nOkRefusals;
    dialog.PressCancel();
    return IDCANCEL;
}

}  // namespace rastovec::app
