// ChildWindow: the document window around one view widget.
#include "desktop/child_window.h"

#include "app/command_router.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "desktop/artwork.h"
#include "desktop/view_widget.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

namespace rastovec::desktop {

ChildWindow::ChildWindow(app::CMainFrame& mainFrame, app::CChildFrame& frame, QWidget* parent)
    : QMdiSubWindow(parent), m_mainFrame(mainFrame), m_pFrame(&frame) {
    setAttribute(Qt::WA_DeleteOnClose, false);  // the model decides when a window goes
    // The system menu's Close comes with the platform's close keys (Ctrl+F4 or Ctrl+W), bound
    // once per window and so ambiguous, and doing nothing, as soon as two windows are open.
    // The program's keys are the main window's; the menu keeps its entries without keys.
    if (QMenu* menu = systemMenu())
        for (QAction* action : menu->actions()) action->setShortcuts({});
    // The document icon in the title bar and, while maximised, in the menu bar; Qt would put
    // its own logo there, since the window has no icon when it is made.
    setWindowIcon(DocumentIcon());
    // The widget draws the view model the frame owns, so commands and drawing share one view.
    m_pViewWidget = new ViewWidget(*frame.GetActiveView(), this);
    setWidget(m_pViewWidget);
    connect(m_pViewWidget, &ViewWidget::focused, this, [this] {
        if (m_pFrame) m_mainFrame.MDIActivate(m_pFrame);
    });
    UpdateTitle();
}

ChildWindow::~ChildWindow() = default;

// The document's file name; ":n" when the document has more than one window (n counting its
// windows in the order they were opened); a leading "*" while the picture or its polylines
// hold changes that no save has written.
void ChildWindow::UpdateTitle() {
    if (!m_pFrame || !m_pFrame->GetActiveDocument()) return;
    const app::CRastoDoc& doc = *m_pFrame->GetActiveDocument();
    QString title = QString::fromStdString(doc.GetTitle());
    const auto& views = doc.GetViews();
    if (views.size() > 1) {
        const auto it = std::find(views.begin(), views.end(), m_pFrame->GetActiveView());
        if (it != views.end()) title += QStringLiteral(":%1").arg(it - views.begin() + 1);
    }
    if (doc.IsModified() || doc.IsVectorsModified()) title.prepend(QLatin1Char('*'));
    if (title != windowTitle()) setWindowTitle(title);
}

void ChildWindow::DetachFromModel() {
    m_pFrame = nullptr;
    if (m_pViewWidget) {
        setWidget(nullptr);
        delete m_pViewWidget;
        m_pViewWidget = nullptr;
    }
    hide();
    deleteLater();
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    // Qt never closes the window by itself: the model asks its questions and, when the window
    // may go, destroys its frame, which detaches this window.
    event->ignore();
    if (!m_pFrame || app::CCommandRouter::IsBusy()) return;
    if (m_mainFrame.CanCloseFrame(m_pFrame)) m_mainFrame.DestroyChildFrame(m_pFrame);
}

}  // namespace rastovec::desktop
