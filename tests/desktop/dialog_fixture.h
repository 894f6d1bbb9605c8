// Test fixture for the option dialogs in the running desktop: the real start-up with a picture
// open, the Qt dialog host building every dialog from its template (the shell fixture's
// scripted host replaced), a headless platform recording the refusal messages, and helpers
// that play the user on a modal dialog through its real controls.
#pragma once

#include "desktop/qt_dialog_host.h"
#include "desktop/splash_window.h"
#include "desktop/template_dialog.h"
#include "tests/desktop/shell_fixture.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace rastovec::testing {

class DialogShell : public DesktopShell {
protected:
    void SetUp() override {
        ASSERT_EQ(Start(), 0);
        // The splash swallows the first press anywhere; the dialogs' clicks are the user's.
        if (QWidget* splash = desktop::CurrentSplash()) splash->close();
        QApplication::processEvents();
        ASSERT_EQ(desktop::CurrentSplash(), nullptr);
        m_saved = App();
        m_host.SetParent(&Window());
        app::SetDialogHost(&m_host);
    }
    void TearDown() override {
        static_cast<app::CRastoSettings&>(App()) = m_saved;
        app::SetDialogHost(&m_dialogs);
    }
    // A picture opened in its own window; its view is the active one.
    app::CRastoView& OpenPicture(const std::string& path) {
        EXPECT_NE(App().OpenDocumentFile(path), nullptr);
        QApplication::processEvents();
        return *MainFrame().MDIGetActive()->GetActiveView();
    }
    app::CRastoView& View() { return *MainFrame().MDIGetActive()->GetActiveView(); }

    // Plays the user on the next modal dialog once it is open and active; a dialog the script
    // leaves open is cancelled, so a failing script cannot hang the test.
    static void WhenDialogOpens(std::function<void(QDialog&)> script) {
        QTimer::singleShot(0, qApp, [script] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no dialog opened";
            QPointer<QDialog> alive = dialog;
            // The main window is the dialog's transient parent, so the dialog's window counts
            // as active before it has the focus: wait until it is the application's active
            // window, where the focus changes are told.
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
            script(*dialog);
            if (alive && alive->isVisible()) {
                ADD_FAILURE() << "the script left the dialog open";
                alive->reject();
            }
        });
    }
    template <class T>
    static T* Control(QDialog& dialog, int id) {
        T* control = qobject_cast<T*>(desktop::FindControlWidget(&dialog, id));
        EXPECT_NE(control, nullptr) << "control " << id;
        return control;
    }
    // Clicks into an edit (the focus moves there as by the mouse) and replaces its text by
    // typing.
    static void TypeInto(QDialog& dialog, int id, const QString& text) {
        QLineEdit* edit = Control<QLineEdit>(dialog, id);
        if (!edit) return;
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // A left click on a button, radio button or check box, on its box rather than its text.
    static void ClickButton(QDialog& dialog, int id) {
        QWidget* button = Control<QWidget>(dialog, id);
        if (button) QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
    }

    desktop::QtDialogHost m_host;
    app::CRastoSettings m_saved;
};

}  // namespace rastovec::testing
