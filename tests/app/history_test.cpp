// Undo and Redo through the commands as the user runs them: every command that changes the
// picture or the polylines is one step that Undo takes back exactly (header, colour table,
// pixels, every polyline field and the counters) and Redo does again exactly; the entries name
// the step; the modified flag follows the history to the saved picture and away from it; the
// history keeps at most its steps and bytes; a step that cannot be kept is asked about before
// the command runs; a command that changed nothing leaves the history as it was.
#include "app/history.h"
#include "res/string_ids.h"
#include "tests/app/shell_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace rastovec::testing {
namespace {

using core::MessageBoxAnswer;

// Everything of a document that a step may change.
struct DocState {
    std::vector<uint8_t> info, bits;
    std::vector<std::tuple<int32_t, int32_t, double, double, double, double, double, double, double>> lines;
    std::vector<std::vector<std::tuple<int32_t, double, double>>> vertices;
    int32_t lastId = 0, remaining = 0, saved = 0;
    bool vectorsModified = false;
    bool operator==(const DocState&) const = default;
};

DocState StateOf(const app::CRastoDoc& doc) {
    DocState s;
    const core::DibImage& image = doc.m_dibImage;
    if (!image.IsEmpty()) {
        s.info.assign(image.GetInfo(), image.GetInfo() + image.GetInfoSize());
        s.bits.assign(image.GetBits(), image.GetBits() + image.GetBitsSize());
    }
    for (const auto& p : doc.m_polylines) {
        s.lines.emplace_back(p->m_nID, p->m_nNodes, p->m_dLength, p->m_dLabelX, p->m_dLabelY, p->m_dMinX, p->m_dMinY,
                             p->m_dMaxX, p->m_dMaxY);
        auto& list = s.vertices.emplace_back();
        for (const vector::Vertex& v : p->Vertices()) list.emplace_back(v.nIndex, v.x, v.y);
    }
    s.lastId = doc.m_nLastFeatureId;
    s.remaining = doc.m_nLinesRemaining;
    s.saved = doc.m_nLinesSaved;
    s.vectorsModified = doc.IsVectorsModified();
    return s;
}

class History : public ShellFixture {
protected:
    void SetUp() override {
        m_savedMode = app::AfxGetApp()->m_nStraightMode;
        app::AfxGetApp()->m_nStraightMode = 1;  // forced: every selected line is straightened after one Yes
        ASSERT_NE(Open(WriteDrawing("drawing.bmp")), nullptr);
    }
    // A 24-bit picture in colour: a thick quarter circle and a thick bar, dark on sand, so that
    // every picture command changes it and the traced lines bend.
    std::string WriteDrawing(const std::string& name) {
        app::CRastoDoc source;
        core::DibImage& image = source.m_dibImage;
        EXPECT_TRUE(image.Create(40, 30, 24));
        for (int y = 1; y <= 30; ++y)
            for (int x = 1; x <= 40; ++x) {
                const int dx = x - 4, dy = y - 4, r2 = dx * dx + dy * dy;
                const bool ink = (r2 >= 14 * 14 && r2 <= 17 * 17) || (y >= 24 && y <= 26 && x >= 6 && x <= 36);
                if (ink) image.SetPixel(x, y, 20, 30, 40);
                else image.SetPixel(x, y, 230, 200, 150);
            }
        const std::string path = (m_dir / name).string();
        EXPECT_TRUE(source.OnSaveDocument(path));
        return path;
    }
    void TearDown() override { app::AfxGetApp()->m_nStraightMode = m_savedMode; }
    app::CRastoDoc& Doc() const { return ActiveView().GetDocument(); }
    std::string UndoText() { return m_router.GetState(res::ID_EDIT_UNDO).text; }
    std::string RedoText() { return m_router.GetState(res::ID_EDIT_REDO).text; }
    void Thinned() { ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_THIN_STENTIFORD)); }
    void Vectorised() {
        Thinned();
        ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_VECTORISE));
        ASSERT_FALSE(Doc().m_polylines.empty());
    }
    void Selected() {
        Vectorised();
        // And a line that bends, for the commands that straighten and smooth.
        vector::PointBuffer bent;
        for (const auto& [x, y] : {std::pair{3.0, 3.0}, {9.0, 12.0}, {15.0, 4.0}, {22.0, 14.0}, {30.0, 2.0}}) bent.Add(x, y);
        Doc().AddPolyline(bent.View());
        ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_SELECT_ALL));
    }
    void PenAt(int32_t x, int32_t y) {
        ASSERT_TRUE(m_router.Execute(res::ID_EDIT_WITH_PEN));
        ActiveView().OnLButtonDown({x, y});
    }
    int16_t m_savedMode = 0;
};

enum class Before { Nothing, Thinned, Selected, DarkBounds };

struct CommandCase {
    const char* name;     // the step's name in the entries
    Before before;        // thinned; or thinned, vectorised and every polyline selected; or
                          // the threshold's bounds set to keep only the dark pixels
    unsigned command;     // run through the router; the pen clicks a pixel after it
};

class EveryCommand : public History, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(EveryCommand, UndoBringsTheStateBeforeBackAndRedoTheStateAfter) {
    const CommandCase& c = GetParam();
    if (c.before == Before::Thinned) Thinned();
    if (c.before == Before::Selected) Selected();

    if (c.before == Before::DarkBounds) ActiveView().m_dwUpperBound = 0x808080;
    const size_t stepsBefore = Doc().m_history.UndoSteps();
    const DocState before = StateOf(Doc());
    const bool modifiedBefore = Doc().IsModified();
    if (c.command == res::ID_EDIT_WITH_PEN) PenAt(4, 2);
    else ASSERT_TRUE(m_router.Execute(c.command));
    const DocState after = StateOf(Doc());
    ASSERT_NE(after, before) << "the command changed nothing";
    EXPECT_EQ(Doc().m_history.UndoSteps(), stepsBefore + 1);
    EXPECT_EQ(UndoText(), std::string("&Undo ") + c.name + "\tCtrl+Z");
    EXPECT_TRUE(m_router.GetState(res::ID_EDIT_UNDO).bEnabled);
    EXPECT_FALSE(m_router.GetState(res::ID_EDIT_REDO).bEnabled);

    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_EQ(StateOf(Doc()), before);
    EXPECT_EQ(Doc().IsModified(), modifiedBefore);
    EXPECT_EQ(RedoText(), std::string("&Redo ") + c.name + "\tCtrl+Y");
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_REDO));
    EXPECT_EQ(StateOf(Doc()), after);
    // Twice more, through the same step held each way.
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_EQ(StateOf(Doc()), before);
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_REDO));
    EXPECT_EQ(StateOf(Doc()), after);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EveryCommand,
    ::testing::Values(CommandCase{"Convert to Grey Scale", Before::Nothing, res::ID_IMAGE_GREY_SCALE},
                      CommandCase{"Thresholding", Before::DarkBounds, res::ID_IMAGE_THRESHOLD},
                      CommandCase{"Thinning - Zhang && Suen Method", Before::Nothing, res::ID_IMAGE_THIN_ZHANG_SUEN},
                      CommandCase{"Thinning - Stentiford Method", Before::Nothing, res::ID_IMAGE_THIN_STENTIFORD},
                      CommandCase{"Edge Detection - Canny Method", Before::Nothing, res::ID_IMAGE_CANNY},
                      CommandCase{"Vectorise Thinned Image", Before::Thinned, res::ID_VECTOR_VECTORISE},
                      CommandCase{"One-Touch Vectorision", Before::Nothing, res::ID_VECTOR_ONE_TOUCH},
                      CommandCase{"Delete Selected Features", Before::Selected, res::ID_VECTOR_DELETE_SELECTED},
                      CommandCase{"Polyline to Straight Line", Before::Selected, res::ID_VECTOR_POLY_TO_STRAIGHT},
                      CommandCase{"Spline/Smooth Polyline", Before::Selected, res::ID_VECTOR_SPLINE_SMOOTH},
                      CommandCase{"Edit with Pen", Before::Nothing, res::ID_EDIT_WITH_PEN}),
    [](const ::testing::TestParamInfo<CommandCase>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

// The modified flag is the history's: back at the picture the file holds it is clear, anywhere
// else it is set, and a save moves the file's picture along.
TEST_F(History, TheModifiedFlagFollowsTheHistoryToTheSavedPicture) {
    EXPECT_FALSE(Doc().IsModified());
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_GREY_SCALE));
    EXPECT_TRUE(Doc().IsModified());
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_FALSE(Doc().IsModified());
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_REDO));
    EXPECT_TRUE(Doc().IsModified());
    ASSERT_TRUE(Doc().OnSaveDocument((m_dir / "saved.bmp").string()));
    EXPECT_FALSE(Doc().IsModified());
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_TRUE(Doc().IsModified());
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_REDO));
    EXPECT_FALSE(Doc().IsModified());
    // A vector step leaves the picture's flag alone, and a new step after an Undo ends Redo.
    Thinned();
    ASSERT_TRUE(Doc().OnSaveDocument((m_dir / "saved.bmp").string()));
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_VECTORISE));
    ASSERT_FALSE(Doc().m_polylines.empty());
    EXPECT_FALSE(Doc().IsModified());
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_TRUE(Doc().m_polylines.empty());
    PenAt(2, 2);
    EXPECT_FALSE(m_router.GetState(res::ID_EDIT_REDO).bEnabled);
    EXPECT_EQ(UndoText(), "&Undo Edit with Pen\tCtrl+Z");
}

// At most fifty steps and at most the byte limit; the oldest go first.
TEST_F(History, TheHistoryKeepsItsLimitsDroppingTheOldestSteps) {
    for (int i = 0; i < 55; ++i) PenAt(i % 20, i % 12);
    EXPECT_EQ(Doc().m_history.UndoSteps(), app::CHistory::kDefaultSteps);
    const uint64_t picture = Doc().m_dibImage.HeldBytes();
    Doc().m_history.SetLimits(50, 2 * picture);
    EXPECT_LE(Doc().m_history.HeldBytes(), 2 * picture);
    Doc().m_history.Clear();
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_GREY_SCALE));
    const DocState first = StateOf(Doc());
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_THRESHOLD));
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_THIN_STENTIFORD));
    EXPECT_EQ(Doc().m_history.UndoSteps(), 2u);
    EXPECT_LE(Doc().m_history.HeldBytes(), 2 * picture);
    // The two kept undo cleanly back to the state after the first command.
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_FALSE(m_router.GetState(res::ID_EDIT_UNDO).bEnabled);
    EXPECT_EQ(StateOf(Doc()), first);
}

// A step larger than the history may hold is asked about first: No leaves everything as it
// was; Yes runs the command, which then cannot be undone, nor can what came before it.
TEST_F(History, AStepThatCannotBeKeptIsAskedAboutBeforeTheCommandRuns) {
    PenAt(3, 3);
    const DocState before = StateOf(Doc());
    Doc().m_history.SetLimits(50, Doc().m_dibImage.HeldBytes() - 1);
    m_platform.QueueAnswer(MessageBoxAnswer::No);
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_GREY_SCALE));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0],
              "There is not enough memory to keep Convert to Grey Scale for Undo.\nDo it anyway? It cannot be undone then.");
    EXPECT_EQ(StateOf(Doc()), before);
    EXPECT_EQ(Doc().m_history.UndoSteps(), 1u);
    m_platform.QueueAnswer(MessageBoxAnswer::Yes);
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_GREY_SCALE));
    EXPECT_NE(StateOf(Doc()), before);
    EXPECT_FALSE(m_router.GetState(res::ID_EDIT_UNDO).bEnabled);
    EXPECT_TRUE(Doc().IsModified());
}

// A command that fails or changes nothing is no step; opening a picture again forgets them all.
TEST_F(History, NoStepForNoChangeAndNoneAcrossAFreshRead) {
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_GREY_SCALE));
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_SPLINE_SMOOTH));  // nothing selected
    ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_DELETE_SELECTED));  // no polylines
    EXPECT_EQ(Doc().m_history.UndoSteps(), 1u);
    ASSERT_TRUE(Doc().OnOpenDocument((m_dir / "drawing.bmp").string()));
    EXPECT_FALSE(m_router.GetState(res::ID_EDIT_UNDO).bEnabled);
    EXPECT_EQ(m_router.GetState(res::ID_EDIT_UNDO).text, "");
}

}  // namespace
}  // namespace rastovec::testing
