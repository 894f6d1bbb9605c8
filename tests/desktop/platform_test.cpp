// The platform layer on Qt: message boxes answered by clicking their buttons, the status
// panes, the wait cursor, addresses, processes started without a shell, and the splash.
#include "desktop/qt_platform.h"
#include "desktop/splash_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/desktop/counting_window.h"

#include <functional>

#include "core/shell.h"

namespace rastovec::desktop {
namespace {

using core::MessageBoxAnswer;
using core::MessageBoxKind;

// Calls `act` on the first message box that opens (polled from the event loop it runs).
void WhenMessageBoxOpens(std::function<void(QMessageBox&)> act) {
    // The timer and its copy of `act` outlive this function, so call it before the blocking call
    // that opens the box. Locals that `act` holds by reference must still exist when the box
    // appears.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs, so a tick during the press cannot call it twice. The
            // deletion is deferred because this code runs inside the timer's own signal.
            poll->stop();
            poll->deleteLater();
            act(*box);
        }
    });
    // There is no limit on the polling: if no box opens, the timer goes on and acts on the next
    // one that does.
    poll->start(5);
}

// One row: the kind asked for and the button to press, then the answer, button set and icon
// expected for them.
struct BoxCase {
    MessageBoxKind kind;
    QMessageBox::StandardButton press;  // NoButton: Escape
    MessageBoxAnswer answer;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
};

// `MessageBox` blocks until it is answered, so each row sets up its press first and compares
// afterwards what the callback recorded.
TEST(QtPlatformMessageBox, EachKindShowsItsButtonsAndIconAndGivesTheAnswerPressed) {
    const BoxCase cases[] = {
        {MessageBoxKind::Ok, QMessageBox::Ok, MessageBoxAnswer::Ok, QMessageBox::Ok, QMessageBox::Warning},
        {MessageBoxKind::YesNo, QMessageBox::Yes, MessageBoxAnswer::Yes, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Question},
        {MessageBoxKind::YesNo, QMessageBox::No, MessageBoxAnswer::No, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Question},
        {MessageBoxKind::YesNoCancel, QMessageBox::Yes, MessageBoxAnswer::Yes,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question},
        {MessageBoxKind::YesNoCancel, QMessageBox::No, MessageBoxAnswer::No,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question},
        {MessageBoxKind::YesNoCancel, QMessageBox::Cancel, MessageBoxAnswer::Cancel,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question},
        {MessageBoxKind::YesNoCancel, QMessageBox::NoButton, MessageBoxAnswer::Cancel,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question},
    };
    QtPlatform platform;
    for (const BoxCase& c : cases) {
        QString title, text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenMessageBoxOpens([&](QMessageBox& box) {
            // Copied before the press, since the press ends the box and its properties are
            // compared only after `MessageBox` has returned.
            title = box.windowTitle();
            text = box.text();
            buttons = box.standardButtons();
            icon = box.icon();
            // Escape has no button to look up, so it is sent as a key. In its row the box has a
            // Cancel button, and the answer must be the same as for clicking that.
            if (c.press == QMessageBox::NoButton) QTest::keyClick(&box, Qt::Key_Escape);
            else box.button(c.press)->click();
        });
        // Markup in a message (a file name, say) is shown as it stands.
        const MessageBoxAnswer answer = platform.MessageBox("Save <b>a&b.bmp</b>?", c.kind);
        // The kind and button are printed because all rows share this line, and a failure would
        // not show which row it came from.
        EXPECT_EQ(answer, c.answer) << static_cast<int>(c.kind) << " " << c.press;
        EXPECT_EQ(title, "Rasto");
        EXPECT_EQ(text, "Save <b>a&b.bmp</b>?");
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(icon, c.icon);
    }
}

TEST(QtPlatformStatus, PanesTakeTheirTextsAlsoWhileTheBarIsHidden) {
    QtPlatform platform;
    EXPECT_FALSE(platform.HasStatusBar());
    platform.SetStatusText(core::StatusPane::Message, "nowhere");  // no bar: nothing happens

    QWidget bar;
    auto* message = new QLabel(&bar);
    auto* coordinates = new QLabel(&bar);
    platform.SetStatusPanes(message, coordinates);
    ASSERT_TRUE(platform.HasStatusBar());
    {
        // `ShowStatusText` takes no platform argument, so this one is installed for the two calls.
        // Index 0 reaches the message label and 1 the coordinates label.
        core::ScopedPlatform installed(platform);
        core::ShowStatusText(0, "Thinning %d%%", 40);
        core::ShowStatusText(1, "X %5d, Y %5d", 12, 345);
    }
    EXPECT_EQ(message->text(), "Thinning 40%");
    // `%5d` pads to five characters: 12 gets three spaces and 345 two, each after the space
    // already in the format.
    EXPECT_EQ(coordinates->text(), "X    12, Y   345");

    bar.show();
    // No events are processed between this call and the check, so the label must hold the text
    // when the call returns.
    platform.SetStatusText(core::StatusPane::Message, "shown at once");
    EXPECT_EQ(message->text(), "shown at once");
    bar.hide();
    platform.SetStatusText(core::StatusPane::Message, "kept while hidden");
    bar.show();
    EXPECT_EQ(message->text(), "kept while hidden");
}

TEST(QtPlatformCursor, WaitCursorNestsAndAnUnmatchedEndChangesNothing) {
    QtPlatform platform;
    // The override cursor belongs to the whole application, so one left over from elsewhere would
    // spoil the null checks below.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    platform.BeginWaitCursor();
    platform.BeginWaitCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    platform.EndWaitCursor();
    EXPECT_NE(QApplication::overrideCursor(), nullptr) << "the outer wait still holds";
    platform.EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    platform.EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    platform.BeginWaitCursor();
    {
        QtPlatform other;  // a platform ending with its wait open gives the cursor back
        other.BeginWaitCursor();
    }
    // Ends the outer wait. Had `other` left its cursor behind when destroyed, an override would
    // still be set after this.
    platform.EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtPlatformAddresses, AddressesThatCannotBeOpenedFailWithoutStartingAnything) {
    QtPlatform platform;
    // An empty address, a plain path and a file URL to nothing, and text without a scheme: each
    // must be reported by returning false.
    EXPECT_FALSE(platform.OpenUrl(u""));
    EXPECT_FALSE(platform.OpenUrl(u"/nonexistent/help/html/intro.htm"));
    EXPECT_FALSE(platform.OpenUrl(u"file:///nonexistent/intro.htm"));
    EXPECT_FALSE(platform.OpenUrl(u"no scheme here"));
}

TEST(QtPlatformProcess, ArgumentsReachTheProgramAsTheyAreWithNoShell) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath("source.txt");
    {
        // The inner scope closes the file, which flushes the data to disk before the copy reads
        // it.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
    }
    // A shell would split this name, run the substitution and stop at the semicolon.
    const QString target = dir.filePath("copy; $(touch injected) 'q'.txt");
    QtPlatform platform;
    // The first element is the program and the rest are its arguments, one element each, whatever
    // characters they hold.
    ASSERT_TRUE(platform.StartProcess({"/bin/cp", source.toStdString(), target.toStdString()}));
    // A true result is not taken to mean that the copy has finished, so its target is awaited for
    // up to ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }, 10000));
    EXPECT_FALSE(QFile::exists(dir.filePath("injected")));
    // `touch injected` names a relative path, so a shell would create the file in its working
    // directory; both likely places are checked.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("injected")));

    EXPECT_FALSE(platform.StartProcess({}));
    EXPECT_FALSE(platform.StartProcess({"/nonexistent/program", "x"}));
}

TEST(Splash, FirstPressAnywhereClosesItAndIsSwallowedLaterOnesArrive) {
    CountingWindow main;
    main.resize(800, 600);
    main.show();
    // A minute is far longer than the steps below take, so a splash that disappears was closed by
    // the press and not by its timer.
    ShowSplash(&main, 60000);
    QWidget* splash = CurrentSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Centred on the screen.
    const QRect screen = splash->screen()->availableGeometry();
    // Two pixels of tolerance absorb the rounding of integer centres.
    EXPECT_LE(std::abs(splash->geometry().center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(splash->geometry().center().y() - screen.center().y()), 2);

    QTest::keyClick(&main, Qt::Key_A);
    EXPECT_EQ(main.keys, 0) << "the press that closes the splash goes nowhere else";
    EXPECT_EQ(CurrentSplash(), nullptr);
    QTest::keyClick(&main, Qt::Key_A);
    EXPECT_EQ(main.keys, 1);

    ShowSplash(&main, 60000);
    ASSERT_NE(CurrentSplash(), nullptr);
    QTest::mouseClick(&main, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(main.clicks, 0);
    EXPECT_EQ(CurrentSplash(), nullptr);
    QTest::mouseClick(&main, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(main.clicks, 1);

    // The same through the window system's path, where shortcuts are looked up first.
    int shortcuts = 0;
    auto* command = new QAction(&main);
    command->setShortcut(QKeySequence(Qt::Key_F5));
    command->setShortcutContext(Qt::ApplicationShortcut);
    main.addAction(command);
    QObject::connect(command, &QAction::triggered, [&] { ++shortcuts; });
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(main.windowHandle(), Qt::Key_F5);
    // Without this baseline, the unchanged count after the swallowed press would also pass if the
    // shortcut never worked.
    ASSERT_EQ(shortcuts, 1) << "the shortcut works without a splash";
    ShowSplash(&main, 60000);
    ASSERT_NE(CurrentSplash(), nullptr);
    // Showing the splash may move the activation, and the shortcut is looked up for the active
    // window, so `main` is made active again before the press.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(main.windowHandle(), Qt::Key_F5);
    EXPECT_EQ(shortcuts, 1);
    EXPECT_EQ(CurrentSplash(), nullptr);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(main.windowHandle(), Qt::Key_F5);
    // The count goes 1, 1, 2: the splash took exactly one press, and the shortcut works again
    // afterwards.
    EXPECT_EQ(shortcuts, 2);
}

TEST(Splash, ClosesByItsTimerAndIsNotShownOverAMinimisedWindow) {
    CountingWindow main;
    main.show();
    ShowSplash(&main, 20);
    ASSERT_NE(CurrentSplash(), nullptr);
    // The wait runs the event loop, which the 20 ms timer needs in order to fire.
    EXPECT_TRUE(QTest::qWaitFor([] { return CurrentSplash() == nullptr; }, 10000));
    QTest::keyClick(&main, Qt::Key_A);
    EXPECT_EQ(main.keys, 1) << "a closed splash swallows nothing";

    main.showMinimized();
    ASSERT_TRUE(main.isMinimized());
    // With a minute on the timer, the null below cannot come from a splash that was shown and has
    // already expired.
    ShowSplash(&main, 60000);
    EXPECT_EQ(CurrentSplash(), nullptr);
}

}  // namespace
}  // namespace rastovec::desktop
