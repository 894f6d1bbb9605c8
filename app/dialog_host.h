// Modal dialogs of the application model. A dialog model holds its fields and does its own
// exchange and validation; a host shows it and returns IDOK or IDCANCEL. The desktop's host
// builds real windows from the templates; the headless host runs scripted answers, so tests
// and the batch tool can "fill in" a dialog and press OK or Cancel.
#pragma once

#include <deque>
#include <functional>

namespace rastovec::app {

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

class DialogModel {
public:
    virtual ~DialogModel() = default;
    // The dialog template's resource id.
    virtual int DialogId() const = 0;
};

class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual int DoModal(DialogModel& dialog) = 0;
};

DialogHost& GetDialogHost();
void SetDialogHost(DialogHost* host);  // nullptr: back to the headless host

// Runs queued scripts in order; each gets the dialog, may change its fields, and returns
// IDOK or IDCANCEL. With no script queued a dialog is confirmed as it opened (IDOK).
class ScriptedDialogHost : public DialogHost {
public:
    using Script = std::function<int(DialogModel&)>;
    void Queue(Script script) { m_scripts.push_back(std::move(script)); }
    int DoModal(DialogModel& dialog) override;
    int Shown() const { return m_nShown; }

private:
    std::deque<Script> m_scripts;
    int m_nShown = 0;
};

}  // namespace rastovec::app
