// Open Vector on an ARC file with a coordinate too large for a double: the read fails like a
// coordinate line with nothing after its comma, and the document's polylines stay as they were.
#include "app/vector_file_commands.h"
#include "core/headless_platform.h"
#include "tests/vectorio/vector_fixtures.h"
#include "vectorio/arc_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rastovec::vectorio {
namespace {

using Event = core::HeadlessPlatform::EventType;
using testing::ScratchDir;
using testing::WriteFileText;

class ArcOverflowFileTest : public ::testing::Test {
protected:
    core::HeadlessPlatform m_platform;
    core::ScopedPlatform m_installed{m_platform};
    ScratchDir m_dir;
};

TEST_F(ArcOverflowFileTest, OpenVectorKeepsTheDocumentsPolylines) {
    WriteFileText(m_dir / "huge.arc", "7\n1,1\n2,2\nEND\n8\n-1e400,3\nEND");
    app::CRastoDoc doc;
    for (int i = 0; i < 2; ++i) doc.AddPolyline(vector::PointBuffer{{double(i), 5.0}, {1.0, 2.0}}.View());
    m_platform.QueueAnswer(core::MessageBoxAnswer::No);  // keep the polylines, append
    app::OnFileOpenVector(doc, [&](const app::VectorFileDialog&) { return std::optional<std::string>(m_dir / "huge.arc"); });
    ASSERT_EQ(doc.m_polylines.size(), 2u);
    EXPECT_EQ(doc.m_polylines[0]->m_nID, 1);
    EXPECT_EQ(doc.m_polylines[1]->m_nID, 2);
    EXPECT_EQ(doc.m_nLastFeatureId, 2);
    EXPECT_EQ(m_platform.TextsOf(Event::MessageBox),
              (std::vector<std::string>{"Erase existing vector data?", "Error Opening Vector File"}));
    EXPECT_EQ(m_platform.StatusText(core::StatusPane::Message), "Error Opening Vector File");
}

}  // namespace
}  // namespace rastovec::vectorio
