// The platform layer: what the system needs from a windowing platform (message boxes, status
// panes, the wait cursor, web pages, progress windows, the message pump and the clock), as one
// small interface. The desktop supplies a Qt implementation; tests and the batch front end use
// HeadlessPlatform (headless_platform.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rastovec::core {

enum class MessageBoxKind { Ok, YesNo, YesNoCancel };

// Answers keep the values the system's message boxes have always returned.
enum class MessageBoxAnswer : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

enum class StatusPane { Message = 0, Coordinates = 1 };

class ProgressWindow;

// One row of a tool window's table: a label and its value.
struct InfoRow {
    std::string label;
    std::string value;
    bool operator==(const InfoRow&) const = default;
};

// Whoever owns a progress window hears of its Cancel button through this.
class ProgressWindowOwner {
public:
    virtual void OnCancel() = 0;

protected:
    ~ProgressWindowOwner() = default;
};

// One modeless progress window: caption, the status line (control 1044), a bar with a 16-bit
// range, and the tips window beside it. Destroying the object destroys the window (and the tips
// window with it).
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    virtual void SetCaption(std::string_view text) = 0;
    virtual void SetItemText(int controlId, std::string_view text) = 0;
    virtual void SetRange(uint16_t lower, uint16_t upper) = 0;
    virtual void SetPos(int position) = 0;
    // Opens the tips window (dialog 180) beside the progress window.
    virtual void ShowTips() = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Shows a modal message box and waits for the answer.
    virtual MessageBoxAnswer MessageBox(std::string_view text, MessageBoxKind kind) = 0;

    // False when there is no main window or it has no status bar; the status helpers then show
    // nothing.
    virtual bool HasStatusBar() const = 0;
    // Sets a status pane's text and repaints the bar at once.
    virtual void SetStatusText(StatusPane pane, std::string_view text) = 0;

    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // Opens an address (a web page or a local file) in the default browser; false on failure.
    virtual bool OpenUrl(std::u16string_view address) = 0;

    // Starts a program with these arguments (the program first) and does not wait for it;
    // no shell sees them. False when it could not be started.
    virtual bool StartProcess(const std::vector<std::string>& argv) = 0;

    // Creates and shows a progress window, centred on the screen, with no parent.
    virtual std::unique_ptr<ProgressWindow> CreateProgressWindow(ProgressWindowOwner& owner) = 0;

    // Dispatches every pending message of the user-interface thread, then returns.
    virtual void PumpMessages() = 0;

    // Calendar time in whole seconds (the C library's time()).
    virtual int64_t Now() = 0;

    // The information tool window (Query Line Info): a small window of its own beside the
    // main window, titled `title`, listing the rows. A later call replaces the rows of the
    // window already there, and shows it again when the user has closed it. A platform without
    // windows shows nothing.
    virtual void ShowInfoWindow(std::string_view title, const std::vector<InfoRow>& rows) {
        (void)title;
        (void)rows;
    }
};

// The platform every layer talks to. Defaults to a quiet headless platform until a front end
// installs its own; SetPlatform(nullptr) goes back to that default.
Platform& GetPlatform();
void SetPlatform(Platform* platform);

// Installs a platform for the lifetime of the guard and restores the previous one afterwards.
class ScopedPlatform {
public:
    explicit ScopedPlatform(Platform& platform);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    Platform* m_pPrevious;
};

// RAII wait cursor.
class WaitCursor {
public:
    WaitCursor() { GetPlatform().BeginWaitCursor(); }
    ~WaitCursor() { GetPlatform().EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// UTF-16 address to UTF-8, for messages and for platforms that take narrow strings.
std::string ToUtf8(std::u16string_view text);

}  // namespace rastovec::core
