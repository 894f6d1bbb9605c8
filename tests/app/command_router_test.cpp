// The command router: the whole state table of the menus and the toolbar, the routing order,
// run-time entries, and the busy flag that keeps events pumped by a long command from
// starting another.
#include "app/command_ids.h"
#include "res/menus.h"
#include "res/resource_ids.h"
#include "res/toolbar.h"
#include "tests/app/shell_fixture.h"

#include <set>

namespace rastovec::app {
namespace {

using core::HeadlessPlatform;
using Event = HeadlessPlatform::EventType;

// ---- the state table ------------------------------------------------------------------

enum State : unsigned {
    // Each state is a single bit, so a row can cover several states with one mask. Enter and Check
    // take exactly one bit at a time, while Row::states may hold any mix.
    kNoDocument = 1,
    kEmptyImage = 2,   // a file that is no BMP: the window shows nothing
    kPicture = 4,
    kPolylines = 8,    // the picture vectorised
    kSelection = 16,   // ... and every polyline selected
    kToggled = 32,     // a picture with zoom mode and every show toggle changed
    // No row carries this bit and neither mask below includes it, so every command is expected
    // disabled and unchecked in this state.
    kBusy = 64,        // a picture while a long command runs
};
// The states in which a view exists: 2 + 4 + 8 + 16 + 32 = 62. Taking kToggled out, as two rows
// do, leaves 30.
constexpr unsigned kWithView = kEmptyImage | kPicture | kPolylines | kSelection | kToggled;
constexpr unsigned kIdle = kNoDocument | kWithView;

// One rule of the table: in any state of the mask, each listed id has these two flags. The lookup
// stops at the first match, so an id named by two rows that share a state would take the flags of
// the earlier one.
struct Row {
    unsigned states;
    std::vector<unsigned> ids;
    bool enabled;
    bool checked;
};

// Every id of menus 128 and 129 and of the toolbar that a row does not name is disabled and
// unchecked in that state: the professional edition's entries and the framework's entries that
// the desktop registers (Open Image, printing, windows, bars, recent files, Exit).
const std::vector<Row> kStateTable = {
    // The application's and the main frame's commands, with or without a document. Save and
    // Save As stay enabled without a document and do nothing.
    {kIdle,
     {res::ID_FILE_NEW, res::ID_FILE_SAVE_IMAGE, res::ID_FILE_SAVE_IMAGE_AS, res::ID_FILE_REVERT_REOPEN,
      res::ID_HELP_START_PAGE, res::ID_HELP_HOME_PAGE, res::ID_HELP_NEWSGROUP, res::ID_APP_ABOUT,
      res::ID_VIEW_HISTOGRAM, res::ID_HELP_PRO_EDITION},
     true, false},
    // The view's and the document's commands, whatever the document holds.
    {kWithView,
     {res::ID_VIEW_ZOOM_IN, res::ID_VIEW_ZOOM_OUT, res::ID_VIEW_ZOOM_RESET, res::ID_VIEW_ZOOM_FIT, res::ID_VIEW_REDRAW,
      res::ID_EDIT_WITH_PEN, res::ID_WINDOW_DATA_WINDOW, res::ID_IMAGE_GREY_SCALE, res::ID_IMAGE_THRESHOLD,
      res::ID_IMAGE_THIN_ZHANG_SUEN, res::ID_IMAGE_THIN_STENTIFORD, res::ID_IMAGE_CANNY,
      res::ID_IMAGE_CANNY_PARAMETERS, res::ID_VECTOR_VECTORISE, res::ID_VECTOR_ONE_TOUCH,
      res::ID_VECTOR_ONE_TOUCH_OPTION, res::ID_VECTOR_REDUCTION_OPTION, res::ID_VECTOR_INFORMATION,
      res::ID_VECTOR_SELECT_BY_CURSOR, res::ID_VECTOR_SELECT_ALL, res::ID_VECTOR_UNSELECT,
      res::ID_VECTOR_CLEAR_SELECT, res::ID_VECTOR_DELETE_SELECTED, res::ID_VECTOR_POLY_TO_STRAIGHT,
      res::ID_VECTOR_STRAIGHT_OPTION, res::ID_VECTOR_SPLINE_SMOOTH, res::ID_FILE_SAVE_VECTOR_AS,
      res::ID_FILE_OPEN_VECTOR, res::ID_IMAGE_INFORMATION, res::ID_VIEW_LINES_FILTER, res::ID_FILE_CLOSE_IMAGE},
     true, false},
    // A new view: zoom mode on, picture and lines shown; end nodes, IDs and filter off.
    {kWithView & ~kToggled, {res::ID_VIEW_ZOOM_MODE, res::ID_VIEW_SHOW_IMAGE, res::ID_VIEW_SHOW_VECTORS}, true, true},
    {kWithView & ~kToggled, {res::ID_VIEW_SHOW_END_NODES, res::ID_VIEW_SHOW_LINE_IDS, res::ID_VIEW_FILTER_MODE}, true,
     false},
    {kToggled, {res::ID_VIEW_ZOOM_MODE, res::ID_VIEW_SHOW_IMAGE, res::ID_VIEW_SHOW_VECTORS}, true, false},
    {kToggled, {res::ID_VIEW_SHOW_END_NODES, res::ID_VIEW_SHOW_LINE_IDS, res::ID_VIEW_FILTER_MODE}, true, true},
    // Undo once a command has changed the document (the vectorising); Redo only after an Undo.
    {kPolylines | kSelection, {res::ID_EDIT_UNDO}, true, false},
    // Paste whenever a window is open; Copy with a picture or a selection; Cut with a selection.
    {kWithView, {res::ID_EDIT_PASTE}, true, false},
    {kPicture | kPolylines | kSelection | kToggled, {res::ID_EDIT_COPY}, true, false},
    {kSelection, {res::ID_EDIT_CUT}, true, false},
    // The brushes and the clean-up commands with a window open.
    {kWithView,
     {res::ID_IMAGE_PEN_BRUSH, res::ID_IMAGE_ERASER, res::ID_IMAGE_NEGATIVE, res::ID_IMAGE_BRIGHTNESS,
      res::ID_IMAGE_CONTRAST, res::ID_IMAGE_REMOVE_NOISE, res::ID_IMAGE_PRUNE, res::ID_IMAGE_FILL_HOLES,
      res::ID_IMAGE_SNAP_EDGES, res::ID_IMAGE_EDGE_SIMPLE, res::ID_IMAGE_DESKEW, res::ID_IMAGE_THIN_CUSTOM,
      res::ID_IMAGE_THIN_BEST_COMBINATION, res::ID_VECTOR_TRACING_OPTIONS, res::ID_VIEW_SHOW_LINE_WIDTHS,
      res::ID_VIEW_SHOW_LINE_COLOUR},
     true, false},
    // Georeference with a window open; Save World File As only once the document is
    // georeferenced, which none of these states is.
    {kWithView, {res::ID_VECTOR_GEOREFERENCE}, true, false},
    // Elevations and the line query with a window open (each says itself when there is
    // nothing to do).
    {kWithView, {res::ID_VECTOR_ASSIGN_ELEVATION, res::ID_VIEW_SHOW_ELEVATION, res::ID_VECTOR_QUERY_LINE_INFO}, true,
     false},
};

// Every command id of menus 128 and 129 and of the toolbar, as the resources hold them, and
// the new-document command the framework issues at start-up.
void AddMenuCommands(std::span<const res::MenuItem> items, std::set<unsigned>& ids) {
    // Popups carry further items instead of a command, so they are walked recursively to any
    // depth. Separators have no command and are left out.
    for (const res::MenuItem& item : items) {
        if (item.IsPopup()) AddMenuCommands(item.items, ids);
        else if (!item.IsSeparator()) ids.insert(item.commandId);
    }
}

// The set merges commands that appear both in a menu and on the toolbar, so Check visits each id
// once.
std::set<unsigned> AllReachableIds() {
    std::set<unsigned> ids{res::ID_FILE_NEW};
    for (const res::Menu& menu : res::AllMenus()) AddMenuCommands(menu.bar, ids);
    for (const res::ToolbarButton& button : res::FindToolbar(res::IDR_MAINFRAME)->buttons)
        if (!button.IsSeparator()) ids.insert(button.commandId);
    return ids;
}

CommandUi Expected(State state, unsigned id) {
    for (const Row& row : kStateTable)
        if ((row.states & state) && std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end())
            return {row.enabled, row.checked, {}};
    return {};
}

// Each table test calls Enter to build the state through real commands, then Check to compare the
// router with the table. Both must be given the same state. A failed ASSERT in Enter leaves only
// Enter, so Check still runs afterwards; read the first failure in the log before the others.
class StateTable : public testing::ShellFixture {
protected:
    // Brings the shell into a state; the busy scope, when wanted, lives in the caller.
    void Enter(State state) {
        if (state == kNoDocument) return;
        if (state == kEmptyImage) {
            // A file that exists but holds no picture still gives a document and a window, with an
            // empty image. A missing file behaves differently: Open returns null.
            ASSERT_NE(Open(WriteJunk("junk.bmp")), nullptr);
            ASSERT_TRUE(ActiveView().GetDocument().m_dibImage.IsEmpty());
            return;
        }
        ASSERT_NE(Open(WritePicture("line.bmp")), nullptr);
        // Selecting needs something to select, so kSelection first goes through the same
        // vectorising step as kPolylines.
        if (state == kPolylines || state == kSelection) {
            ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_VECTORISE));
            ASSERT_FALSE(ActiveView().GetDocument().m_polylines.empty());
        }
        if (state == kSelection) {
            ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_SELECT_ALL));
            ASSERT_FALSE(ActiveView().m_selectedIds.empty());
        }
        if (state == kToggled) {
            // Each toggle runs once from the defaults of a new view: the three that start on go
            // off and the three that start off go on, which is what the two kToggled rows expect.
            // Running one twice would bring the default back.
            for (unsigned id : {res::ID_VIEW_ZOOM_MODE, res::ID_VIEW_SHOW_IMAGE, res::ID_VIEW_SHOW_VECTORS,
                                res::ID_VIEW_SHOW_END_NODES, res::ID_VIEW_SHOW_LINE_IDS, res::ID_VIEW_FILTER_MODE})
                ASSERT_TRUE(m_router.Execute(id)) << id;
        }
    }
    void Check(State state) {
        // Walks all reachable ids, not just those in the table, so a menu entry that is enabled
        // without having a row shows up as a failure.
        for (unsigned id : AllReachableIds()) {
            const CommandUi want = Expected(state, id);
            const CommandUi got = m_router.GetState(id);
            EXPECT_EQ(got.bEnabled, want.bEnabled) << "state " << state << ", id " << id;
            EXPECT_EQ(got.bChecked, want.bChecked) << "state " << state << ", id " << id;
        }
    }
};

TEST_F(StateTable, NoDocument) { Enter(kNoDocument); Check(kNoDocument); }
TEST_F(StateTable, DocumentWithEmptyImage) { Enter(kEmptyImage); Check(kEmptyImage); }
TEST_F(StateTable, PictureLoaded) { Enter(kPicture); Check(kPicture); }
TEST_F(StateTable, WithPolylines) { Enter(kPolylines); Check(kPolylines); }
TEST_F(StateTable, WithASelection) { Enter(kSelection); Check(kSelection); }
TEST_F(StateTable, TogglesChanged) { Enter(kToggled); Check(kToggled); }

TEST_F(StateTable, BusyDisablesAndRefusesEverything) {
    // The picture is opened before the scope begins. Enter has no branch for kBusy; the busy state
    // comes from the CommandBusyScope alone.
    Enter(kPicture);
    {
        CommandBusyScope busy;
        Check(kBusy);
        // One command of the view and one of the application are tried, since both must be
        // refused. The return value alone would not show that a handler stayed idle, so the view's
        // flag and the dialog count are checked as well.
        EXPECT_FALSE(m_router.Execute(res::ID_VIEW_SHOW_IMAGE));
        EXPECT_FALSE(m_router.Execute(res::ID_APP_ABOUT));
        EXPECT_EQ(ActiveView().m_bShowImage, 1);
        EXPECT_EQ(m_dialogs.Shown(), 0);
    }
    // The scope ended at the closing brace, so the same command now runs and turns the flag from 1
    // to 0.
    EXPECT_TRUE(m_router.Execute(res::ID_VIEW_SHOW_IMAGE));
    EXPECT_EQ(ActiveView().m_bShowImage, 0);
}

TEST_F(StateTable, EveryRowNamesOnlyIdsTheUserCanReach) {
    const std::set<unsigned> reachable = AllReachableIds();
    for (const Row& row : kStateTable)
        for (unsigned id : row.ids) EXPECT_TRUE(reachable.count(id)) << id;
    // Entries without a handler in this system, or with nothing to do yet (Cut without a
    // selection, Undo and Redo without a step), stay disabled with a picture open.
    Enter(kPicture);
    for (unsigned id : {res::ID_EDIT_CUT, res::ID_EDIT_UNDO, res::ID_EDIT_REDO, res::ID_FILE_TWAIN_ACQUIRE,
                        res::ID_FILE_SAVE_WORLD_FILE, res::ID_FILE_OPEN_IMAGE})
        EXPECT_FALSE(m_router.Execute(id)) << id;
}

// ---- routing order and run-time entries ---------------------------------------------------

using Routing = testing::ShellFixture;

TEST_F(Routing, TheViewComesBeforeTheApplication) {
    int appRuns = 0;
    // The entry stays registered for the whole test. It answers while no view exists, and the
    // view's own handler hides it once a picture is open, so the counter stays at 1.
    m_app.AddCommand(res::ID_VIEW_ZOOM_IN, [&] { ++appRuns; });
    EXPECT_TRUE(m_router.Execute(res::ID_VIEW_ZOOM_IN));  // no document: the application's entry
    EXPECT_EQ(appRuns, 1);
    Open(WritePicture("a.bmp"));
    EXPECT_TRUE(m_router.Execute(res::ID_VIEW_ZOOM_IN));
    EXPECT_EQ(appRuns, 1);
    EXPECT_FLOAT_EQ(ActiveView().m_fZoom, 3.0f);
}

TEST_F(Routing, SaveGoesToTheDocumentAndWithoutOneDoesNothing) {
    const std::string path = WritePicture("a.bmp");
    const auto sizeBefore = std::filesystem::file_size(path);
    // Clears what was recorded so far, so that the empty status list below speaks for this one
    // command.
    m_platform.ClearEvents();
    // True means that the command was enabled and its handler ran, not that a file was written.
    EXPECT_TRUE(m_router.Execute(res::ID_FILE_SAVE_IMAGE));  // no document: nothing to save
    EXPECT_TRUE(m_platform.EventsOf(Event::StatusText).empty());
    CRastoDoc* doc = Open(path);
    // The pixel is changed directly in the image, so the test sets the modified flag itself; a
    // successful save clears it again.
    doc->m_dibImage.SetPixel(1, 1, 0, 0, 0);
    doc->SetModifiedFlag(true);
    EXPECT_TRUE(m_router.Execute(res::ID_FILE_SAVE_IMAGE));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(std::filesystem::file_size(path), sizeBefore);
    // A second document reads the file from disk, so the check does not see the edited image still
    // held in memory by the first one.
    CRastoDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(path));
    // Starting at 255 makes a GetPixel that writes nothing fail the test: the sum would be 765
    // instead of 0. The bytes are added as int, so the sum cannot wrap round to 0.
    uint8_t r = 255, g = 255, b = 255;
    reread.m_dibImage.GetPixel(1, 1, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0) << "the edited pixel reached the file";
}

TEST_F(Routing, TheMainFrameComesBeforeTheApplication) {
    int appRuns = 0;
    // The main frame has its own handler for this id, so the application's entry must stay unused
    // even without a document.
    m_app.AddCommand(res::ID_VIEW_HISTOGRAM, [&] { ++appRuns; });
    EXPECT_TRUE(m_router.Execute(res::ID_VIEW_HISTOGRAM));
    EXPECT_EQ(appRuns, 0);
    EXPECT_EQ(m_app.GetMainFrame()->m_bHistogramOn, 1);
}

TEST_F(Routing, RunTimeEntriesAddHandlersAndTheirUpdateRulesDecide) {
    EXPECT_FALSE(m_router.GetState(res::ID_FILE_OPEN_IMAGE).bEnabled);
    int runs = 0;
    bool allowed = false;
    m_app.GetMainFrame()->AddCommand(res::ID_FILE_OPEN_IMAGE, [&] { ++runs; },
                                     [&](CommandUi& ui) { ui.bEnabled = allowed; ui.bChecked = true; });
    EXPECT_EQ(m_router.GetState(res::ID_FILE_OPEN_IMAGE), (CommandUi{false, true, {}}));
    EXPECT_FALSE(m_router.Execute(res::ID_FILE_OPEN_IMAGE)) << "a disabled entry is not carried out";
    EXPECT_EQ(runs, 0);
    allowed = true;
    EXPECT_TRUE(m_router.Execute(res::ID_FILE_OPEN_IMAGE));
    EXPECT_EQ(runs, 1);
    m_app.GetMainFrame()->RemoveCommand(res::ID_FILE_OPEN_IMAGE);
    EXPECT_FALSE(m_router.Execute(res::ID_FILE_OPEN_IMAGE));
    EXPECT_EQ(runs, 1);
}

TEST_F(Routing, CommandIdsReachTheirHandlers) {
    Open(WritePicture("a.bmp"));
    CRastoView& view = ActiveView();
    // The order of the steps matters, as each uses what the previous ones left: the polylines
    // traced here are counted, then selected, then deleted.
    EXPECT_TRUE(m_router.Execute(res::ID_VECTOR_VECTORISE));
    const size_t traced = view.GetDocument().m_polylines.size();
    ASSERT_GT(traced, 0u);
    EXPECT_TRUE(m_router.Execute(res::ID_VECTOR_INFORMATION));
    EXPECT_EQ(Boxes().back(), "Total number vector polylines is " + std::to_string(traced));
    EXPECT_TRUE(m_router.Execute(res::ID_VECTOR_SELECT_ALL));
    EXPECT_EQ(view.m_selectedIds.size(), traced);
    // Switching to select mode turns zoom mode off but keeps the current selection; the delete
    // that follows empties the whole list.
    EXPECT_TRUE(m_router.Execute(res::ID_VECTOR_SELECT_BY_CURSOR));
    EXPECT_EQ(view.m_bSelectMode, 1);
    EXPECT_EQ(view.m_bZoomMode, 0);
    EXPECT_TRUE(m_router.Execute(res::ID_VECTOR_DELETE_SELECTED));  // the question is answered Yes
    EXPECT_TRUE(view.GetDocument().m_polylines.empty());
    EXPECT_TRUE(m_router.Execute(res::ID_IMAGE_GREY_SCALE));
    EXPECT_TRUE(view.GetDocument().IsModified());
    EXPECT_TRUE(m_router.Execute(res::ID_IMAGE_CANNY_PARAMETERS));
    // Only the Canny parameters open a dialog. The information text and the delete question are
    // message boxes and do not count here.
    EXPECT_EQ(m_dialogs.Shown(), 1);
}

// ---- the busy flag ------------------------------------------------------------------------

// Each long command runs while the test, at every checkpoint's message pump, tries what a
// user's click would: another command (a second processing command, a toggle) and the menu
// state. None of them may start.
TEST_F(Routing, EventsPumpedByALongCommandStartNoOtherCommand) {
    const unsigned longCommands[] = {res::ID_IMAGE_GREY_SCALE,       res::ID_IMAGE_THRESHOLD,
                                     res::ID_IMAGE_THIN_ZHANG_SUEN,  res::ID_IMAGE_THIN_STENTIFORD,
                                     res::ID_IMAGE_CANNY,            res::ID_VECTOR_VECTORISE,
                                     res::ID_VECTOR_ONE_TOUCH,       res::ID_FILE_SAVE_VECTOR_AS};
    const std::string vectors = (m_dir / "out.txt").string();
    // The document's commands use the file dialog of the run's application object.
    const ChooseVectorFile savedChooser = AfxGetApp()->m_chooseVectorFile;
    // Answers the file dialog with a fixed path, so that saving the vectors runs through without a
    // user.
    AfxGetApp()->m_chooseVectorFile = [&](const VectorFileDialog&) { return std::optional<std::string>(vectors); };
    // Each picture is named after its command id. Opening a path that is already open would only
    // activate its window, and the commands would then work on the image left by an earlier round.
    for (const unsigned id : longCommands) {
        // A fresh picture each time; the vector file is written with a checkpoint every 100
        // polylines.
        CRastoDoc* doc = Open(WritePicture(std::to_string(id) + ".bmp"));
        ASSERT_NE(doc, nullptr);
        if (id == res::ID_FILE_SAVE_VECTOR_AS) {
            // At one checkpoint per 100 polylines, 250 of them pass at least two. The x values
            // repeat from 0 to 19 and y runs from 0 to 11, which fits a picture of 20 by 12
            // pixels.
            for (int i = 0; i < 250; ++i) {
                vector::PointBuffer line;
                line.Add(i % 20, 0);
                line.Add(i % 20, 11);
                doc->AddPolyline(line.View());
            }
        }
        CRastoView& view = ActiveView();
        int pumps = 0;
        int started = 0;
        int enabled = 0;
        // The platform calls this in the middle of the running command, which is where a user's
        // click would arrive. Returning false lets the command go on to its end.
        m_platform.SetCancelPoll([&] {
            ++pumps;
            // The attempts are counted because the flag checked later cannot prove enough: two
            // toggles that got through would bring it back to 1.
            started += m_router.Execute(res::ID_VIEW_SHOW_IMAGE) ? 1 : 0;
            started += m_router.Execute(res::ID_IMAGE_THIN_ZHANG_SUEN) ? 1 : 0;
            enabled += m_router.GetState(res::ID_VIEW_ZOOM_IN).bEnabled ? 1 : 0;
            return false;
        });
        EXPECT_TRUE(m_router.Execute(id)) << id;
        // The callback refers to this round's local counters, so it is removed before they go out
        // of scope.
        m_platform.SetCancelPoll({});
        // Without a single pump the two zero counts below would hold without having tested
        // anything.
        EXPECT_GT(pumps, 0) << id << ": the command pumped no events";
        EXPECT_EQ(started, 0) << id;
        EXPECT_EQ(enabled, 0) << id;
        EXPECT_EQ(view.m_bShowImage, 1) << id;
        EXPECT_FALSE(CCommandRouter::IsBusy()) << id;
        // This leaves the picture hidden in the current view only. The next round opens a new
        // view, whose flag starts at 1 again.
        EXPECT_TRUE(m_router.Execute(res::ID_VIEW_SHOW_IMAGE)) << id << ": the router is free again";
    }
    EXPECT_TRUE(std::filesystem::exists(vectors));
    // The chooser above refers to the local path string, which ends with this test, while the
    // application object lives on; hence the saved one is put back.
    AfxGetApp()->m_chooseVectorFile = savedChooser;
}

// ---- the application's and the main frame's commands ------------------------------------

using AppCommands = testing::ShellFixture;

TEST_F(AppCommands, HelpOpensTheStartPageUnderTheProgramDirectory) {
    EXPECT_TRUE(m_router.Execute(res::ID_HELP_START_PAGE));
    EXPECT_EQ(m_platform.TextsOf(Event::OpenUrl), std::vector<std::string>{"/opt/rasto/help/html/intro.htm"});
    // A second application with its own program directory. The trailing slash must not be doubled
    // in the resulting path.
    CRastoApp other;
    other.InitInstance("/home/ana/Öl Programme/");
    EXPECT_EQ(other.HelpStartPagePath(), "/home/ana/Öl Programme/help/html/intro.htm");
    CCommandRouter router(other);
    router.Execute(res::ID_HELP_START_PAGE);
    // Both applications report to the same platform, so the page opened last is the one that
    // belongs to the second router.
    EXPECT_EQ(m_platform.TextsOf(Event::OpenUrl).back(), "/home/ana/Öl Programme/help/html/intro.htm")
        << "letters outside ASCII survive the widening";
}

TEST_F(AppCommands, WebLinksAndAFailedNavigation) {
    m_router.Execute(res::ID_HELP_HOME_PAGE);
    m_router.Execute(res::ID_HELP_NEWSGROUP);
    EXPECT_EQ(m_platform.TextsOf(Event::OpenUrl),
              (std::vector<std::string>{core::ToUtf8(m_app.HomePageUrl), core::ToUtf8(m_app.NewsGroupUrl)}));
    EXPECT_TRUE(Boxes().empty());
    // From here on the platform reports that the page could not be opened. The two successful
    // calls before showed no box; now exactly one must appear, and it has to contain the address.
    m_platform.SetOpenUrlResult(false);
    m_router.Execute(res::ID_HELP_HOME_PAGE);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(core::ToUtf8(m_app.HomePageUrl)), std::string::npos);
}

TEST_F(AppCommands, AboutAndProductInformationShowTheirDialogs) {
    std::vector<int> shown;
    // Queued answers are used in the order the dialogs appear: the first serves the About box, the
    // second the product information.
    m_dialogs.Queue([&](DialogModel& d) { shown.push_back(d.DialogId()); return IDOK; });
    m_dialogs.Queue([&](DialogModel& d) {
        shown.push_back(d.DialogId());
        // The cast is valid only because this answer belongs to the second dialog shown. Swapping
        // the two commands below would hand it a different dialog class.
        static_cast<CProductInfoDlg&>(d).OnVisitProEdition();  // button 1064
        return IDOK;
    });
    EXPECT_TRUE(m_router.Execute(res::ID_APP_ABOUT));
    EXPECT_TRUE(m_router.Execute(res::ID_HELP_PRO_EDITION));
    EXPECT_EQ(shown, (std::vector<int>{100, 181}));
    // A single address in the list also shows that the About box opened no page.
    EXPECT_EQ(m_platform.TextsOf(Event::OpenUrl), std::vector<std::string>{core::ToUtf8(m_app.ProEditionUrl)});
}

TEST_F(AppCommands, NewDocumentDoesNothing) {
    // The command is enabled and counts as carried out, yet it creates neither a document nor a
    // window.
    EXPECT_TRUE(m_router.Execute(res::ID_FILE_NEW));
    EXPECT_TRUE(m_app.GetDocuments().empty());
    EXPECT_EQ(ActiveFrame(), nullptr);
}

TEST_F(AppCommands, HistogramWindowFlagAndCheckMark) {
    CMainFrame& frame = *m_app.GetMainFrame();
    // Visibility and the check mark are separate: the mark follows m_bHistogramOn, which starts
    // off although the window is shown.
    EXPECT_TRUE(frame.IsHistogramBarVisible()) << "visible from the start, yet unchecked";
    EXPECT_FALSE(m_router.GetState(res::ID_VIEW_HISTOGRAM).bChecked);
    CRastoDoc* doc = Open(WritePicture("a.bmp"));
    EXPECT_EQ(doc->m_histogramMax[3], -1) << "opening counts nothing";
    EXPECT_TRUE(m_router.Execute(res::ID_VIEW_HISTOGRAM));
    EXPECT_TRUE(m_router.GetState(res::ID_VIEW_HISTOGRAM).bChecked);
    // The value goes from -1, not counted yet, to 240 - 14 = 226 as soon as the window is switched
    // on.
    EXPECT_EQ(doc->m_histogramMax[3], 20 * 12 - 14) << "switching on recounts";
    EXPECT_TRUE(frame.IsHistogramBarVisible());
    EXPECT_TRUE(m_router.Execute(res::ID_VIEW_HISTOGRAM));
    EXPECT_FALSE(m_router.GetState(res::ID_VIEW_HISTOGRAM).bChecked);
    EXPECT_FALSE(frame.IsHistogramBarVisible());
    // Without a view the flag still flips, and nothing else happens.
    frame.DestroyChildFrame(ActiveFrame());
    EXPECT_TRUE(m_router.Execute(res::ID_VIEW_HISTOGRAM));
    EXPECT_EQ(frame.m_bHistogramOn, 1);
    // This has to be checked before GetState is called again, because asking for the state is
    // itself what brings the window back.
    EXPECT_FALSE(frame.IsHistogramBarVisible());
    // The update rule shows the window again while the flag is on.
    EXPECT_TRUE(m_router.GetState(res::ID_VIEW_HISTOGRAM).bChecked);
    EXPECT_TRUE(frame.IsHistogramBarVisible());
}

// ---- opening documents and Revert/Reopen ----------------------------------------------------

TEST_F(AppCommands, OpeningAnOpenFileActivatesItsWindow) {
    const std::string a = WritePicture("a.bmp");
    const std::string b = WritePicture("b.bmp");
    CRastoDoc* docA = Open(a);
    CRastoDoc* docB = Open(b);
    ASSERT_NE(docA, docB);
    EXPECT_EQ(ActiveFrame()->GetActiveDocument(), docB);
    // The path has an extra "." in it, so comparing the strings would miss the match; the open
    // document must be found all the same.
    EXPECT_EQ(Open((m_dir / "." / "a.bmp").string()), docA) << "another spelling of the same file";
    EXPECT_EQ(ActiveFrame()->GetActiveDocument(), docA);
    EXPECT_EQ(m_app.GetDocuments().size(), 2u);
    EXPECT_EQ(m_app.GetMainFrame()->GetChildFrames().size(), 2u);
    // The recent list names the file by its plain path, not by the spelling used last.
    EXPECT_EQ(m_app.GetRecentFiles().front(), a);
}

TEST_F(AppCommands, AFileThatCannotBeOpenedIsReportedAndOpensNothing) {
    const std::string missing = (m_dir / "absent.bmp").string();
    EXPECT_EQ(Open(missing), nullptr);
    // The message is shown once and names the path that was asked for.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Unable to open file for Loading:\n" + missing});
    EXPECT_TRUE(m_app.GetDocuments().empty());
    EXPECT_EQ(ActiveFrame(), nullptr);
}

TEST_F(AppCommands, RecentFilesKeepFourNewestFirst) {
    // After five files the list holds 5, 4, 3, 2, and 1 has dropped out. Opening 3 again moves it
    // to the front instead of adding it twice, which gives 3, 5, 4, 2.
    for (const char* name : {"1.bmp", "2.bmp", "3.bmp", "4.bmp", "5.bmp"}) Open(WritePicture(name));
    Open((m_dir / "3.bmp").string());
    std::vector<std::string> names;
    for (const auto& path : m_app.GetRecentFiles()) names.push_back(std::filesystem::path(path).filename());
    EXPECT_EQ(names, (std::vector<std::string>{"3.bmp", "5.bmp", "4.bmp", "2.bmp"}));
}

// A name relative to the folder the program was started in is kept as the full path, so the
// recent-file entry and the document's own name still lead to the file from anywhere else.
TEST_F(AppCommands, ARelativeNameIsKeptAsTheFullPath) {
    const std::string a = WritePicture("a.bmp");
    std::filesystem::create_directory(m_dir / "elsewhere");
    std::filesystem::create_directory(m_dir / "sub");
    struct WorkingFolder {
        std::filesystem::path saved = std::filesystem::current_path();
        ~WorkingFolder() { std::filesystem::current_path(saved); }
    } restore;
    std::filesystem::current_path(m_dir);
    CRastoDoc* doc = Open("./sub/../a.bmp");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), a);
    ASSERT_FALSE(m_app.GetRecentFiles().empty());
    EXPECT_EQ(m_app.GetRecentFiles().front(), a);
    m_app.GetMainFrame()->DestroyChildFrame(ActiveFrame());
    ASSERT_TRUE(m_app.GetDocuments().empty());
    std::filesystem::current_path(m_dir / "elsewhere");
    EXPECT_NE(Open(m_app.GetRecentFiles().front()), nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AppCommands, RevertReloadsThePictureWithoutAsking) {
    const std::string path = WritePicture("a.bmp");
    CRastoDoc* before = Open(path);
    before->m_dibImage.SetPixel(1, 1, 0, 0, 0);
    before->SetModifiedFlag(true);
    m_platform.ClearEvents();
    EXPECT_TRUE(m_router.Execute(res::ID_FILE_REVERT_REOPEN));
    EXPECT_TRUE(Boxes().empty()) << "nothing is asked";
    ASSERT_EQ(m_app.GetDocuments().size(), 1u);
    // The document is fetched from the application again, because the revert closes the old one
    // and the earlier pointer may no longer be valid.
    CRastoDoc& after = *m_app.GetDocuments().front();
    EXPECT_EQ(ActiveFrame()->GetActiveDocument(), &after);
    EXPECT_FALSE(after.IsModified());
    // Starts at 0, the value of the edited pixel, so only a real read of the file's white pixel
    // gives 255.
    uint8_t r = 0, g = 0, b = 0;
    after.m_dibImage.GetPixel(1, 1, &r, &g, &b);
    EXPECT_EQ(r, 255) << "the pixel is read again from the file";
    EXPECT_EQ(m_app.GetMainFrame()->GetChildFrames().size(), 1u);
}

TEST_F(AppCommands, RevertWithASecondWindowClosesOnlyTheActiveOne) {
    CRastoDoc* doc = Open(WritePicture("a.bmp"));
    doc->m_dibImage.SetPixel(1, 1, 0, 0, 0);
    // With two windows on one document, closing the active one does not close the document. The
    // reopening step then finds the file still open and activates the remaining window, so the
    // unsaved edit survives.
    m_app.GetMainFrame()->CreateChildFrame(*doc);  // Window, New Window
    ASSERT_EQ(doc->GetViews().size(), 2u);
    EXPECT_TRUE(m_router.Execute(res::ID_FILE_REVERT_REOPEN));
    ASSERT_EQ(m_app.GetDocuments().size(), 1u);
    EXPECT_EQ(m_app.GetDocuments().front().get(), doc) << "the file was open: its window is activated";
    EXPECT_EQ(doc->GetViews().size(), 1u);
    EXPECT_EQ(ActiveFrame()->GetActiveDocument(), doc);
    uint8_t r = 255, g = 255, b = 255;
    doc->m_dibImage.GetPixel(1, 1, &r, &g, &b);
    EXPECT_EQ(r, 0) << "not read again";
}

TEST_F(AppCommands, RevertOfAFileThatHasGoneKeepsTheWindow) {
    const std::string path = WritePicture("a.bmp");
    CRastoDoc* doc = Open(path);
    doc->m_dibImage.SetPixel(1, 1, 0, 0, 0);
    // The file is removed only after it was opened, so the failure occurs in the reload and not in
    // the first opening.
    std::filesystem::remove(path);
    EXPECT_TRUE(m_router.Execute(res::ID_FILE_REVERT_REOPEN));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Unable to open file for Loading:\n" + path});
    ASSERT_EQ(m_app.GetDocuments().size(), 1u);
    // The same pointer shows that the document was kept, not closed and built again.
    EXPECT_EQ(m_app.GetDocuments().front().get(), doc);
    EXPECT_EQ(ActiveFrame()->GetActiveDocument(), doc);
    uint8_t r = 255, g = 255, b = 255;
    doc->m_dibImage.GetPixel(1, 1, &r, &g, &b);
    EXPECT_EQ(r, 0) << "the edited picture is still there";
}

TEST_F(AppCommands, RevertWithoutADocumentDoesNothing) {
    EXPECT_TRUE(m_router.Execute(res::ID_FILE_REVERT_REOPEN));
    EXPECT_TRUE(m_app.GetDocuments().empty());
    // The log is not cleared beforehand, so this also relies on the start of the shell having
    // recorded no events.
    EXPECT_TRUE(m_platform.Events().empty());
}

}  // namespace
}  // namespace rastovec::app
