// Copy, Cut and Paste through the application's clipboard: the selection goes as SVG and ARC
// text and comes back in another document with new IDs, the same points in the same order,
// selected and as one step of its history; Cut takes the selection away as a step; with nothing
// selected Copy takes the picture, which Paste opens whole as a new document; elevations go
// along (in the ARC text); text that holds no polylines, or malformed ones, changes nothing and
// says why.
#include "app/history.h"
#include "res/string_ids.h"
#include "tests/app/shell_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace rastovec::testing {
namespace {

using Points = std::vector<std::pair<double, double>>;

Points PointsOf(const vector::CPolyline& line) {
    Points points;
    for (const vector::Vertex& v : line.Vertices()) points.emplace_back(v.x, v.y);
    return points;
}

class Clipboard : public ShellFixture {
protected:
    void SetUp() override {
        first = Open(WritePicture("first.bmp"));
        ASSERT_NE(first, nullptr);
        for (const Points& points : {Points{{1.5, 2}, {10, 4.25}, {3, 7}}, Points{{0, 0}, {19, 11}}, Points{{5, 5}, {6, 6}}}) {
            vector::PointBuffer buffer;
            for (auto it = points.rbegin(); it != points.rend(); ++it) buffer.Add(it->first, it->second);
            first->AddPolyline(buffer.View());
        }
    }
    app::CRastoView& ViewOf(app::CRastoDoc& doc) { return *doc.GetViews().front(); }
    bool Run(app::CRastoDoc& doc, unsigned id) {
        m_app.GetMainFrame()->MDIActivate(m_app.GetMainFrame()->FindFrameOf(doc));
        return m_router.Execute(id);
    }
    std::vector<std::string> Statuses() const {
        std::vector<std::string> texts;
        for (const auto& e : m_platform.EventsOf(core::HeadlessPlatform::EventType::StatusText))
            if (e.value1 == 0) texts.push_back(e.text);
        return texts;
    }
    app::CRastoDoc* first = nullptr;
};

TEST_F(Clipboard, CopiedLinesPasteIntoAnotherDocumentWithNewIdsInTheSameOrder) {
    app::CRastoDoc* second = Open(WritePicture("second.bmp"));
    ASSERT_NE(second, nullptr);
    second->AddPolyline(vector::PointBuffer{{1}, {1}}.View());  // ID 1 is taken there
    ViewOf(*first).m_selectedIds = {1, 3};
    ASSERT_TRUE(Run(*first, res::ID_EDIT_COPY));
    EXPECT_EQ(Statuses().back(), "2 polylines copied.");
    const app::ClipboardContent held = app::AfxGetApp()->m_takeFromClipboard();
    EXPECT_NE(held.svg.find("<polyline id=\"line-3\""), std::string::npos);
    EXPECT_EQ(held.text.substr(0, 2), "1\n");
    EXPECT_EQ(first->m_polylines.size(), 3u);  // Copy takes nothing away

    ASSERT_TRUE(Run(*second, res::ID_EDIT_PASTE));
    EXPECT_EQ(Statuses().back(), "2 polylines pasted.");
    ASSERT_EQ(second->m_polylines.size(), 3u);
    EXPECT_EQ(second->m_polylines[1]->m_nID, 2);
    EXPECT_EQ(second->m_polylines[2]->m_nID, 3);
    EXPECT_EQ(PointsOf(*second->m_polylines[1]), PointsOf(*first->m_polylines[0]));
    EXPECT_EQ(PointsOf(*second->m_polylines[2]), PointsOf(*first->m_polylines[2]));
    EXPECT_EQ(ViewOf(*second).m_selectedIds, (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(second->IsVectorsModified());
    EXPECT_EQ(second->m_history.UndoCommand(), res::ID_EDIT_PASTE);
    ASSERT_TRUE(Run(*second, res::ID_EDIT_UNDO));
    EXPECT_EQ(second->m_polylines.size(), 1u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Clipboard, CutTakesTheSelectionAwayAsAStep) {
    ViewOf(*first).m_selectedIds = {2};
    ASSERT_TRUE(Run(*first, res::ID_EDIT_CUT));
    EXPECT_EQ(Statuses().back(), "1 polylines cut.");
    ASSERT_EQ(first->m_polylines.size(), 2u);
    EXPECT_EQ(first->m_polylines[1]->m_nID, 3);
    EXPECT_TRUE(ViewOf(*first).m_selectedIds.empty());
    EXPECT_FALSE(m_router.GetState(res::ID_EDIT_CUT).bEnabled);
    ASSERT_TRUE(Run(*first, res::ID_EDIT_PASTE));  // back, under a new ID
    EXPECT_EQ(first->m_polylines.size(), 3u);
    EXPECT_EQ(PointsOf(*first->m_polylines[2]), (Points{{0, 0}, {19, 11}}));
    ASSERT_TRUE(Run(*first, res::ID_EDIT_UNDO));
    ASSERT_TRUE(Run(*first, res::ID_EDIT_UNDO));
    ASSERT_EQ(first->m_polylines.size(), 3u);
    EXPECT_EQ(first->m_polylines[1]->m_nID, 2);  // the cut line where it was
}

TEST_F(Clipboard, ElevationsGoAlongWithTheLinesTheyBelongTo) {
    first->m_polylines[0]->SetZ(250.0);
    first->m_polylines[2]->SetZ(-12.125);
    ViewOf(*first).m_selectedIds = {1, 2, 3};
    ASSERT_TRUE(Run(*first, res::ID_EDIT_COPY));
    ASSERT_TRUE(Run(*first, res::ID_EDIT_PASTE));
    ASSERT_EQ(first->m_polylines.size(), 6u);
    const std::vector<std::pair<bool, double>> expected = {{true, 250.0}, {false, 0.0}, {true, -12.125}};
    for (size_t i = 0; i < 3; ++i) {
        const vector::CPolyline& pasted = *first->m_polylines[3 + i];
        EXPECT_EQ(pasted.m_bHasZ, expected[i].first) << i;
        EXPECT_EQ(pasted.m_dZ, expected[i].second) << i;
        EXPECT_EQ(PointsOf(pasted), PointsOf(*first->m_polylines[i])) << i;  // the SVG's points, as before
    }
    // ARC text alone (from another program, or our own without its SVG) carries them too.
    app::ClipboardContent text;
    text.text = "7\n1,1,40\n2,2,40\nEND\n8\n3,3\n4,4\nEND\nEND";
    app::AfxGetApp()->m_putOnClipboard(text);
    ASSERT_TRUE(Run(*first, res::ID_EDIT_PASTE));
    ASSERT_EQ(first->m_polylines.size(), 8u);
    EXPECT_TRUE(first->m_polylines[6]->m_bHasZ);
    EXPECT_EQ(first->m_polylines[6]->m_dZ, 40.0);
    EXPECT_FALSE(first->m_polylines[7]->m_bHasZ);
}

// (The commands reach the program's one application object, which opens the new document.)
TEST_F(Clipboard, WithNothingSelectedThePictureIsCopiedAndPastedAsANewDocument) {
    app::CRastoApp& program = *app::AfxGetApp();
    ASSERT_TRUE(program.GetDocuments().empty());
    ASSERT_TRUE(Run(*first, res::ID_EDIT_COPY));
    EXPECT_EQ(Statuses().back(), "Picture copied.");
    ASSERT_TRUE(Run(*first, res::ID_EDIT_PASTE));
    ASSERT_EQ(program.GetDocuments().size(), 1u);
    app::CRastoDoc* pasted = program.GetDocuments().back().get();
    EXPECT_EQ(pasted->GetTitle().substr(0, 5), "Rasto");
    EXPECT_TRUE(pasted->GetPathName().empty());
    EXPECT_TRUE(pasted->IsModified());
    EXPECT_EQ(pasted->ProposedSavePath(), pasted->GetTitle() + ".bmp");
    ASSERT_EQ(pasted->m_dibImage.GetInfoSize(), first->m_dibImage.GetInfoSize());
    const auto bytes = [](const core::DibImage& image) {
        return std::vector<uint8_t>(image.GetBits(), image.GetBits() + image.GetBitsSize());
    };
    EXPECT_EQ(bytes(pasted->m_dibImage), bytes(first->m_dibImage));
    // Pasted twice, the next is another untitled document.
    ASSERT_TRUE(Run(*first, res::ID_EDIT_PASTE));
    ASSERT_EQ(program.GetDocuments().size(), 2u);
    EXPECT_NE(program.GetDocuments().back()->GetTitle(), pasted->GetTitle());
    while (!program.GetDocuments().empty()) program.CloseDocument(program.GetDocuments().back().get());
}

TEST_F(Clipboard, TextWithoutPolylinesOrMalformedChangesNothingAndSaysWhy) {
    const struct {
        const char* text;
        const char* box;
    } cases[] = {
        {"", "The clipboard holds no polylines and no picture."},
        {"dear diary", "The clipboard holds no polylines and no picture."},
        {"1\n2.00,3.00\n4.00,\nEND", "The polylines on the clipboard cannot be read: line 3 holds a coordinate that is no number."},
        {"<svg>\n<polyline points='1,2 a,b'/>", "The polylines on the clipboard cannot be read: line 2 holds a coordinate that is no number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_platform.ClearEvents();
        app::AfxGetApp()->m_putOnClipboard({"", c.text, nullptr});
        ASSERT_TRUE(Run(*first, res::ID_EDIT_PASTE));
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
        EXPECT_EQ(first->m_polylines.size(), 3u);
        EXPECT_FALSE(first->m_history.CanUndo());
        EXPECT_EQ(m_app.GetDocuments().size(), 1u);
        EXPECT_TRUE(app::AfxGetApp()->GetDocuments().empty());
    }
}

}  // namespace
}  // namespace rastovec::testing
