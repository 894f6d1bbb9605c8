// The progress window on Qt.
#include "desktop/progress_window.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

#include "core/progress_dlg.h"
#include "desktop/qt_platform.h"
#include "desktop/template_dialog.h"
#include "desktop/tips_window.h"
#include "res/dialog_templates.h"

namespace rastovec::desktop {

// Shows a running operation's progress in a modeless dialog built from a template, and passes the
// user's wish to stop to the owner. The Cancel button, Escape and a close request all end in the
// owner's OnCancel, and none of the three handlers here closes the window. The dialog is
// registered with the platform as a pump window from construction until destruction. It is held by
// a guarded pointer, which is null when the template could not be built or the parent has already
// deleted the dialog.
ProgressWindowQt::ProgressWindowQt(QtPlatform& platform, core::ProgressWindowOwner& owner)
    : m_platform(platform), m_owner(owner), m_pDialog(BuildTemplateDialog(core::kIddProgress, platform.MainWindow())) {
    if (!m_pDialog) return;
    m_pDialog->setObjectName(QStringLiteral("progress"));
    // Modeless: the operation runs while it is shown.
    m_pDialog->setWindowModality(Qt::NonModal);
    m_pDialog->installEventFilter(this);
    m_pBar = qobject_cast<QProgressBar*>(FindControlWidget(m_pDialog, core::kIdcProgress));
    if (auto* cancel = qobject_cast<QAbstractButton*>(FindControlWidget(m_pDialog, res::IDC_CANCEL)))
        QObject::connect(cancel, &QAbstractButton::clicked, this, [this] { m_owner.OnCancel(); });
    m_platform.AddPumpWindow(m_pDialog);
    m_pDialog->show();
}

ProgressWindowQt::~ProgressWindowQt() {
    // The tips window was created on the dialog, so it goes while the dialog still exists.
    m_pTips.reset();
    m_platform.RemovePumpWindow(m_pDialog);
    // The window's own last events (hiding, closing) are not Cancel.
    if (m_pDialog) m_pDialog->removeEventFilter(this);
    delete m_pDialog.data();
}

bool ProgressWindowQt::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_pDialog) return false;
    const bool escape = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    if (escape || event->type() == QEvent::Close) {
        // The window stays open until its operation ends it.
        event->ignore();
        m_owner.OnCancel();
        // Swallowing the event keeps QDialog from handling it itself, which would hide the window.
        return true;
    }
    return false;
}

void ProgressWindowQt::SetCaption(std::string_view text) {
    if (m_pDialog) m_pDialog->setWindowTitle(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void ProgressWindowQt::SetItemText(int controlId, std::string_view text) {
    QWidget* control = FindControlWidget(m_pDialog, controlId);
    const QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (auto* label = qobject_cast<QLabel*>(control)) label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(value);
}

void ProgressWindowQt::SetRange(uint16_t lower, uint16_t upper) {
    m_nLower = lower;
    m_nUpper = upper;
    if (!m_pBar) return;
    // An empty range shows an empty bar (an equal pair would make Qt's bar a busy indicator).
    m_pBar->setRange(m_nLower, std::max(m_nUpper, m_nLower + 1));
    // SetRange(5, 5) gives the bar 5 to 6 with value 5, which shows as empty.
    m_pBar->setValue(m_nLower);
}

void ProgressWindowQt::SetPos(int position) {
    if (!m_pBar) return;
    // The bounds stored here count, not the widened ones: after SetRange(5, 5), position 6 is held
    // at 5. Taking the larger bound also keeps clamp's limits in order when upper is below lower.
    const int top = std::max(m_nUpper, m_nLower);
    m_pBar->setValue(std::clamp(position, m_nLower, top));
}

void ProgressWindowQt::ShowTips() {
    if (!m_pTips && m_pDialog) m_pTips = std::make_unique<TipsWindow>(m_pDialog);
}

}  // namespace rastovec::desktop
