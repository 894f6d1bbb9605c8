// The main window's frame around its document windows: the title while a document window is
// maximised and while the event loop runs idle.
#include "res/resource_ids.h"
#include "res/string_ids.h"
#include "desktop/artwork.h"
#include "tests/desktop/shell_fixture.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QMdiSubWindow>

#include <algorithm>
#include <cstdlib>

// Sizes and points in the failure messages.
inline void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << " x " << size.height(); }
inline void PrintTo(const QPoint& point, std::ostream* out) { *out << "(" << point.x() << ", " << point.y() << ")"; }

namespace rastovec::testing {
namespace {

using core::MessageBoxAnswer;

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

// A document window's title marks unsaved changes with a leading "*" (of the picture or of its
// polylines) and numbers the windows of a document shown in more than one (":1", ":2").
TEST_F(DesktopShell, DocumentWindowTitlesMarkChangesAndNumberTheWindowsOfADocument) {
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(App().OpenDocumentFile(WritePicture("a.bmp")), nullptr);
    const auto titles = [this] {
        RunEventLoopPasses(5);
        std::vector<std::string> all;
        for (QMdiSubWindow* window : Window().MdiArea()->subWindowList()) all.push_back(window->windowTitle().toStdString());
        return all;
    };
    EXPECT_EQ(titles(), std::vector<std::string>{"a.bmp"});
    ASSERT_TRUE(Window().Execute(res::ID_IMAGE_GREY_SCALE));
    EXPECT_EQ(titles(), std::vector<std::string>{"*a.bmp"});
    EXPECT_EQ(Window().windowTitle().toStdString(), "Rasto - *a.bmp");
    ASSERT_TRUE(Window().Execute(res::ID_FILE_SAVE_IMAGE));
    EXPECT_EQ(titles(), std::vector<std::string>{"a.bmp"});
    ActiveDocument()->SetVectorsModifiedFlag(true);
    EXPECT_EQ(titles(), std::vector<std::string>{"*a.bmp"});
    ActiveDocument()->SetVectorsModifiedFlag(false);
    ASSERT_TRUE(Window().Execute(res::ID_WINDOW_NEW));
    EXPECT_EQ(titles(), (std::vector<std::string>{"a.bmp:1", "a.bmp:2"}));
    ASSERT_TRUE(Window().Execute(res::ID_FILE_CLOSE_IMAGE));
    EXPECT_TRUE(titles().empty());
}

// The Window menu lists the open document windows under its own entries, numbered, the active
// one checked; choosing one activates it.
TEST_F(DesktopShell, WindowMenuListsTheOpenWindowsAndActivatesTheOneChosen) {
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(App().OpenDocumentFile(WritePicture("a.bmp")), nullptr);
    ASSERT_NE(App().OpenDocumentFile(WritePicture("b.bmp")), nullptr);
    RunEventLoopPasses(5);
    QMenu* menu = nullptr;
    for (QAction* entry : Window().menuBar()->actions())
        if (entry->menu() && entry->text() == QStringLiteral("&Window")) menu = entry->menu();
    ASSERT_NE(menu, nullptr);
    const auto listed = [menu] {
        emit menu->aboutToShow();
        std::vector<std::pair<std::string, bool>> entries;
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QLatin1Char('&')) && action->text().size() > 1 && action->text()[1].isDigit())
                entries.emplace_back(action->text().toStdString(), action->isChecked());
        return entries;
    };
    using Entries = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(listed(), (Entries{{"&1 a.bmp", false}, {"&2 b.bmp", true}}));
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("&1 a.bmp")) action->trigger();
    EXPECT_EQ(ActiveWindow()->windowTitle(), QStringLiteral("a.bmp"));
    EXPECT_EQ(listed(), (Entries{{"&1 a.bmp", true}, {"&2 b.bmp", false}}));
    ASSERT_TRUE(Window().Execute(res::ID_FILE_CLOSE_IMAGE));
    RunEventLoopPasses(5);
    EXPECT_EQ(listed(), (Entries{{"&1 b.bmp", true}}));
}

// Ctrl+F4, the key the Close Image entry names, closes the active document as the entry does,
// whatever key scheme the platform gives the document windows' own menus: a document in two
// windows goes with both, a modified one asks first, and the other documents stay.
TEST_F(DesktopShell, CtrlF4ClosesTheActiveImageAsTheMenuEntryDoes) {
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(App().OpenDocumentFile(WritePicture("a.bmp")), nullptr);
    ASSERT_NE(App().OpenDocumentFile(WritePicture("b.bmp")), nullptr);
    app::CRastoDoc* b = ActiveDocument();
    ASSERT_TRUE(Window().Execute(res::ID_WINDOW_NEW));
    ASSERT_EQ(Windows(), 3);
    QApplication::setActiveWindow(&Window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    const auto pressCtrlF4 = [this] {
        // The key goes where the user's keys go: the active picture, or the main window.
        QWidget* target = ActiveWindow() ? static_cast<QWidget*>(ActiveWindow()->View()) : &Window();
        QTest::keyClick(target, Qt::Key_F4, Qt::ControlModifier);
        QApplication::processEvents();
    };

    b->SetModifiedFlag(true);
    m_platform.QueueAnswer(MessageBoxAnswer::Cancel);
    pressCtrlF4();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Windows(), 3) << "Cancel keeps the document";

    m_platform.QueueAnswer(MessageBoxAnswer::No);
    pressCtrlF4();
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Windows(), 1) << "both windows of b.bmp close";
    ASSERT_EQ(App().GetDocuments().size(), 1u);
    EXPECT_EQ(QFileInfo(QString::fromStdString(ActiveDocument()->GetPathName())).fileName(), QStringLiteral("a.bmp"));

    pressCtrlF4();
    EXPECT_EQ(Windows(), 0);
    EXPECT_TRUE(App().GetDocuments().empty());
    EXPECT_EQ(Window().CurrentMenuId(), res::IDR_MAINFRAME);
    pressCtrlF4();  // nothing is open: the key does nothing
    EXPECT_EQ(Boxes().size(), 2u);
}

// The largest difference of one colour channel between two pictures of the same size.
int LargestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// A document window shows the document icon in its title bar, and so does the menu bar while it
// is maximised, never the toolkit's own logo.
TEST_F(DesktopShell, DocumentWindowsShowTheDocumentIcon) {
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(App().OpenDocumentFile(WritePicture("a.bmp")), nullptr);
    const QString documentIcon = desktop::DocumentIcon().name();
    EXPECT_EQ(ActiveWindow()->windowIcon().name().toStdString(), documentIcon.toStdString());
    ASSERT_TRUE(Window().Execute(res::ID_WINDOW_NEW));
    EXPECT_EQ(ActiveWindow()->windowIcon().name().toStdString(), documentIcon.toStdString()) << "a second window";

    ActiveWindow()->showMaximized();
    RunEventLoopPasses(5);
    QWidget* label = Window().menuBar()->cornerWidget(Qt::TopLeftCorner);
    ASSERT_NE(label, nullptr) << "the maximised window's menu button";
    EXPECT_EQ(label->windowIcon().name().toStdString(), documentIcon.toStdString());
    // What it shows: the icon's 16-pixel picture on the bar's background (its corner pixel).
    const QImage shown = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(16, 16));
    QImage expected(shown.size(), QImage::Format_RGB32);
    expected.fill(shown.pixel(0, 0));
    QPainter painter(&expected);
    painter.drawPixmap(0, 0, desktop::DocumentIcon().pixmap(QSize(16, 16), 1.0));
    painter.end();
    EXPECT_LE(LargestDifference(shown, expected), 2);
}

// Window › Cascade lines the windows up from the top left, each a title bar's height lower than
// the one before, and keeps their sizes (a maximised one gets three quarters of the area) as
// far as the area has room, instead of shrinking them all to a small standard size.
TEST_F(DesktopShell, CascadeKeepsTheWindowsSizes) {
    ASSERT_EQ(Start(), 0);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) ASSERT_NE(App().OpenDocumentFile(WritePicture(name)), nullptr);
    // On a real screen the window manager maximises the main window some time after it shows.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    RunEventLoopPasses(5);
    const QSize area = Window().MdiArea()->viewport()->size();
    const QList<QMdiSubWindow*> windows = Window().MdiArea()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(windows.size(), 4);
    const QSize sizes[] = {{area.width() / 2, area.height() / 2}, {area.width() * 2 / 3, area.height() / 3},
                           {area.width() / 3, area.height() * 2 / 3}};
    for (int i = 0; i < 3; ++i) windows[i]->resize(sizes[i]);
    windows[2]->showMinimized();
    windows[3]->showMaximized();
    RunEventLoopPasses(5);
    ASSERT_EQ(Window().MdiArea()->viewport()->size(), area);

    ASSERT_TRUE(Window().Execute(res::ID_WINDOW_CASCADE));
    RunEventLoopPasses(5);
    EXPECT_EQ(windows[0]->size(), sizes[0]);
    EXPECT_EQ(windows[1]->size(), sizes[1]);
    EXPECT_TRUE(windows[2]->isMinimized()) << "a minimised window stays where it is";
    EXPECT_FALSE(windows[3]->isMaximized());
    EXPECT_EQ(windows[3]->size(), QSize(area.width() * 3 / 4, area.height() * 3 / 4));
    // A cascade: every window lower and further right than the one activated before it, and
    // all of them inside the area.
    std::vector<QPoint> places;
    for (QMdiSubWindow* window : Window().MdiArea()->subWindowList(QMdiArea::ActivationHistoryOrder)) {
        if (window->isMinimized()) continue;
        EXPECT_TRUE(QRect(QPoint(), area).contains(window->geometry())) << window->windowTitle().toStdString();
        places.push_back(window->pos());
    }
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0], QPoint(0, 0));
    for (size_t i = 1; i < places.size(); ++i) {
        EXPECT_GT(places[i].x(), places[i - 1].x());
        EXPECT_GT(places[i].y(), places[i - 1].y());
    }
}

}  // namespace
}  // namespace rastovec::testing
