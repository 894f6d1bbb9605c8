// ChildWindow: one document window of the main window's MDI area, the desktop's side of a
// CChildFrame. It holds the view widget of the frame's view, shows the document's file name
// as its title, makes its frame the active one when it is activated, and asks the model
// before it closes.
#pragma once

#include "app/frames.h"

#include <QMdiSubWindow>

namespace rastovec::desktop {

class ViewWidget;

class ChildWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    ChildWindow(app::CMainFrame& mainFrame, app::CChildFrame& frame, QWidget* parent = nullptr);
    ~ChildWindow() override;

    // The model's window, null once the model has destroyed it.
    app::CChildFrame* Frame() const { return m_pFrame; }
    ViewWidget* View() const { return m_pViewWidget; }
    // The title: the file name of the document's path.
    void UpdateTitle();
    // The model is destroying the frame: the view widget goes at once (its view model goes
    // with the frame), the window itself when control is back in the event loop.
    void DetachFromModel();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    app::CMainFrame& m_mainFrame;
    app::CChildFrame* m_pFrame;
    ViewWidget* m_pViewWidget = nullptr;
};

}  // namespace rastovec::desktop
