// The platform layer on Qt: message boxes, the status panes, the wait cursor, addresses and
// processes, progress windows with their tips window, the message pump and the clock.
#pragma once

#include <QPointer>

#include <memory>
#include <vector>

#include "core/platform.h"
#include "desktop/line_info_window.h"

class QLabel;
class QWidget;

namespace rastovec::desktop {

class QtPlatform : public core::Platform {
public:
    QtPlatform();  // needs the QApplication to exist
    ~QtPlatform() override;
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    // The main window: owner of message boxes and progress windows; while a progress window
    // pumps events in PumpMessages, input to every other window is blocked.
    void SetMainWindow(QWidget* window);
    // The status bar's labels for pane 0 (messages) and pane 1 (coordinates).
    void SetStatusPanes(QLabel* message, QLabel* coordinates);

    // The windows that take input while events are pumped: progress windows register here
    // (their tips windows, owned by them, come with them).
    void AddPumpWindow(QWidget* window);
    void RemovePumpWindow(QWidget* window);
    bool IsPumping() const { return m_nPumpDepth > 0; }
    QWidget* MainWindow() const { return m_pMainWindow; }

    core::MessageBoxAnswer MessageBox(std::string_view text, core::MessageBoxKind kind) override;
    bool HasStatusBar() const override;
    void SetStatusText(core::StatusPane pane, std::string_view text) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool OpenUrl(std::u16string_view address) override;
    bool StartProcess(const std::vector<std::string>& argv) override;
    std::unique_ptr<core::ProgressWindow> CreateProgressWindow(core::ProgressWindowOwner& owner) override;
    // Dispatches every pending event; input meant for any window but a progress window (or a
    // message box it opened) is dropped meanwhile, so no command can start inside an operation.
    void PumpMessages() override;
    int64_t Now() override;
    // The line information window, a tool window of the main window, made on first use and
    // placed near the main window's top-right corner; shown again and raised at each call.
    void ShowInfoWindow(std::string_view title, const std::vector<core::InfoRow>& rows) override;
    LineInfoWindow* InfoWindow() const { return m_pInfoWindow; }

private:
    class InputGate;
    bool TakesInput(const QWidget* receiver) const;

    QPointer<QWidget> m_pMainWindow;
    QPointer<QWidget> m_pModalBeforePump;  // the modal dialog open when the pump began
    QPointer<QLabel> m_pPanes[2];
    std::vector<QPointer<QWidget>> m_pumpWindows;
    std::unique_ptr<InputGate> m_pGate;
    QPointer<LineInfoWindow> m_pInfoWindow;
    int m_nWaitCursor = 0;
    int m_nPumpDepth = 0;
};

}  // namespace rastovec::desktop
