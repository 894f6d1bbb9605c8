// The command router, the run-time entries of command targets and the busy flag.
#include "app/command_router.h"

#include "app/frames.h"
#include "app/rasto_app.h"
#include "app/rasto_view.h"

#include <algorithm>

namespace rastovec::app {

namespace {
// Long commands nest (a command may run another's steps); the router is busy while any runs.
int g_nBusy = 0;
}  // namespace

CommandBusyScope::CommandBusyScope() { ++g_nBusy; }
CommandBusyScope::~CommandBusyScope() { --g_nBusy; }

bool CCommandRouter::IsBusy() { return g_nBusy > 0; }

// ---- CCmdTarget -----------------------------------------------------------------------

bool CCmdTarget::OnCmdMsg(unsigned id, CommandUi* ui) {
    if (OnClassCommand(id, ui)) return true;
    for (const RuntimeEntry& entry : m_runtimeEntries) {
        if (entry.id != id) continue;
        if (ui) {
            *ui = CommandUi{true, false, {}};
            if (entry.update) entry.update(*ui);
            return true;
        }
        if (!entry.handler) return false;
        // A copy: the handler may remove or replace its own entry.
        const Handler handler = entry.handler;
        handler();
        return true;
    }
    return false;
}

void CCmdTarget::AddCommand(unsigned id, Handler handler, UpdateHandler update) {
    RemoveCommand(id);
    m_runtimeEntries.push_back(RuntimeEntry{id, std::move(handler), std::move(update)});
}

void CCmdTarget::RemoveCommand(unsigned id) {
    std::erase_if(m_runtimeEntries, [id](const RuntimeEntry& entry) { return entry.id == id; });
}

// ---- CCommandRouter -------------------------------------------------------------------

std::vector<CCmdTarget*> CCommandRouter::Route() const {
    std::vector<CCmdTarget*> route;
    CMainFrame* mainFrame = m_app.GetMainFrame();
    CChildFrame* child = mainFrame ? mainFrame->MDIGetActive() : nullptr;
    if (child) {
        if (CRastoView* view = child->GetActiveView()) {
            route.push_back(view);
            route.push_back(&view->GetDocument());
        }
        route.push_back(child);
    }
    if (mainFrame) route.push_back(mainFrame);
    route.push_back(&m_app);
    return route;
}

CommandUi CCommandRouter::GetState(unsigned id) {
    if (IsBusy()) return {};
    CommandUi ui;
    for (CCmdTarget* target : Route())
        if (target->OnCmdMsg(id, &ui)) return ui;
    return {};  // nobody has an entry: disabled
}

bool CCommandRouter::Execute(unsigned id) {
    // A disabled entry cannot be chosen, whether from a menu, a button or a key.
    if (!GetState(id).bEnabled) return false;
    for (CCmdTarget* target : Route()) {
        CommandUi ui;
        if (!target->OnCmdMsg(id, &ui)) continue;
        // The first target with an entry owns the command; the handler may close the window
        // it came through, so nothing of the route is touched afterwards.
        return target->OnCmdMsg(id, nullptr);
    }
    return false;
}

}  // namespace rastovec::app
