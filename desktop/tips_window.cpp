// The tips window on Qt.
#include "desktop/tips_window.h"

#include <QDialog>

#include "core/progress_dlg.h"
#include "desktop/qt_dialog_host.h"
#include "desktop/template_dialog.h"

namespace rastovec::desktop {

// Binds the template's dialog to the model before showing it; when no template is found, Dialog()
// stays null and no binding exists.
TipsWindow::TipsWindow(QWidget* owner) : m_pDialog(BuildTemplateDialog(app::kIddTips, owner)) {
    if (!m_pDialog) return;
    m_pDialog->setObjectName(QStringLiteral("tips"));
    // Modeless: the operation goes on while it is open.
    m_pDialog->setWindowModality(Qt::NonModal);
    m_pBinding = std::make_unique<DialogBinding>(m_model, *m_pDialog);
    m_pBinding->Initialise();
    if (owner) {
        const QRect frame = owner->frameGeometry();
        // Edges are exclusive: left 100 and width 400 give 500, where QRect::right() would give
        // 499.
        const core::TipsPlacement place =
            core::PlaceTipsBeside({frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()});
        owner->move(place.ownerX, place.ownerY);
        m_pDialog->move(place.tipsX, place.tipsY);
    }
    m_pDialog->show();
}

TipsWindow::~TipsWindow() {
    m_pBinding.reset();
    // An owner destroyed earlier takes the dialog with it; the QPointer is then null and delete
    // does nothing.
    delete m_pDialog.data();
}

}  // namespace rastovec::desktop
