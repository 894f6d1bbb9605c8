// Modal dialogs of the application model. A dialog model keeps the state of its controls
// (texts, check marks, list entries, focus) by control id and has the life cycle a host
// drives: initialise, exchange, OK or Cancel. The desktop's host builds real windows from the
// templates and mirrors the controls by id; the scripted host runs the same life cycle
// headless, so tests and the batch tool can "fill in" a dialog and press OK or Cancel.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rastovec::app {

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

class DataExchange;

// The controls of one dialog by numeric id. Ids that were never written read as empty text,
// unchecked, and an empty list.
class DialogControls {
public:
    const std::string& GetItemText(int controlId) const;
    void SetItemText(int controlId, std::string text);

    // Check boxes and radio buttons: 1 checked, 0 not.
    int IsDlgButtonChecked(int controlId) const;
    void CheckDlgButton(int controlId, int state);
    // Checks checkId and clears every other button of firstId ... lastId.
    void CheckRadioButton(int firstId, int lastId, int checkId);
    // The first checked button of firstId ... lastId, 0 when none is.
    int GetCheckedRadioButton(int firstId, int lastId) const;

    // List boxes. A sorted list inserts by plain text order (so "10" comes before "9"); an
    // unsorted one appends. Indexes outside the list are ignored (-1 / "" returned).
    void SetListSorted(int controlId, bool sorted);
    int ListAddString(int controlId, std::string text);  // the new entry's index
    int ListDeleteString(int controlId, int index);      // entries left, -1 for a bad index
    int ListFindStringExact(int controlId, std::string_view text) const;  // -1 when absent
    int ListGetCount(int controlId) const;
    const std::string& ListGetText(int controlId, int index) const;
    void ListResetContent(int controlId);
    // The entry that has the list's focus (the one last clicked), -1 when none.
    int ListGetCaretIndex(int controlId) const;
    void ListSetCaretIndex(int controlId, int index);

    // The control with the keyboard focus, 0 when none. SetFocusControl only records it;
    // MoveFocus first tells the model that the focused control loses the focus.
    int GetFocusControl() const { return m_nFocusControl; }
    void SetFocusControl(int controlId) { m_nFocusControl = controlId; }

private:
    struct ListBox {
        std::vector<std::string> entries;
        bool bSorted = false;
        int nCaret = -1;
    };
    const ListBox* FindList(int controlId) const;

    std::map<int, std::string> m_texts;
    std::map<int, int> m_checks;
    std::map<int, ListBox> m_lists;
    int m_nFocusControl = 0;
};

// A dialog model: its members, the exchange between members and controls, and the steps a
// host calls in this order: OnInitDialog once (the caller has set the inputs before DoModal),
// then notifications while the user works, then PressOK until it is accepted, or PressCancel.
class DialogModel : public DialogControls {
public:
    virtual ~DialogModel() = default;
    // The dialog template's resource id.
    virtual int DialogId() const = 0;

    // Fills the controls from the members (default: the load direction of the exchange).
    virtual void OnInitDialog() { UpdateData(false); }
    // Moves every member to or from its control in the dialog's order; see DataExchange.
    virtual void DoDataExchange(DataExchange& dx) { (void)dx; }
    // OK pressed: validates by the exchange, then commits. False keeps the dialog open with
    // the focus on the refused control (default: the save direction of the exchange).
    virtual bool OnOK() { return UpdateData(true); }
    // Cancel pressed: the dialog ends; by default nothing changes.
    virtual void OnCancel() {}

    // Notifications of the controls, sent by the host.
    virtual void OnKillFocus(int controlId) { (void)controlId; }
    virtual void OnDoubleClick(int controlId) { (void)controlId; }
    virtual void OnClicked(int controlId) { (void)controlId; }
    // The user changed a control's value as they worked: typed into an edit, moved a slider.
    // The control's new text is in the model already.
    virtual void OnChanged(int controlId) { (void)controlId; }
    // A button that opens the colour chooser; the host calls OnColourChosen only when the
    // chooser was closed with OK.
    virtual bool IsColourButton(int controlId) const { (void)controlId; return false; }
    virtual void OnColourChosen(int controlId, uint32_t colour) { (void)controlId; (void)colour; }

    // Runs the exchange in one direction; a refusal (save direction only) has shown its
    // message, puts the focus on the refused control and gives false.
    bool UpdateData(bool bSaveAndValidate);

    // What a host does with the controls. MoveFocus sends OnKillFocus to the control that
    // had the focus and then gives it to controlId, unless the handler took it back.
    void MoveFocus(int controlId);
    // The OK button: the focus moves to it (the control left may refuse and keep the focus,
    // and then the press does not take effect); then OnOK, and when it accepts the dialog
    // ends with IDOK. Returns whether the dialog ended.
    bool PressOK();
    // The Cancel button (or Escape): OnCancel, and the dialog ends with IDCANCEL.
    void PressCancel();
    // IDOK or IDCANCEL once the dialog ended, 0 while it is open.
    int GetEndResult() const { return m_nEndResult; }

private:
    int m_nEndResult = 0;
};

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // Shows the dialog modally and returns IDOK or IDCANCEL.
    virtual int DoModal(DialogModel& dialog) = 0;
};

DialogHost& GetDialogHost();
void SetDialogHost(DialogHost* host);  // nullptr: back to the headless host

// The life cycle of a real host without windows. DoModal calls OnInitDialog, then runs the
// next queued script, which plays the user: it may type into controls, send notifications
// and press OK itself (PressOK) to see a refusal and go on. The script's result is its last
// button: IDOK presses OK, IDCANCEL presses Cancel. With no script queued OK is pressed at
// once (the dialog confirmed as it opened). A refused last OK is counted (OkRefusals) and,
// since the script has nothing more to try, followed by Cancel: DoModal then returns IDCANCEL.
// A script that ended the dialog itself gets the result it ended with.
class ScriptedDialogHost : public DialogHost {
public:
    using Script = std::function<int(DialogModel&)>;
    void Queue(Script script) { m_scripts.push_back(std::move(script)); }
    int DoModal(DialogModel& dialog) override;
    int Shown() const { return m_nShown; }
    int OkRefusals() const { return m_nOkRefusals; }

private:
    std::deque<Script> m_scripts;
    int m_nShown = 0;
    int m_nOkRefusals = 0;
};

}  // namespace rastovec::app
