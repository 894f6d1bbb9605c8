// The main window's frame around its document windows: the title while a document window is
// maximised and while the event loop runs idle.
#include "res/resource_ids.h"
#include "res/string_ids.h"
#include "tests/desktop/shell_fixture.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QMdiSubWindow>

namespace rastovec::testing {
namespace {

// Counts the title changes of one widget.
class TitleChangeCounter : public QObject {
public:
    explicit TitleChangeCounter(QWidget& widget) : m_widget(widget) { widget.installEventFilter(this); }
    ~TitleChangeCounter() override { m_widget.removeEventFilter(this); }
    int changes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_widget && event->type() == QEvent::WindowTitleChange) ++changes;
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_widget;
};

// Runs the event loop for `passes` passes: each time the loop is about to wait (where the main
// window refreshes its commands) a zero timer keeps it going, until the count is reached.
void RunEventLoopPasses(int passes) {
    QEventLoop loop;
    int seen = 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    ASSERT_NE(dispatcher, nullptr);
    const QMetaObject::Connection counting =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
            if (++seen >= passes) loop.quit();
            else QTimer::singleShot(0, &loop, [] {});
        });
    QTimer::singleShot(0, &loop, [] {});
    loop.exec();
    QObject::disconnect(counting);
}

TEST_F(DesktopShell, MaximisedDocumentWindowLeavesTheTitleAloneWhileIdle) {
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(App().OpenDocumentFile(WritePicture("line.bmp")), nullptr);
    ActiveWindow()->showMaximized();
    RunEventLoopPasses(20);  // settles
    TitleChangeCounter counter(Window());
    RunEventLoopPasses(500);
    EXPECT_EQ(counter.changes, 0) << Window().windowTitle().toStdString();
}

// The title names the active document once: "Rasto - a.bmp" beside a document window, and
// while it is maximised the window's name in brackets after the program's, as an MDI frame
// shows it ("Rasto - [a.bmp]").
TEST_F(DesktopShell, TitleNamesTheActiveDocumentOnceMaximisedOrNot) {
    ASSERT_EQ(Start(), 0);
    const auto title = [this] {
        RunEventLoopPasses(5);
        return Window().windowTitle().toStdString();
    };
    EXPECT_EQ(title(), "Rasto");
    ASSERT_NE(App().OpenDocumentFile(WritePicture("a.bmp")), nullptr);
    EXPECT_EQ(title(), "Rasto - a.bmp");
    ActiveWindow()->showMaximized();
    EXPECT_EQ(title(), "Rasto - [a.bmp]");
    // Another document opens maximised too, and the title follows the active window.
    ASSERT_NE(App().OpenDocumentFile(WritePicture("b.bmp")), nullptr);
    EXPECT_TRUE(ActiveWindow()->isMaximized());
    EXPECT_EQ(title(), "Rasto - [b.bmp]");
    Window().MdiArea()->activatePreviousSubWindow();
    EXPECT_EQ(title(), "Rasto - [a.bmp]");
    ActiveWindow()->showNormal();
    EXPECT_EQ(title(), "Rasto - a.bmp");
    ActiveWindow()->showMaximized();
    EXPECT_EQ(title(), "Rasto - [a.bmp]");
    // A document saved under a new name shows it in place of the old one.
    ActiveDocument()->SetPathName((m_dir / "renamed.bmp").string());
    EXPECT_EQ(title(), "Rasto - [renamed.bmp]");
    // Closing maximised windows leaves no name of theirs behind.
    ASSERT_TRUE(Window().Execute(res::ID_FILE_CLOSE_IMAGE));
    ActiveWindow()->showMaximized();
    EXPECT_EQ(title(), "Rasto - [b.bmp]");
    ASSERT_TRUE(Window().Execute(res::ID_FILE_CLOSE_IMAGE));
    EXPECT_EQ(title(), "Rasto");
}

}  // namespace
}  // namespace rastovec::testing
