// The current dialog host and the scripted headless host.
#include "app/dialog_host.h"

namespace rastovec::app {

namespace {
DialogHost* g_pHost = nullptr;
ScriptedDialogHost& DefaultHost() {
    static ScriptedDialogHost host;
    return host;
}
}  // namespace

DialogHost& GetDialogHost() { return g_pHost ? *g_pHost : DefaultHost(); }
void SetDialogHost(DialogHost* host) { g_pHost = host; }

int ScriptedDialogHost::DoModal(DialogModel& dialog) {
    ++m_nShown;
    if (m_scripts.empty()) return IDOK;
    Script script = std::move(m_scripts.front());
    m_scripts.pop_front();
    return script(dialog);
}

}  // namespace rastovec::app
