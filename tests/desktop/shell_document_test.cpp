// Document windows: the open protocol, Save As, a failed save, the close questions for the
// picture and for changed polylines, Exit, Window › New Window and files dropped on the main
// window.
#include "res/string_ids.h"
#include "res/string_table.h"
#include "desktop/splash_window.h"
#include "desktop/view_widget.h"
#include "tests/desktop/shell_fixture.h"
#include "tests/support/fixtures.h"

#include <QFileSystemModel>
#include <QImage>
#include <QGuiApplication>
#include <QClipboard>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QApplication>
#include <QTest>
#include <QMenuBar>
#include <QMenu>
#include <QUrl>

#include <tuple>

namespace rastovec::testing {
namespace {

using core::MessageBoxAnswer;

// Two pictures are opened, then the first is asked for again through the dialog. The window and
// document counts must both stay at 2 while the active window changes, so a path already open is
// recognised even when it is spelled with an extra "/./" in it.
TEST_F(DesktopShell, SamePathTwiceActivatesItsWindow) {
    // Window() dereferences the main window that start-up makes, so a failed start has to end the
    // test here.
    ASSERT_EQ(Start(), 0);
    const std::string first = WritePicture("first.bmp");
    ASSERT_NE(App().OpenDocumentFile(first), nullptr);
    ASSERT_NE(App().OpenDocumentFile(WritePicture("second.bmp")), nullptr);
    ASSERT_EQ(Windows(), 2);
    EXPECT_EQ(ActiveWindow()->windowTitle(), QStringLiteral("second.bmp"));
    // Through the Open Image dialog, with the file's name in another spelling of its path.
    AnswerFileDialog(QString::fromStdString((m_dir / "." / "first.bmp").string()));
    // The dialog runs its own event loop inside Execute and returns only when it is closed. The
    // answer therefore has to be scheduled beforehand: its zero timer fires once that loop is
    // running.
    ASSERT_TRUE(Window().Execute(res::ID_FILE_OPEN_IMAGE));
    EXPECT_EQ(Windows(), 2);
    EXPECT_EQ(App().GetDocuments().size(), 2u);
    EXPECT_EQ(ActiveWindow()->windowTitle(), QStringLiteral("first.bmp"));
    EXPECT_EQ(Window().MdiArea()->activeSubWindow(), ActiveWindow());
    // The filter chosen is the one preselected next time.
    AnswerFileDialog(QString::fromStdString(first), QStringLiteral("All Files (*.*)"));
    ASSERT_TRUE(Window().Execute(res::ID_FILE_OPEN_IMAGE));
    EXPECT_EQ(App().m_nOpenImageFilterIndex, 3);
    // This dialog is only looked at, so the callback rejects it itself; without that Execute would
    // not return.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("All Files (*.*)"));
        dialog->reject();
    });
    // The dialog is rejected and the command still returns true: the result says that the command
    // was carried out, not that a file was opened.
    ASSERT_TRUE(Window().Execute(res::ID_FILE_OPEN_IMAGE));
    // The remembered filter is put back to 0 so that this test's choice is not carried on;
    // OpenImageFilterMatchesAnyCase expects the pictures filter to be preselected.
    App().m_nOpenImageFilterIndex = 0;
}

// The first filter, every picture the program reads, finds them whatever the case of their
// extension, and only those.
TEST_F(DesktopShell, OpenImageFilterMatchesAnyCase) {
    ASSERT_EQ(Start(), 0);
    WritePicture("lower.bmp");
    WritePicture("UPPER.BMP");
    WriteJunk("other.txt");
    // A failed ASSERT inside the callback leaves only the callback, not the test. The flag is set
    // after the last check, so it shows that the callback ran that far.
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("All Pictures (*.bmp *.png *.tif *.tiff)"));
        dialog->setDirectory(QString::fromStdString(m_dir.string()));
        // The model is a child of Qt's own file dialog, which the test environment forces by
        // turning native dialogs off. Its rows are what remains after the name filter, so reading
        // them shows what the user would see.
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        // The names the dialog lists in the folder.
        const auto listed = [&] {
            QStringList names;
            const QModelIndex folder = model->index(QString::fromStdString(m_dir.string()));
            for (int row = 0; row < model->rowCount(folder); ++row) names << model->index(row, 0, folder).data().toString();
            return names;
        };
        // The file system model fills its list in the background, so the folder may look empty at
        // first; the wait keeps events running until the first name appears.
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed().contains(QStringLiteral("lower.bmp")); }));
        EXPECT_TRUE(listed().contains(QStringLiteral("UPPER.BMP")));
        // This check has a meaning only after the wait above, because a list not yet filled would
        // lack the name as well.
        EXPECT_FALSE(listed().contains(QStringLiteral("other.txt"))) << listed().join(QLatin1Char(' ')).toStdString();
        checked = true;
        dialog->reject();
    });
    ASSERT_TRUE(Window().Execute(res::ID_FILE_OPEN_IMAGE));
    EXPECT_TRUE(checked);
    // Rejecting the dialog opens nothing, so no document window may appear.
    EXPECT_EQ(Windows(), 0);
}

// Two kinds of failure are kept apart. A file that can be read but is no picture still gives a
// document and a window, with an empty image; a missing file gives a null result and leaves the
// window count alone. Each of them shows one message box.
TEST_F(DesktopShell, FileThatIsNoBmpOpensAnEmptyWindowAfterItsMessage) {
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(App().OpenDocumentFile(WriteJunk("junk.bmp")), nullptr);
    EXPECT_EQ(Windows(), 1);
    EXPECT_TRUE(ActiveDocument()->m_dibImage.IsEmpty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], res::LoadString(res::IDS_ERROR_LOADING_BITMAP_MSG));
    // The status bar gets a shorter-named string of its own, not the text of the message box.
    EXPECT_EQ(m_platform.StatusText(core::StatusPane::Message), res::LoadString(res::IDS_ERROR_LOADING_BITMAP));
    // A file that cannot be opened: a message and no window.
    EXPECT_EQ(App().OpenDocumentFile((m_dir / "missing.bmp").string()), nullptr);
    EXPECT_EQ(Windows(), 1);
    // The boxes are counted from the start of the test: one for the junk file and one for the
    // missing file.
    EXPECT_EQ(Boxes().size(), 2u);
}

// A name typed without an extension takes the preselected filter's (BMP for a BMP document).
TEST_F(DesktopShell, SaveAsWritesTheNewNameWithTheFiltersExtensionAndRetitles) {
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(App().OpenDocumentFile(WritePicture("line.bmp")), nullptr);
    // The flag is set by hand so that the check after the save can see it being cleared.
    ActiveDocument()->SetModifiedFlag(true);
    const std::string copy = (m_dir / "copy").string();
    AnswerFileDialog(QString::fromStdString(copy));
    ASSERT_TRUE(Window().Execute(res::ID_FILE_SAVE_IMAGE_AS));
    EXPECT_TRUE(std::filesystem::exists(copy + ".bmp"));
    // The extension is part of the name before anything is written, so no file may be left under
    // the bare name either.
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(ActiveDocument()->GetPathName(), copy + ".bmp");
    EXPECT_FALSE(ActiveDocument()->IsModified());
    // The test runs no event loop after the command, so it asks for the refresh itself before
    // reading the title.
    Window().RefreshCommandStates();
    EXPECT_EQ(ActiveWindow()->windowTitle(), QStringLiteral("copy.bmp"));
    // A separate document, with no window, reads the file back. This shows that a real BMP was
    // written and not just a file with the right name; 20 is the width of the picture WritePicture
    // makes.
    app::CRastoDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(copy + ".bmp"));
    EXPECT_EQ(reread.GetSourceFormat(), imageio::PictureFormat::Bmp);
    EXPECT_EQ(reread.m_dibImage.GetWidth(), 20);
}

// Closing a window with the close button: the picture's question (Yes saves, No discards,
// Cancel keeps the window), and a save that fails keeps the window and the flag.
TEST_F(DesktopShell, ClosingAModifiedPictureAsks) {
    ASSERT_EQ(Start(), 0);
    struct Case {
        MessageBoxAnswer answer;
        bool failingSave;
        bool closed;
    };
    // In the last case the answer is Yes but the save cannot succeed, so the window has to stay
    // just as it does after Cancel.
    for (const Case& c : {Case{MessageBoxAnswer::Yes, false, true}, Case{MessageBoxAnswer::No, false, true},
                          Case{MessageBoxAnswer::Cancel, false, false}, Case{MessageBoxAnswer::Yes, true, false}}) {
        // The file is written anew in each round, since the Yes round saves over it.
        const std::string path = WritePicture("line.bmp");
        // An old time on the file shows whether it was written again.
        const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
        std::filesystem::last_write_time(path, before);
        ASSERT_NE(App().OpenDocumentFile(path), nullptr);
        app::CRastoDoc* doc = ActiveDocument();
        // A real command changes the picture here, so the flag is raised the way it is for a user.
        ASSERT_TRUE(Window().Execute(res::ID_IMAGE_GREY_SCALE));
        ASSERT_TRUE(doc->IsModified());
        // The folder "gone" is never made, so writing there fails. The file name stays line.bmp,
        // which keeps the question's text the same in all four cases.
        if (c.failingSave) doc->SetPathName((m_dir / "gone" / "line.bmp").string());
        // Boxes of earlier rounds are dropped so that Boxes()[0] is this round's question. The
        // answer is queued before close(), because the question is asked while close() runs.
        m_platform.ClearEvents();
        m_platform.QueueAnswer(c.answer);
        ActiveWindow()->close();
        QApplication::processEvents();
        // Guards the index below. The count is not fixed, which leaves room for a further message
        // when the save fails.
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes()[0], "Save changes to line.bmp?");
        EXPECT_EQ(Windows(), c.closed ? 0 : 1) << static_cast<int>(c.answer);
        if (c.answer == MessageBoxAnswer::Yes && !c.failingSave) {
            EXPECT_NE(std::filesystem::last_write_time(path), before);
        } else {
            // Covers No, Cancel and the failed save. In the last of these the document's path
            // points elsewhere, so the original file must be untouched too.
            EXPECT_EQ(std::filesystem::last_write_time(path), before);
        }
        // The document is touched again only if its window was kept; after a close the pointer may
        // no longer be valid. Clearing the flag lets the second close go through without a
        // question, so the next round starts with no windows.
        if (!c.closed) {
            EXPECT_TRUE(doc->IsModified());
            doc->SetModifiedFlag(false);
            ActiveWindow()->close();
            QApplication::processEvents();
            ASSERT_EQ(Windows(), 0);
        }
    }
}

// Tracing changes the polylines and not the picture, so closing must ask one question, about the
// vector lines, and Yes must lead to a vector file.
TEST_F(DesktopShell, ClosingAfterTracingAsksAboutTheVectorLines) {
    ASSERT_EQ(Start(), 0);
    const std::string arc = (m_dir / "lines.arc").string();
    // Yes comes last because the file it writes stays in the folder, and the other two rounds
    // check that no such file exists.
    for (MessageBoxAnswer answer : {MessageBoxAnswer::Cancel, MessageBoxAnswer::No, MessageBoxAnswer::Yes}) {
        ASSERT_NE(App().OpenDocumentFile(WritePicture("line.bmp")), nullptr);
        ASSERT_TRUE(Window().Execute(res::ID_VECTOR_VECTORISE));
        // With the picture's own flag clear, only the question about the lines is left, which is
        // why exactly one box is expected below.
        ASSERT_FALSE(ActiveDocument()->IsModified());
        m_platform.ClearEvents();
        m_platform.QueueAnswer(answer);
        // Yes runs Save Vector As; its file dialog answers with the path.
        if (answer == MessageBoxAnswer::Yes) AnswerFileDialog(QString::fromStdString(arc));
        ActiveWindow()->close();
        QApplication::processEvents();
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].find("vector lines of line.bmp"), std::string::npos);
        EXPECT_EQ(Windows(), answer == MessageBoxAnswer::Cancel ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(arc), answer == MessageBoxAnswer::Yes);
        if (answer == MessageBoxAnswer::Cancel) {
            // The window kept by Cancel is closed through the menu command, with No queued for its
            // question, so that the next round starts from zero windows.
            m_platform.QueueAnswer(MessageBoxAnswer::No);
            ASSERT_TRUE(Window().Execute(res::ID_FILE_CLOSE_IMAGE));
            ASSERT_EQ(Windows(), 0);
        }
    }
}

TEST_F(DesktopShell, ExitAsksForEveryModifiedDocumentAndCancelKeepsAll) {
    ASSERT_EQ(Start(), 0);
    for (const char* name : {"a.bmp", "b.bmp"}) {
        ASSERT_NE(App().OpenDocumentFile(WritePicture(name)), nullptr);
        ActiveDocument()->SetModifiedFlag(true);
    }
    m_platform.QueueAnswer(MessageBoxAnswer::No);
    m_platform.QueueAnswer(MessageBoxAnswer::Cancel);
    ASSERT_TRUE(Window().Execute(res::ID_APP_EXIT));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Save changes to a.bmp?", "Save changes to b.bmp?"}));
    EXPECT_EQ(Windows(), 2);
    EXPECT_TRUE(Window().isVisible());
    m_platform.ClearEvents();
    // A default answer serves every question from here on, so none has to be queued for each
    // document.
    m_platform.SetDefaultAnswer(MessageBoxAnswer::No);
    ASSERT_TRUE(Window().Execute(res::ID_APP_EXIT));
    // Two questions again: the earlier No for a.bmp did not clear its modified flag, because the
    // exit was cancelled.
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_TRUE(App().GetDocuments().empty());
}

// Both windows share one document, while zoom belongs to the view. The first view is zoomed before
// the second is made, so a zoom of 1 in the second shows that it was not copied.
TEST_F(DesktopShell, NewWindowShowsTheSameDocumentWithItsOwnView) {
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(App().OpenDocumentFile(WritePicture("line.bmp")), nullptr);
    app::CRastoDoc* doc = ActiveDocument();
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_ZOOM_IN));
    ASSERT_TRUE(Window().Execute(res::ID_WINDOW_NEW));
    EXPECT_EQ(Windows(), 2);
    EXPECT_EQ(ActiveDocument(), doc);
    EXPECT_EQ(MainFrame().MDIGetActive()->GetActiveView()->m_fZoom, 1.0f);
    // The widget in the Qt window and the active frame of the application's model must lead to the
    // same view object, or commands would act on a window other than the one seen.
    EXPECT_EQ(&ActiveWindow()->View()->View(), MainFrame().MDIGetActive()->GetActiveView());
    // Activating a window in Qt makes its frame the model's active one.
    desktop::ChildWindow* second = ActiveWindow();
    // The list comes in creation order by default, so its front is the window the file was opened
    // in.
    QMdiSubWindow* first = Window().MdiArea()->subWindowList().front();
    ASSERT_NE(first, second);
    Window().MdiArea()->setActiveSubWindow(first);
    EXPECT_EQ(ActiveWindow(), first);
    EXPECT_GT(MainFrame().MDIGetActive()->GetActiveView()->m_fZoom, 1.0f);  // the zoomed view
    Window().MdiArea()->setActiveSubWindow(second);
    EXPECT_EQ(ActiveWindow(), second);
    // One of two windows closes without a question, even when modified.
    doc->SetModifiedFlag(true);
    // This closes the second window. The document lives on in the first, so nothing would be lost
    // and no question is due.
    ActiveWindow()->close();
    QApplication::processEvents();
    EXPECT_EQ(Windows(), 1);
    EXPECT_TRUE(Boxes().empty());
    ASSERT_TRUE(Window().Execute(res::ID_WINDOW_TILE));
    ASSERT_TRUE(Window().Execute(res::ID_WINDOW_CASCADE));
    // Leaves no unsaved document behind for the shutdown of the desktop to ask about.
    doc->SetModifiedFlag(false);
}

// The picture is changed in memory only, so a white pixel afterwards can have come only from the
// file.
TEST_F(DesktopShell, RevertReopenReadsTheFileAgainWithoutAsking) {
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(App().OpenDocumentFile(WritePicture("line.bmp")), nullptr);
    // Pixel coordinates start at 1, so this is a corner pixel. It is white in the file, whose
    // black line runs across row 6.
    ActiveDocument()->m_dibImage.SetPixel(1, 1, 0, 0, 0);
    ActiveDocument()->SetModifiedFlag(true);
    ASSERT_TRUE(Window().Execute(res::ID_FILE_REVERT_REOPEN));
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(Windows(), 1);
    EXPECT_FALSE(ActiveDocument()->IsModified());
    // The channels start at 0, the value of the blackened pixel, so 255 must come from the picture
    // just read.
    uint8_t r = 0, g = 0, b = 0;
    ASSERT_TRUE(ActiveDocument()->m_dibImage.GetPixel(1, 1, &r, &g, &b));
    EXPECT_EQ(r, 255);
    Window().RefreshCommandStates();
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("Rasto - line.bmp"));
    EXPECT_EQ(Window().CurrentMenuId(), 129u);
}

TEST_F(DesktopShell, ArrangeIconsLinesUpTheMinimisedWindowsAtTheBottom) {
    ASSERT_EQ(Start(), 0);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) ASSERT_NE(App().OpenDocumentFile(WritePicture(name)), nullptr);
    // The windows are in creation order: index 0 is a.bmp, 1 is b.bmp and 2 is c.bmp. The first
    // and last are minimised and the middle one is left as it is.
    const QList<QMdiSubWindow*> windows = Window().MdiArea()->subWindowList();
    windows[0]->showMinimized();
    windows[2]->showMinimized();
    windows[1]->move(5, 5);
    ASSERT_TRUE(Window().Execute(res::ID_WINDOW_ARRANGE));
    const int bottom = Window().MdiArea()->viewport()->height();
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so 1 is added before
    // comparing with a height. In an area 500 high, a window touching the bottom has bottom() 499.
    EXPECT_EQ(windows[0]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(windows[2]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(windows[0]->x(), 0);
    // The third window sits directly beside the first: b.bmp is not minimised, so it takes up no
    // place in the row.
    EXPECT_EQ(windows[2]->x(), windows[0]->width());
    EXPECT_EQ(windows[1]->pos(), QPoint(5, 5));  // not minimised: stays
}

// Both steps of a drag are played. The window must accept the drag when it enters, as Qt delivers
// a drop only where the drag was accepted, and then open each file it is given.
TEST_F(DesktopShell, DroppedFilesOpenAsDocuments) {
    ASSERT_EQ(Start(), 0);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(WritePicture("a.bmp"))),
                  QUrl::fromLocalFile(QString::fromStdString(WritePicture("b.bmp")))});
    const QPoint centre = Window().rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the windows can be counted straight away.
    QApplication::sendEvent(&Window(), &drop);
    EXPECT_EQ(Windows(), 2);
    // The files are opened in the order of the list, which leaves the last one active.
    EXPECT_EQ(ActiveWindow()->windowTitle(), QStringLiteral("b.bmp"));
    EXPECT_EQ(Window().CurrentMenuId(), 129u);
}

// One-touch with Canny on a patch of bare paper from the sample drawing stops at a crowded
// pixel in the tracing; the document then holds the edge map, and the window shows that
// picture, not the one it showed before.
TEST_F(DesktopShell, AFailedOneTouchShowsTheEdgeMapTheDocumentHolds) {
    core::DibImage sample;
    ASSERT_TRUE(LoadSampleDrawing(sample));
    // This document only serves to write the patch as a file. It has to be done before Start,
    // which gets that file on its command line.
    app::CRastoDoc patch;
    ASSERT_TRUE(patch.m_dibImage.Create(24, 24, 24));
    for (int y = 1; y <= 24; ++y)
        for (int x = 1; x <= 24; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            // Copies a square of 24 by 24 pixels: x = 1 reads column 374 of the sample and x = 24
            // reads column 397, with rows 517 to 540.
            ASSERT_TRUE(sample.GetPixel(373 + x, 516 + y, &r, &g, &b));
            patch.m_dibImage.SetPixel(x, y, r, g, b);
        }
    ASSERT_TRUE(patch.OnSaveDocument((m_dir / "patch.bmp").string()));
    ASSERT_EQ(Start({QString::fromStdString((m_dir / "patch.bmp").string())}), 0);
    // Copies just the settings part of the application object, so that the values changed below
    // can be put back in one assignment.
    const app::CRastoSettings saved = App();
    App().m_nOneTouchMethod = 2;
    App().m_bRetainOriginal = 1;
    App().m_fCannySigma = 2.0f;
    App().m_bThinCannyEdges = 0;  // the edge map traced as it is: it crowds
    // Pending repaints are processed before the viewport is grabbed, and the fixed format makes
    // pixels of two grabs comparable.
    const auto shown = [this] {
        QApplication::processEvents();
        return ActiveWindow()->View()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = shown();
    ASSERT_TRUE(Window().Execute(res::ID_VECTOR_ONE_TOUCH));
    // The settings are restored right after the command, ahead of the checks that can end the test
    // early.
    App().Settings() = saved;
    const app::CRastoDoc& doc = *ActiveDocument();
    // An empty list of polylines is the sign that the tracing stopped. Had it finished, the case
    // this test is about would not have come up.
    ASSERT_TRUE(doc.m_polylines.empty()) << "the tracing stopped";
    const QImage after = shown();
    int changed = 0;
    for (int y = 1; y <= 24; ++y)
        for (int x = 1; x <= 24; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            ASSERT_TRUE(doc.m_dibImage.GetPixel(x, y, &r, &g, &b));
            // Document pixels count from 1 and image pixels from 0, so document pixel (1, 1) is
            // compared with screen pixel (0, 0). The mask drops the alpha byte, which is not part
            // of the picture.
            ASSERT_EQ(after.pixel(x - 1, y - 1) & 0xFFFFFF, qRgb(r, g, b) & 0xFFFFFF) << x << "," << y;
            if (after.pixel(x - 1, y - 1) != before.pixel(x - 1, y - 1)) ++changed;
        }
    // Without this the test could also pass if the edge map looked just like the original patch,
    // which would say nothing about the repaint.
    EXPECT_GT(changed, 0);
}

// Undo and Redo as the user meets them: a pen click shows black, Ctrl+Z shows the picture as
// it was and the Edit menu names what Ctrl+Y does again, Ctrl+Y shows the click again.
TEST_F(DesktopShell, CtrlZAndCtrlYTakeAPenClickBackAndDoItAgainOnTheScreen) {
    ASSERT_EQ(Start({QString::fromStdString(WritePicture("pen.bmp"))}), 0);
    if (QWidget* splash = desktop::CurrentSplash()) splash->close();  // it would take the first press
    // The keys pressed further down act as menu shortcuts, which Qt matches only in the active
    // window.
    QApplication::setActiveWindow(&Window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    desktop::ChildWindow* window = ActiveWindow();
    ASSERT_NE(window, nullptr);
    desktop::ViewWidget& view = *window->View();
    QApplication::processEvents();
    const QPoint at(2, 2);  // picture pixel 2, 2 at 1:1, white in the line picture
    const auto shown = [&view, at] {
        QApplication::processEvents();
        return view.viewport()->grab().toImage().pixel(at) & 0xFFFFFF;
    };
    // White before the click, so that the black found after it must be the pen's.
    ASSERT_EQ(shown(), 0xFFFFFFu);
    ASSERT_TRUE(Window().Execute(res::ID_EDIT_WITH_PEN));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(shown(), 0u);
    // MenuEntry refreshes the command states before it looks the entry up, so each call sees the
    // text and state that go with the latest edit.
    const auto entry = [this](unsigned id) { return MenuEntry(id); };
    ASSERT_NE(entry(res::ID_EDIT_UNDO), nullptr);
    EXPECT_EQ(entry(res::ID_EDIT_UNDO)->text(), QStringLiteral("&Undo Edit with Pen\tCtrl+Z"));
    // A fresh edit leaves nothing to redo.
    EXPECT_FALSE(entry(res::ID_EDIT_REDO)->isEnabled());

    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(), 0xFFFFFFu);
    // Undoing the only edit returns the document to its state on disk, so the modified flag goes
    // too; the redo below raises it again.
    EXPECT_FALSE(window->Frame()->GetActiveDocument()->IsModified());
    EXPECT_EQ(entry(res::ID_EDIT_REDO)->text(), QStringLiteral("&Redo Edit with Pen\tCtrl+Y"));
    // With nothing left to undo, the entry goes back to a plain text that names no edit and spells
    // the key with a hyphen.
    EXPECT_EQ(entry(res::ID_EDIT_UNDO)->text(), QStringLiteral("&Undo\tCtrl-Z"));
    EXPECT_FALSE(entry(res::ID_EDIT_UNDO)->isEnabled());
    QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(shown(), 0u);
    EXPECT_TRUE(window->Frame()->GetActiveDocument()->IsModified());
}

// The system clipboard: a copied selection is there as SVG and as ARC text for other programs;
// ARC text and a picture another program put there paste as polylines and as a new window.
TEST_F(DesktopShell, CopyAndPasteGoThroughTheSystemClipboard) {
    ASSERT_EQ(Start({QString::fromStdString(WritePicture("clip.bmp"))}), 0);
    app::CRastoDoc& doc = *ActiveWindow()->Frame()->GetActiveDocument();
    vector::PointBuffer line;
    line.Add(2, 3);
    line.Add(15, 9);
    doc.AddPolyline(line.View());
    // The first polyline added has the id 1; the same number appears in the SVG as "line-1" and on
    // the first line of the ARC text.
    ActiveWindow()->Frame()->GetActiveView()->m_selectedIds = {1};
    ASSERT_TRUE(Window().Execute(res::ID_EDIT_COPY));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->data(QStringLiteral("image/svg+xml")).contains("<polyline id=\"line-1\""));
    EXPECT_TRUE(data->text().startsWith(QStringLiteral("1\n")));

    // In ARC text a line starts with its id, here 5, followed by its points; the first END closes
    // that line and the second the whole text.
    QGuiApplication::clipboard()->setText(QStringLiteral("5\n1.00,1.00\n8.00,8.00\nEND\nEND"));
    ASSERT_TRUE(Window().Execute(res::ID_EDIT_PASTE));
    // Pasted lines are added to the active document after those it has, so the new one is at index
    // 1.
    ASSERT_EQ(doc.m_polylines.size(), 2u);
    EXPECT_EQ(doc.m_polylines[1]->Vertices().front().x, 1.0);
    EXPECT_EQ(doc.m_polylines[1]->Vertices().back().y, 8.0);

    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 10));
    // Setting an image replaces the text on the clipboard, so the next paste finds only a picture.
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(Window().Execute(res::ID_EDIT_PASTE));
    QApplication::processEvents();
    ASSERT_EQ(Windows(), 2);
    const app::CRastoDoc& pasted = *ActiveWindow()->Frame()->GetActiveDocument();
    // A pasted picture becomes a document of its own, whereas pasted lines join the current one.
    ASSERT_NE(&pasted, &doc);
    EXPECT_EQ(pasted.m_dibImage.GetDimensions(), (core::ImageSize{7, 5}));
    uint8_t r = 0, g = 0, b = 0;
    // Pixel (4, 3) is the centre of a 7 by 5 picture when counting from 1.
    ASSERT_TRUE(pasted.m_dibImage.GetPixel(4, 3, &r, &g, &b));
    EXPECT_EQ(std::tuple(r, g, b), std::tuple(200, 30, 10));
    // The leading "*" shows that the pasted picture counts as unsaved from the start.
    EXPECT_EQ(ActiveWindow()->windowTitle(), QString::fromStdString("*" + pasted.GetTitle()));
    m_platform.SetDefaultAnswer(MessageBoxAnswer::No);  // closing asks about the untitled picture
}

}  // namespace
}  // namespace rastovec::testing
