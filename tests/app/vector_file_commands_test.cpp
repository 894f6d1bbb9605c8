// The document's vector file commands, headless: Save Vector As and Open Vector with their
// dialogs, questions, messages and status texts, and what each leaves in the document.
#include "tests/support/recording_view.h"
#include "app/vector_file_commands.h"
#include "core/headless_platform.h"
#include "tests/vectorio/vector_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace rastovec::app {
namespace {

namespace fs = std::filesystem;
using core::MessageBoxAnswer;
using Event = core::HeadlessPlatform::EventType;
using testing::MakePolyline;
using testing::ReadFileText;
using testing::ScratchDir;
using testing::WriteFileText;

// Runs the save and open commands on a real document and a scratch directory, with the file dialog
// replaced by a function that returns a prepared path or a cancel. The headless platform supplies
// the answers to questions and records message boxes, status texts and wait cursors. Each test
// therefore checks three things together: what the user was told, what is on disk and what the
// document holds. Answers must be queued before the command is called, and events are cleared
// between cases so that each sees only its own.
class VectorFileCommandsTest : public ::testing::Test {
protected:
    // A file dialog that records what it was asked to show and answers with the given path.
    ChooseVectorFile Dialog(std::optional<std::string> answer) {
        // The answer is copied into the function, which outlives this call, while the request goes
        // into the fixture's list. An empty m_dialogs therefore proves that the command never
        // asked for a file.
        return [this, answer](const VectorFileDialog& d) {
            m_dialogs.push_back(d);
            return answer;
        };
    }
    void AddLines(int count) {
        // The point buffer is a temporary that lives until the end of this statement, long enough
        // for the view passed to the call. The document numbers the lines itself, starting at 1
        // when it is empty.
        for (int i = 0; i < count; ++i) m_doc.AddPolyline(vector::PointBuffer{{double(i), 5.0}, {1.0, 2.0}}.View());
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const auto& p : m_doc.m_polylines) ids.push_back(p->m_nID);
        return ids;
    }
    std::vector<std::string> Boxes() const { return m_platform.TextsOf(Event::MessageBox); }
    std::vector<std::string> Statuses() const { return m_platform.TextsOf(Event::StatusText); }

    core::HeadlessPlatform m_platform;
    // Declared after the platform it refers to, so that it is destroyed first.
    core::ScopedPlatform m_installed{m_platform};
    ScratchDir m_dir;
    CRastoDoc m_doc;
    std::vector<VectorFileDialog> m_dialogs;
};

// ---- Save Vector As ------------------------------------------------------------------------

TEST_F(VectorFileCommandsTest, SaveWithoutPolylinesSaysSoAndShowsNoDialog) {
    // A usable path is on offer, so the missing file shows that the command stopped before asking
    // for one.
    OnFileSaveVectorAs(m_doc, Dialog(m_dir / "x.dxf"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No vector data found."});
    EXPECT_TRUE(m_dialogs.empty());
    EXPECT_FALSE(fs::exists(m_dir / "x.dxf"));
}

TEST_F(VectorFileCommandsTest, SaveDialogOffersEveryFormatAndItsCancelDoesNothing) {
    AddLines(1);
    OnFileSaveVectorAs(m_doc, Dialog(std::nullopt));
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_FALSE(m_dialogs[0].bOpen);
    EXPECT_STREQ(m_dialogs[0].defaultExt, "dxf");
    EXPECT_STREQ(m_dialogs[0].filter,
                 "AutoCAD DXF|*.dxf|MapInfo Interchange|*.mif|Rastovec Data|*.txt|D2O ARC File|*.arc|"
                 "Genamap Type 19-Input File|*.DI|ASCII X,Y,Z Format|*.asc|SVG Files|*.svg|GeoPackage|*.gpkg|"
                 "GeoJSON|*.geojson|ESRI Shapefile|*.shp|FlatGeobuf|*.fgb||");
    EXPECT_TRUE(Boxes().empty());
    // Not even "Saving..." may appear, since that text belongs to the write, which has not begun.
    EXPECT_TRUE(Statuses().empty());
}

TEST_F(VectorFileCommandsTest, SaveWritesDxfWithThePictureSizeAndSaysReady) {
    ASSERT_TRUE(m_doc.m_dibImage.Create(64, 32, 8));
    AddLines(2);
    OnFileSaveVectorAs(m_doc, Dialog(m_dir / "plan.dxf"));
    const std::string text = ReadFileText(m_dir / "plan.dxf");
    // The 64 by 32 picture spans x from 0 to 64 and y from -32 to 0: DXF counts y upwards, so the
    // picture lies below the axis.
    EXPECT_NE(text.find("9\r\n$EXTMIN\r\n10\r\n0.000\r\n20\r\n-32.000\r\n9\r\n$EXTMAX\r\n10\r\n64.000\r\n20\r\n0.000\r\n"),
              std::string::npos);
    // No line break follows the final EOF.
    EXPECT_TRUE(text.ends_with("0\r\nEOF"));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Saving...", "Ready"}));
    // The wait cursor covers the write only.
    const auto& events = m_platform.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().type, Event::WaitCursorBegin);
    EXPECT_EQ(events.back().type, Event::StatusText);
    // The cursor ends just before the final status text, which makes it the last event but one.
    EXPECT_EQ(events[events.size() - 2].type, Event::WaitCursorEnd);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(VectorFileCommandsTest, SaveFailuresEndInErrorSavingVectorFile) {
    AddLines(1);
    struct Case {
        std::string path;
        std::string firstBox;  // "" when the failure has no message of its own
    };
    // On Linux, writing to /dev/full fails with "no space left". The link gives it an .arc name,
    // so the command picks a format and opens the file as usual, and the error comes only from the
    // writing.
    fs::create_symlink("/dev/full", m_dir / "full.arc");
    const Case cases[] = {
        {m_dir.Path().string() + "/noextension", "File extension not sepecified"},
        {m_dir / "missing/plan.dxf", "Unable to open file for saving:\n" + (m_dir / "missing/plan.dxf")},
        {m_dir / "full.arc", ""},  // the disk is full: a failure, never "Ready"
    };
    for (const Case& c : cases) {
        m_platform.ClearEvents();
        OnFileSaveVectorAs(m_doc, Dialog(c.path));
        // A failure found before writing has its own message first, and the general one follows; a
        // write error has only the general one.
        std::vector<std::string> boxes;
        if (!c.firstBox.empty()) boxes.push_back(c.firstBox);
        boxes.push_back("Error Saving Vector File");
        EXPECT_EQ(Boxes(), boxes) << c.path;
        EXPECT_EQ(Statuses(), (std::vector<std::string>{"Saving...", "Error Saving Vector File"})) << c.path;
    }
    // The link leads to a real device, so this makes sure that the failed save has not replaced it
    // with an ordinary file.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(VectorFileCommandsTest, SaveCancelledLeavesThePartFileAndReportsFailure) {
    AddLines(150);
    // The check comes before the line with index 100, counted from 0. So ids 1 to 100 are written
    // and id 101 is not.
    m_platform.CancelAtCheck(2);  // before polyline 100
    OnFileSaveVectorAs(m_doc, Dialog(m_dir / "part.arc"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error Saving Vector File"});
    const std::string text = ReadFileText(m_dir / "part.arc");
    EXPECT_TRUE(text.starts_with("1\r\n"));
    EXPECT_NE(text.find("\r\n100\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\r\n101\r\n"), std::string::npos);
    // Even a cancelled file gets its closing lines, one END for the last polyline and one for the
    // file.
    EXPECT_TRUE(text.ends_with("END\r\nEND"));
}

TEST_F(VectorFileCommandsTest, SaveWithAnUnknownExtensionWritesAnEmptyFileAndSaysReady) {
    AddLines(1);
    // An unknown extension is treated differently from a missing one: the file is created but
    // stays empty, and the command reports success.
    OnFileSaveVectorAs(m_doc, Dialog(m_dir / "map.xyz"));
    EXPECT_EQ(ReadFileText(m_dir / "map.xyz"), "");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(m_platform.StatusText(core::StatusPane::Message), "Ready");
}

// ---- Open Vector ---------------------------------------------------------------------------

TEST_F(VectorFileCommandsTest, OpenIntoAnEmptyDocumentAsksNothing) {
    // Each record is an id, its points and an END, and one more END closes the file. The ids 4 and
    // 9 leave a gap, so renumbering on load would show.
    WriteFileText(m_dir / "in.arc", "4\r\n1,1\r\n2,2\r\nEND\r\n9\r\n3,3\r\nEND\r\nEND");
    rastovec::testing::RecordingView view(m_doc);
    OnFileOpenVector(m_doc, Dialog(m_dir / "in.arc"));
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_TRUE(m_dialogs[0].bOpen);
    EXPECT_STREQ(m_dialogs[0].defaultExt, "arc");
    EXPECT_STREQ(m_dialogs[0].filter, "D2O ARC File|*.arc||");
    EXPECT_EQ(Ids(), (std::vector<int32_t>{4, 9}));
    EXPECT_EQ(m_doc.m_nLastFeatureId, 0);  // IDs from a file do not move the counter
    EXPECT_EQ(view.m_nUpdates, 1);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Opening...", "Ready"}));
    EXPECT_FALSE(m_doc.IsModified());
}

// A good file after Yes replaces the document's polylines (counter and statistics back to 0,
// IDs from the file); after No it is appended (counter and statistics untouched).
TEST_F(VectorFileCommandsTest, OpenAsksToEraseYesReplacesNoAppends) {
    // This file has plain line feeds and no second END at its close, and it must still count as
    // read to its end.
    WriteFileText(m_dir / "in.arc", "40\n1,1\nEND\n41\n2,2\n3,3\nEND");
    struct Case {
        MessageBoxAnswer answer;
        std::vector<int32_t> ids;
        int32_t counter;
        int64_t remaining;
        int64_t saved;
    };
    for (const Case& c : {Case{MessageBoxAnswer::Yes, {40, 41}, 0, 0, 0},
                          Case{MessageBoxAnswer::No, {1, 2, 40, 41}, 2, 11, 4}}) {
        // The pass before leaves lines from the file behind. Clearing lets AddLines number from 1
        // again, which the expected ids 1 and 2 rely on.
        m_doc.ClearPolylines();
        AddLines(2);
        // Values other than zero are needed to tell statistics that were reset from statistics
        // that were left alone.
        m_doc.m_nLinesRemaining = 11;
        m_doc.m_nLinesSaved = 4;
        rastovec::testing::RecordingView view(m_doc);
        m_platform.ClearEvents();
        m_platform.QueueAnswer(c.answer);
        OnFileOpenVector(m_doc, Dialog(m_dir / "in.arc"));
        const auto boxes = m_platform.EventsOf(Event::MessageBox);
        // A fatal check, because the next lines index the first box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Erase existing vector data?");
        EXPECT_EQ(boxes[0].value1, static_cast<int64_t>(core::MessageBoxKind::YesNo));
        EXPECT_EQ(Ids(), c.ids);
        EXPECT_EQ(m_doc.m_nLastFeatureId, c.counter);
        EXPECT_EQ(m_doc.m_nLinesRemaining, c.remaining);
        EXPECT_EQ(m_doc.m_nLinesSaved, c.saved);
        EXPECT_EQ(m_doc.m_polylines.back()->Vertices().size(), 2u);
        EXPECT_EQ(view.m_nUpdates, 1);
        EXPECT_EQ(m_platform.StatusText(core::StatusPane::Message), "Ready");
    }
}

// Yes erases only once a file has been read to its end: a cancelled dialog, a file that cannot
// be read, a malformed file and a file that is no ARC file all leave every polyline, the
// counter and the statistics as they were, after Yes as after No.
TEST_F(VectorFileCommandsTest, OpenKeepsThePolylinesUnlessAFileWasReadToItsEnd) {
    WriteFileText(m_dir / "bad.arc", "7\n1,1\n2,2\nEND\n8\n1.5,\nEND");
    // 1e999 is well formed but too large for a double.
    WriteFileText(m_dir / "huge.arc", "7\n1,1\nEND\n8\n1e999,2\nEND");
    // The content would do for an ARC file; the extension alone keeps it from being read.
    WriteFileText(m_dir / "data.txt", "7\n1,1\nEND");
    struct Case {
        std::optional<std::string> path;  // nothing: the dialog is cancelled
        std::vector<std::string> boxes;   // after the question
        std::string status;               // the message pane afterwards ("" untouched)
    };
    const std::string missing = m_dir / "missing.arc";
    const Case cases[] = {
        {std::nullopt, {}, ""},
        {m_dir / "bad.arc", {"Error Opening Vector File"}, "Error Opening Vector File"},
        {m_dir / "huge.arc", {"Error Opening Vector File"}, "Error Opening Vector File"},
        {missing, {"Unable to open file for Loading:\n" + missing, "Error Opening Vector File"},
         "Error Opening Vector File"},
        {m_dir / "data.txt", {}, "Ready"},
    };
    for (const MessageBoxAnswer answer : {MessageBoxAnswer::Yes, MessageBoxAnswer::No}) {
        for (const Case& c : cases) {
            const std::string label = c.path.value_or("(cancelled)") + (answer == MessageBoxAnswer::Yes ? " Yes" : " No");
            m_doc.ClearPolylines();
            AddLines(3);
            m_doc.m_nLinesRemaining = 11;
            m_doc.m_nLinesSaved = 4;
            // Kept to compare addresses: equal ids could also belong to new objects, but the same
            // pointer shows that the polyline was never replaced.
            const vector::CPolyline* first = m_doc.m_polylines.front().get();
            m_platform.ClearEvents();
            // The pane is blanked so that a cancelled dialog, which must not write to it, can be
            // told from one that leaves an old text standing.
            m_platform.SetStatusText(core::StatusPane::Message, "");
            m_platform.QueueAnswer(answer);
            OnFileOpenVector(m_doc, Dialog(c.path));
            EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3})) << label;
            EXPECT_EQ(m_doc.m_polylines.front().get(), first) << label;
            EXPECT_EQ(m_doc.m_nLastFeatureId, 3) << label;
            EXPECT_EQ(m_doc.m_nLinesRemaining, 11) << label;
            EXPECT_EQ(m_doc.m_nLinesSaved, 4) << label;
            // The question comes first in every case, even when the file dialog is cancelled
            // afterwards.
            std::vector<std::string> boxes{"Erase existing vector data?"};
            boxes.insert(boxes.end(), c.boxes.begin(), c.boxes.end());
            EXPECT_EQ(Boxes(), boxes) << label;
            EXPECT_EQ(m_platform.StatusText(core::StatusPane::Message), c.status) << label;
        }
    }
}

TEST_F(VectorFileCommandsTest, OpenFileProblemsEndInErrorOpeningVectorFile) {
    const std::string missing = m_dir / "missing.arc";
    struct Case {
        std::string path;
        std::string firstBox;
    };
    const Case cases[] = {
        {m_dir.Path().string() + "/noextension", "File extension not sepecified"},
        {missing, "Unable to open file for Loading:\n" + missing},
    };
    for (const Case& c : cases) {
        m_platform.ClearEvents();
        OnFileOpenVector(m_doc, Dialog(c.path));
        // The document has no polylines here, so the question about erasing is absent and these
        // two boxes are the complete list.
        EXPECT_EQ(Boxes(), (std::vector<std::string>{c.firstBox, "Error Opening Vector File"})) << c.path;
        EXPECT_EQ(Statuses(), (std::vector<std::string>{"Opening...", "Error Opening Vector File"})) << c.path;
    }
}

TEST_F(VectorFileCommandsTest, OpeningATextFileReadsNothingAndSaysReady) {
    AddLines(1);
    // Saving first gives a text file with real content, so reading nothing from it is not due to
    // an empty file. The events of this save are cleared below.
    ASSERT_EQ(WriteVectorFile(m_doc, m_dir / "data.txt"), 1);
    m_doc.SetModifiedFlag(true);
    m_platform.ClearEvents();
    // After No, any line read would be appended, so the single id left shows that none was.
    m_platform.QueueAnswer(MessageBoxAnswer::No);
    OnFileOpenVector(m_doc, Dialog(m_dir / "data.txt"));
    EXPECT_EQ(Ids(), std::vector<int32_t>{1});
    EXPECT_EQ(m_platform.StatusText(core::StatusPane::Message), "Ready");
    EXPECT_TRUE(m_doc.IsModified());  // reading vectors leaves the flag as it was
}

}  // namespace
}  // namespace rastovec::app
