// The main window's commands: the two menu bars against the resources and the router, the
// accelerator keys, the toolbar, the status panes and the busy state.
#include "res/accelerators.h"
#include "res/menus.h"
#include "res/resource_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "res/toolbar.h"
#include "tests/desktop/shell_fixture.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <map>

namespace rastovec::testing {
namespace {

// Compares the live menus, toolbar, shortcuts and status panes with the resource tables and with
// the state the router reports for a command id. The id stored on a QAction ties the sides
// together: the helpers read it back and ask the router about it. Each test calls Start first,
// then opens documents and drives the window through Execute, key presses, clicks or events. The
// widgets hold the state last given to them, so RefreshCommandStates comes before many of the
// checks; where it is absent, the command itself has to have updated the display.
unsigned IdOf(const QAction* action) { return action->property(desktop::MainWindow::kCommandIdProperty).toUInt(); }

// Walks a pop-up of the menu bar along its resource items: the same texts (mnemonics and key
// hints included), ids and order, no key bound, and each item enabled and checked as the router
// says.
void ExpectMenuMatches(desktop::MainWindow& window, const QMenu& menu, std::span<const res::MenuItem> items) {
    // The actions are walked with an index of their own, because one resource item can stand for
    // several actions and the two positions drift apart.
    const QList<QAction*> actions = menu.actions();
    qsizetype next = 0;
    for (const res::MenuItem& item : items) {
        // Stops before reading past the end of a menu that is too short. A failed ASSERT leaves
        // just this call, so for a nested pop-up the caller carries on with its next item.
        ASSERT_LT(next, actions.size()) << menu.title().toStdString();
        if (item.IsSeparator()) {
            EXPECT_TRUE(actions[next++]->isSeparator()) << menu.title().toStdString();
            continue;
        }
        if (item.IsPopup()) {
            QAction* popup = actions[next++];
            ASSERT_NE(popup->menu(), nullptr) << item.text;
            EXPECT_EQ(popup->text().toStdString(), item.text);
            ExpectMenuMatches(window, *popup->menu(), item.items);
            continue;
        }
        // The recent-file placeholder is one resource item but four actions with consecutive ids,
        // commandId + 0 to commandId + 3. Any other item that gets here uses up exactly one
        // action.
        const unsigned entries = item.commandId == res::kRecentFilePlaceholder ? 4 : 1;
        for (unsigned i = 0; i < entries; ++i) {
            QAction* action = actions[next++];
            const unsigned id = item.commandId + i;
            EXPECT_EQ(IdOf(action), id) << item.text;
            // The recent entries are matched by id and state alone, since the one placeholder text
            // cannot describe four entries.
            if (entries == 1) {
                EXPECT_EQ(action->text().toStdString(), item.text);
            }
            EXPECT_TRUE(action->shortcut().isEmpty()) << item.text;
            // The router is asked now, while the action shows what it was last told, so a menu
            // that was not brought up to date fails here.
            const app::CommandUi ui = window.Router().GetState(id);
            EXPECT_EQ(action->isEnabled(), ui.bEnabled) << item.text << " " << id;
            EXPECT_EQ(action->isChecked(), ui.bChecked) << item.text << " " << id;
        }
    }
    // Catches surplus actions at the end of the menu, which the loop over the resource items would
    // not notice.
    EXPECT_EQ(next, actions.size()) << menu.title().toStdString();
}

void ExpectMenuBar(desktop::MainWindow& window, unsigned menuId) {
    // Checked first, because comparing the texts of the wrong menu bar would only give a list of
    // misleading failures.
    ASSERT_EQ(window.CurrentMenuId(), menuId);
    const res::Menu* menu = res::FindMenu(menuId);
    const QList<QAction*> bar = window.menuBar()->actions();
    // Equal sizes make the same index valid on both sides in the loop below.
    ASSERT_EQ(bar.size(), static_cast<qsizetype>(menu->bar.size()));
    for (size_t i = 0; i < menu->bar.size(); ++i) {
        EXPECT_EQ(bar[static_cast<qsizetype>(i)]->text().toStdString(), menu->bar[i].text);
        ExpectMenuMatches(window, *bar[static_cast<qsizetype>(i)]->menu(), menu->bar[i].items);
    }
}

TEST_F(DesktopShell, MenuBarsFollowTheActiveWindowAndTheRouter) {
    ASSERT_EQ(Start(), 0);
    EXPECT_TRUE(Window().isMaximized());
    Window().RefreshCommandStates();
    ExpectMenuBar(Window(), res::IDR_MAINFRAME);
    // Without a document: Open Image, Print Setup, Exit and the toggles are available.
    EXPECT_TRUE(Window().Router().GetState(res::ID_FILE_OPEN_IMAGE).bEnabled);
    EXPECT_TRUE(Window().Router().GetState(res::ID_FILE_PRINT_SETUP).bEnabled);
    EXPECT_TRUE(Window().Router().GetState(res::ID_APP_EXIT).bEnabled);
    EXPECT_TRUE(Window().Router().GetState(res::ID_VIEW_TOOLBAR).bChecked);

    // Opening a document has to switch the bar from IDR_MAINFRAME to IDR_RASTOTYPE, as the check
    // after the refresh shows.
    ASSERT_NE(App().OpenDocumentFile(WritePicture("line.bmp")), nullptr);
    Window().RefreshCommandStates();
    ExpectMenuBar(Window(), res::IDR_RASTOTYPE);
    EXPECT_TRUE(Window().Router().GetState(res::ID_EDIT_COPY).bEnabled);  // the picture
    EXPECT_FALSE(Window().Router().GetState(res::ID_EDIT_CUT).bEnabled);  // nothing selected
    EXPECT_TRUE(Window().Router().GetState(res::ID_FILE_CLOSE_IMAGE).bEnabled);
    EXPECT_TRUE(Window().Router().GetState(res::ID_FILE_MRU_FILE1).bEnabled);

    ASSERT_TRUE(Window().Execute(res::ID_FILE_CLOSE_IMAGE));
    EXPECT_EQ(Windows(), 0);
    // No refresh comes before this check: closing the last document through Execute must itself
    // bring back the other bar with its states current.
    ExpectMenuBar(Window(), res::IDR_MAINFRAME);
}

TEST_F(DesktopShell, AcceleratorKeysAreTheTableOnly) {
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(App().OpenDocumentFile(WritePicture("line.bmp")), nullptr);
    // Qt delivers shortcuts to the active window, so without this and the wait below the key
    // presses could go unanswered.
    QApplication::setActiveWindow(&Window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    int vectorDialogs = 0;
    // The hook is put back right after the two key presses, because the replacement captures the
    // local counter by reference and must not outlive this test.
    const app::ChooseVectorFile saved = App().m_chooseVectorFile;
    App().m_chooseVectorFile = [&](const app::VectorFileDialog& dialog) {
        EXPECT_TRUE(dialog.bOpen);
        ++vectorDialogs;
        // An empty result stands for a cancelled dialog, so the command is counted but has no file
        // to open.
        return std::optional<std::string>();
    };
    app::CRastoView& view = *MainFrame().MDIGetActive()->GetActiveView();
    QTest::keyClick(&Window(), Qt::Key_T, Qt::ControlModifier);  // only the menu text says Ctrl-T
    EXPECT_EQ(vectorDialogs, 0);
    QTest::keyClick(&Window(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(vectorDialogs, 1);
    App().m_chooseVectorFile = saved;

    QTest::keyClick(&Window(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_GT(view.m_fZoom, 1.0f);
    QTest::keyClick(&Window(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(view.m_fZoom, 1.0f);
    // Ctrl+0 fits the picture (20 x 12) into the window: drawn whole at the zoom, not a rung up.
    QTest::keyClick(&Window(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_GT(view.m_fZoom, 1.0f);
    // The size is rounded up, so a partly covered pixel counts as needed: at a scale of 2.5 the 20
    // x 12 picture takes 50 x 30.
    EXPECT_LE(std::ceil(20 * view.ImageScale()), view.m_szClient.cx);
    EXPECT_LE(std::ceil(12 * view.ImageScale()), view.m_szClient.cy);
    // Checks that the fit is the largest rung that holds the picture. One more step must overflow
    // the client area, and one direction is enough because the tighter side decides the fit. The
    // check is left out from 16 upwards.
    if (view.m_fZoom < 16.0f) {
        const float fitted = view.m_fZoom;
        view.ZoomInStep();
        EXPECT_TRUE(std::ceil(20 * view.ImageScale()) > view.m_szClient.cx ||
                    std::ceil(12 * view.ImageScale()) > view.m_szClient.cy);
        // Undoes the trial step by writing the zoom back, so the rest of the test continues at the
        // fitted zoom.
        view.m_fZoom = fitted;
    }
    // Ctrl+X without a selection and Alt+Backspace without a step do nothing; Ctrl+C copies
    // the picture (nothing is selected) and Ctrl+V opens it as a new document.
    for (auto [key, modifiers] : {std::pair{Qt::Key_X, Qt::ControlModifier}, {Qt::Key_Backspace, Qt::AltModifier}})
        QTest::keyClick(&Window(), key, modifiers);
    EXPECT_EQ(Windows(), 1);
    // The copy has to come before the paste, which opens what was just put on the clipboard as the
    // second window.
    QTest::keyClick(&Window(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&Window(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Windows(), 2);
    EXPECT_TRUE(Boxes().empty());

    // Every accelerator is bound exactly once, to its command.
    std::map<QString, unsigned> bound;
    // The map is keyed by the shortcut's text, so two actions sharing a key collapse into one
    // entry. If one of the table's keys were bound twice in place of another, the map would be one
    // entry smaller than the table.
    for (QAction* action : Window().actions())
        if (!action->shortcut().isEmpty()) bound[action->shortcut().toString()] = IdOf(action);
    const res::AcceleratorTable* table = res::FindAcceleratorTable(res::IDR_MAINFRAME);
    // The size is compared before the lookups below, since operator[] inserts an id of 0 for a key
    // that is missing and would change the count.
    EXPECT_EQ(bound.size(), table->entries.size());
    EXPECT_EQ(bound[QStringLiteral("Alt+F4")], res::ID_APP_EXIT);
    EXPECT_EQ(bound[QStringLiteral("Ctrl+I")], res::ID_FILE_OPEN_VECTOR);
    EXPECT_EQ(bound[QStringLiteral("Ctrl+0")], res::ID_VIEW_ZOOM_FIT);
    // Uses count, as operator[] would create the very entry whose absence is being tested.
    EXPECT_EQ(bound.count(QStringLiteral("Ctrl+T")), 0u);
    EXPECT_EQ(bound[QStringLiteral("Shift+Ins")], res::ID_EDIT_PASTE);
}

TEST_F(DesktopShell, ToolbarButtonsInOrderWithPromptsAndPressedLook) {
    ASSERT_EQ(Start(), 0);
    const res::Toolbar* toolbar = res::FindToolbar(res::IDR_MAINFRAME);
    const QList<QAction*> actions = Window().ToolBar()->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(toolbar->buttons.size()));
    for (size_t i = 0; i < toolbar->buttons.size(); ++i) {
        const res::ToolbarButton& button = toolbar->buttons[i];
        QAction* action = actions[static_cast<qsizetype>(i)];
        EXPECT_EQ(action->isSeparator(), button.IsSeparator()) << i;
        if (button.IsSeparator()) continue;
        EXPECT_EQ(IdOf(action), button.commandId);
        // A command's string holds two parts split by a line break: part 0 is the status bar
        // prompt and part 1 the tool tip. "Copy the picture\nCopy" would give the tip "Copy".
        const QString prompt = QString::fromUtf8(res::LoadString(button.commandId));
        EXPECT_EQ(action->toolTip(), prompt.section(QLatin1Char('\n'), 1, 1)) << button.commandId;
        EXPECT_EQ(action->statusTip(), prompt.section(QLatin1Char('\n'), 0, 0)) << button.commandId;
    }
    EXPECT_TRUE(Window().ToolBar()->isMovable());
    // Without a document Save stays enabled (it does nothing) and Cut is disabled.
    Window().RefreshCommandStates();
    // Finds the button the toolbar made for a command. Separators have no matching id and are
    // passed over; an id that is not on the toolbar gives null, which the checks below would
    // dereference.
    const auto buttonOf = [&](unsigned id) {
        for (QAction* action : actions)
            if (IdOf(action) == id) return qobject_cast<QToolButton*>(Window().ToolBar()->widgetForAction(action));
        return static_cast<QToolButton*>(nullptr);
    };
    EXPECT_TRUE(buttonOf(res::ID_FILE_SAVE_IMAGE)->isEnabled());
    EXPECT_FALSE(buttonOf(res::ID_EDIT_CUT)->isEnabled());
    ASSERT_NE(App().OpenDocumentFile(WritePicture("line.bmp")), nullptr);
    Window().RefreshCommandStates();
    EXPECT_TRUE(buttonOf(res::ID_VIEW_ZOOM_MODE)->isChecked());
    EXPECT_TRUE(buttonOf(res::ID_VIEW_SHOW_IMAGE)->isChecked());
    EXPECT_FALSE(buttonOf(res::ID_EDIT_WITH_PEN)->isChecked());
    // A real click runs the whole path from button to action to command to view. No refresh
    // follows, so the button's pressed look must change as part of the command.
    buttonOf(res::ID_VIEW_SHOW_IMAGE)->click();
    EXPECT_EQ(MainFrame().MDIGetActive()->GetActiveView()->m_bShowImage, 0);
    EXPECT_FALSE(buttonOf(res::ID_VIEW_SHOW_IMAGE)->isChecked());
    // The button's prompt goes to pane 0 while the mouse is over it.
    QStatusTipEvent tip(actions[0]->statusTip());
    // The event is sent directly to the window, so the test does not depend on where the mouse is.
    QApplication::sendEvent(&Window(), &tip);
    EXPECT_EQ(Window().StatusPane(0)->text(), actions[0]->statusTip());
}

TEST_F(DesktopShell, StatusPanesAndTheBarToggles) {
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(Window().StatusPane(0)->text(), QStringLiteral("Ready"));
    EXPECT_EQ(Window().StatusPane(1)->text(), QStringLiteral("X 00000, Y 00000"));
    // The pane must be wide enough for five digits in each coordinate, so that the text is not
    // cut.
    EXPECT_GE(Window().StatusPane(1)->minimumWidth(),
              Window().StatusPane(1)->fontMetrics().horizontalAdvance(QStringLiteral("X 00000, Y 00000")));
    for (int i = 2; i <= 4; ++i) EXPECT_TRUE(Window().StatusPane(i)->text().isEmpty()) << i;
    // The bars' toggles, with their check marks.
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_STATUS_BAR));
    // isHidden tells whether the bar itself was hidden, whereas isVisible would also depend on its
    // parent window.
    EXPECT_TRUE(Window().statusBar()->isHidden());
    EXPECT_FALSE(Window().Router().GetState(res::ID_VIEW_STATUS_BAR).bChecked);
    // A message written meanwhile is there when the bar comes back.
    Window().StatusPane(0)->setText(QStringLiteral("written while hidden"));
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_STATUS_BAR));
    EXPECT_FALSE(Window().statusBar()->isHidden());
    EXPECT_EQ(Window().StatusPane(0)->text(), QStringLiteral("written while hidden"));
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_TOOLBAR));
    EXPECT_TRUE(Window().ToolBar()->isHidden());
    EXPECT_FALSE(Window().Router().GetState(res::ID_VIEW_TOOLBAR).bChecked);
}

// The zoom pane beside the coordinates shows the active window's zoom, whichever way it changed
// (commands, the mouse, the wheel), and is empty without a document window.
TEST_F(DesktopShell, ZoomPaneShowsTheActiveWindowsZoom) {
    ASSERT_EQ(Start(), 0);
    QLabel* pane = Window().ZoomPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->text().isEmpty());
    // "16:1" is the text the pane's minimum width must have room for.
    EXPECT_GE(pane->minimumWidth(), pane->fontMetrics().horizontalAdvance(QStringLiteral("16:1")));
    ASSERT_NE(App().OpenDocumentFile(WritePicture("one.bmp")), nullptr);
    Window().RefreshCommandStates();
    EXPECT_EQ(pane->text(), QStringLiteral("1:1"));
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_ZOOM_IN));
    EXPECT_EQ(pane->text(), QStringLiteral("3:1"));
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_ZOOM_OUT));
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_ZOOM_OUT));
    // Two steps out from 3:1 end at 1:3, the starting point for the wheel check below.
    EXPECT_EQ(pane->text(), QStringLiteral("1:3"));
    // The wheel with Ctrl, one rung.
    desktop::ViewWidget* widget = ActiveWindow()->View();
    // An angle delta of 120 is one notch of an ordinary wheel. It moves the zoom from 1:3 to 1:2,
    // a smaller change than the zoom commands make. The event goes to the viewport, where a scroll
    // area receives its wheel input.
    QWheelEvent wheel(QPointF(5, 5), widget->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget->viewport(), &wheel);
    // The wheel does not pass through Execute, so the test refreshes the states before reading the
    // pane.
    Window().RefreshCommandStates();
    EXPECT_EQ(pane->text(), QStringLiteral("1:2"));
    // A second window has a zoom of its own; activating the first shows the first's again.
    ASSERT_NE(App().OpenDocumentFile(WritePicture("two.bmp")), nullptr);
    Window().RefreshCommandStates();
    EXPECT_EQ(pane->text(), QStringLiteral("1:1"));
    // Closes the active second window. The first becomes active again and still has the 1:2 that
    // the wheel left it at.
    ASSERT_TRUE(Window().Execute(res::ID_FILE_CLOSE_IMAGE));
    Window().RefreshCommandStates();
    EXPECT_EQ(pane->text(), QStringLiteral("1:2"));
    ASSERT_TRUE(Window().Execute(res::ID_FILE_CLOSE_IMAGE));
    EXPECT_TRUE(pane->text().isEmpty());
}

TEST_F(DesktopShell, WhileBusyEveryEntryIsDisabledAndRefused) {
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(App().OpenDocumentFile(WritePicture("line.bmp")), nullptr);
    {
        // The busy state lasts as long as this object, so the inner block sets where it ends.
        app::CommandBusyScope busy;
        Window().RefreshCommandStates();
        for (QAction* action : Window().ToolBar()->actions()) {
            if (action->isSeparator()) continue;
            EXPECT_FALSE(action->isEnabled()) << IdOf(action);
        }
        EXPECT_FALSE(Window().Execute(res::ID_FILE_CLOSE_IMAGE));
        // Closes the window directly instead of through the router, so the refusal has to hold on
        // this path as well; the window count shows that it does.
        ActiveWindow()->close();
        EXPECT_EQ(Windows(), 1);
    }
    // The buttons keep their disabled look after the scope has ended until the states are
    // refreshed.
    Window().RefreshCommandStates();
    EXPECT_TRUE(Window().ToolBar()->actions()[0]->isEnabled());
}

}  // namespace
}  // namespace rastovec::testing
