// Command routing of the application model: every numbered command of the menus, the toolbar
// and the accelerators is offered to the active view, its document, the active child frame,
// the main frame and the application, in that order; the first of them with an entry for the
// id handles it. Each class declares one static table of {id, handler, update handler}; an id
// that nobody has an entry for is disabled. While a long command runs under its progress
// window the router is busy and refuses every command, so events pumped at the operation's
// checkpoints cannot start a second one.
#pragma once

#include <string>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace rastovec::app {

class CRastoApp;

// What a menu entry or toolbar button shows.
struct CommandUi {
    bool bEnabled = false;
    bool bChecked = false;
    std::string text;  // the entry's text as it is now; empty: as the menu has it
    bool operator==(const CommandUi&) const = default;
};

// One entry of a class's command table. The handler may be null for an entry that only has an
// update rule (it can then not be carried out); a null update handler means "enabled, no
// check mark".
template <class T>
struct CommandEntry {
    unsigned id;
    void (T::*handler)();
    void (T::*update)(CommandUi&);
};

// A receiver of commands: its class's static table, then entries added at run time (the
// desktop registers the commands that need its file dialogs, printing or windows there).
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // With ui null: carries out command id. With ui set: fills in its state. False when this
    // target has no entry for the id (the router then asks the next one).
    bool OnCmdMsg(unsigned id, CommandUi* ui);

    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CommandUi&)>;
    // Adds an entry at run time, looked up after the class's table; a second entry for the
    // same id replaces the first.
    void AddCommand(unsigned id, Handler handler, UpdateHandler update = {});
    void RemoveCommand(unsigned id);

protected:
    // The class's own table (see DispatchCommandTable); false when the id is not in it.
    virtual bool OnClassCommand(unsigned id, CommandUi* ui) = 0;

private:
    struct RuntimeEntry {
        unsigned id;
        Handler handler;
        UpdateHandler update;
    };
    std::vector<RuntimeEntry> m_runtimeEntries;
};

// Looks id up in a class's static table and runs the handler or the update rule of the entry.
template <class T>
bool DispatchCommandTable(T& target, std::span<const CommandEntry<T>> table, unsigned id, CommandUi* ui) {
    for (const CommandEntry<T>& entry : table) {
        if (entry.id != id) continue;
        if (ui) {
            *ui = CommandUi{true, false, {}};
            if (entry.update) (target.*entry.update)(*ui);
            return true;
        }
        if (!entry.handler) return false;
        (target.*entry.handler)();
        return true;
    }
    return false;
}

class CCommandRouter {
public:
    explicit CCommandRouter(CRastoApp& app) : m_app(app) {}

    // Carries out a command: false (and nothing happens) while busy, when the command is
    // disabled, or when nobody has a handler for it.
    bool Execute(unsigned id);
    // Enabled and checked state; everything is disabled while busy, and an id that no target
    // has an entry for is disabled.
    CommandUi GetState(unsigned id);

    // True while a long command runs under its progress window.
    static bool IsBusy();

    // The targets a command is offered to, in order (those that exist now).
    std::vector<CCmdTarget*> Route() const;

private:
    CRastoApp& m_app;
};

// Marks the router busy for the lifetime of the scope; scopes nest.
class CommandBusyScope {
public:
    CommandBusyScope();
    ~CommandBusyScope();
    CommandBusyScope(const CommandBusyScope&) = delete;
    CommandBusyScope& operator=(const CommandBusyScope&) = delete;
};

}  // namespace rastovec::app
