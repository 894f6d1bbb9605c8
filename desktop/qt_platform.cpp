// The platform layer on Qt.
#include "desktop/qt_platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <ctime>

#include "core/shell.h"
#include "desktop/histogram_window.h"
#include "desktop/progress_window.h"
#include "res/string_ids.h"

namespace rastovec::desktop {

// While events are pumped, drops input for every window that does not take it.
class QtPlatform::InputGate : public QObject {
public:
    explicit InputGate(const QtPlatform& platform) : m_platform(platform) {}

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!m_platform.IsPumping() || !IsInput(event)) return false;
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (!widget) {
            // Shortcuts reach their actions, which are no windows: none belongs to a progress
            // window, so every one is dropped. Other input reaches widgets after its window.
            return event->type() == QEvent::Shortcut;
        }
        if (m_platform.TakesInput(widget)) return false;
        event->ignore();  // a dropped close request leaves the window open
        return true;
    }

private:
    static bool IsInput(const QEvent* event) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            // The user's close request through the window system; a window the program
            // closes itself (a splash on its timer) closes.
            return event->spontaneous();
        default:
            return false;
        }
    }

    const QtPlatform& m_platform;
};

QtPlatform::QtPlatform() : m_pGate(std::make_unique<InputGate>(*this)) { qApp->installEventFilter(m_pGate.get()); }

QtPlatform::~QtPlatform() {
    if (qApp) qApp->removeEventFilter(m_pGate.get());
    while (m_nWaitCursor > 0) EndWaitCursor();
}

void QtPlatform::SetMainWindow(QWidget* window) { m_pMainWindow = window; }

void QtPlatform::SetStatusPanes(QLabel* message, QLabel* coordinates) {
    m_pPanes[0] = message;
    m_pPanes[1] = coordinates;
}

void QtPlatform::AddPumpWindow(QWidget* window) { m_pumpWindows.emplace_back(window); }

void QtPlatform::RemovePumpWindow(QWidget* window) {
    std::erase_if(m_pumpWindows, [window](const QPointer<QWidget>& w) { return w.isNull() || w == window; });
}

bool QtPlatform::TakesInput(const QWidget* receiver) const {
    // A progress window, anything inside it or owned by it (its tips window), and a modal
    // window opened during the pump (a message box of the operation); not a modal dialog
    // that was open already, whose buttons would start its command a second time.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == m_pModalBeforePump) modal = nullptr;
    for (const QWidget* top = receiver->window(); top; top = top->parentWidget() ? top->parentWidget()->window() : nullptr) {
        if (top == modal && top != m_pMainWindow) return true;
        for (const QPointer<QWidget>& window : m_pumpWindows)
            if (window == top) return true;
    }
    return false;
}

// ---- message boxes --------------------------------------------------------------------

core::MessageBoxAnswer QtPlatform::MessageBox(std::string_view text, core::MessageBoxKind kind) {
    using core::MessageBoxAnswer;
    using core::MessageBoxKind;
    const char* title = core::LoadResString(res::IDS_APP_TITLE);
    QMessageBox box(m_pMainWindow);
    box.setWindowTitle(QString::fromUtf8(title ? title : ""));
    // File names and numbers go into these texts: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    switch (kind) {
    case MessageBoxKind::Ok:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageBoxKind::YesNo:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case MessageBoxKind::YesNoCancel:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return MessageBoxAnswer::Yes;
    case QMessageBox::No:
        return MessageBoxAnswer::No;
    case QMessageBox::Cancel:
        return MessageBoxAnswer::Cancel;
    case QMessageBox::Ok:
        return MessageBoxAnswer::Ok;
    default:
        // Closed some other way: the answer that changes nothing.
        return kind == MessageBoxKind::Ok ? MessageBoxAnswer::Ok
             : kind == MessageBoxKind::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Cancel;
    }
}

// ---- status panes ---------------------------------------------------------------------

bool QtPlatform::HasStatusBar() const { return !m_pPanes[0].isNull(); }

void QtPlatform::SetStatusText(core::StatusPane pane, std::string_view text) {
    QLabel* label = m_pPanes[pane == core::StatusPane::Coordinates ? 1 : 0];
    if (!label) return;
    // A hidden bar keeps the text for when it is shown again.
    label->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Shown at once: the caller may go straight on into a long computation.
    if (label->isVisible()) label->repaint();
}

// ---- wait cursor ----------------------------------------------------------------------

void QtPlatform::BeginWaitCursor() {
    if (m_nWaitCursor++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtPlatform::EndWaitCursor() {
    if (m_nWaitCursor == 0) return;  // an end without a begin changes nothing
    if (--m_nWaitCursor == 0) QApplication::restoreOverrideCursor();
}

// ---- addresses and processes ----------------------------------------------------------

bool QtPlatform::OpenUrl(std::u16string_view address) {
    const QString text = QString::fromUtf16(address.data(), static_cast<qsizetype>(address.size()));
    if (text.isEmpty()) return false;
    QUrl url;
    if (QDir::isAbsolutePath(text)) {
        // A local page: it must be there, or the browser would only show an error of its own.
        if (!QFileInfo(text).isFile()) return false;
        url = QUrl::fromLocalFile(text);
    } else {
        url = QUrl(text, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty()) return false;
        if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile()) return false;
    }
    return QDesktopServices::openUrl(url);
}

bool QtPlatform::StartProcess(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return false;
    QStringList arguments;
    for (size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
    // The arguments go to the program as they are: no shell reads them.
    return QProcess::startDetached(QString::fromStdString(argv.front()), arguments);
}

// ---- progress, pump, clock ------------------------------------------------------------

std::unique_ptr<core::ProgressWindow> QtPlatform::CreateProgressWindow(core::ProgressWindowOwner& owner) {
    return std::make_unique<ProgressWindowQt>(*this, owner);
}

void QtPlatform::PumpMessages() {
    if (m_nPumpDepth++ == 0) m_pModalBeforePump = QApplication::activeModalWidget();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (--m_nPumpDepth == 0) m_pModalBeforePump = nullptr;
}

int64_t QtPlatform::Now() { return static_cast<int64_t>(std::time(nullptr)); }

// ---- the line information window ------------------------------------------------------

void QtPlatform::ShowInfoWindow(std::string_view title, const std::vector<core::InfoRow>& rows) {
    const bool made = !m_pInfoWindow;
    if (made) m_pInfoWindow = new LineInfoWindow(m_pMainWindow);  // owned by the main window
    m_pInfoWindow->SetRows(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())), rows);
    if (made && m_pMainWindow) {
        // Inside the main window's top-right corner, clear of the menu and tool bars, and below
        // the histogram window when that is shown there, so that neither hides the other.
        m_pInfoWindow->adjustSize();
        const QRect frame = m_pMainWindow->frameGeometry();
        int top = frame.top() + 120;
        for (const HistogramWindow* histogram : m_pMainWindow->findChildren<HistogramWindow*>())
            if (histogram->isVisible()) top = std::max(top, histogram->frameGeometry().bottom() + 12);
        m_pInfoWindow->move(frame.right() - m_pInfoWindow->width() - 40, top);
    }
    m_pInfoWindow->show();
    m_pInfoWindow->raise();
}

}  // namespace rastovec::desktop
