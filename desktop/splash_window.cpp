// The start-up splash.
#include "desktop/splash_window.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "desktop/template_dialog.h"
#include "res/resource_ids.h"

namespace rastovec::desktop {

namespace {

QPointer<QDialog> g_pSplash;

// Lives inside the splash window: closes it on its timer or on the first press, which no
// other window then sees.
class SplashCloser : public QObject {
public:
    SplashCloser(QDialog& splash, int milliseconds) : QObject(&splash), m_splash(splash) {
        qApp->installEventFilter(this);
        QTimer::singleShot(milliseconds, this, [this] { Close(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (m_bClosed) return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Claimed, so the press does not fire a shortcut on its way to being swallowed.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick:
            Close();
            return true;
        default:
            return false;
        }
    }

private:
    void Close() {
        if (m_bClosed) return;
        m_bClosed = true;
        qApp->removeEventFilter(this);
        if (g_pSplash == &m_splash) g_pSplash = nullptr;
        m_splash.close();  // deletes itself, and this with it
    }

    QDialog& m_splash;
    bool m_bClosed = false;
};

}  // namespace

void ShowSplash(QWidget* mainWindow, int milliseconds) {
    if (mainWindow && mainWindow->isMinimized()) return;
    if (g_pSplash) return;  // one at a time
    QDialog* splash = BuildTemplateDialog(res::IDD_SPLASH, mainWindow);
    if (!splash) return;
    splash->setObjectName(QStringLiteral("splash"));
    splash->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    QScreen* screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect place(QPoint(), splash->size());
        place.moveCenter(screen->availableGeometry().center());
        splash->move(place.topLeft());
    }
    new SplashCloser(*splash, milliseconds);
    g_pSplash = splash;
    splash->show();
}

QWidget* CurrentSplash() { return g_pSplash && g_pSplash->isVisible() ? g_pSplash.data() : nullptr; }

}  // namespace rastovec::desktop
