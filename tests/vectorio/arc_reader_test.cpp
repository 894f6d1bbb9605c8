// The ARC reader: the three kinds of line with atof and atoi, the carried-over ID, dropped
// unclosed points, the malformed coordinate line, line ends, and a write-read round trip.
#include "tests/support/window_progress.h"
#include "core/binary_file.h"
#include "core/headless_platform.h"
#include "tests/vectorio/vector_fixtures.h"
#include "vectorio/arc_reader.h"
#include "vectorio/vector_file_writer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rastovec::vectorio {
namespace {

using Event = core::HeadlessPlatform::EventType;
using testing::MakePolyline;
using testing::Point;
using testing::ReadFileText;
using testing::ScratchDir;
using testing::VertexList;
using testing::WriteFileText;

// A polyline as read: its ID and its points in file order (the reverse of its vertex list).
struct Read {
    int32_t id;
    std::vector<Point> filePoints;
    // Points compare as exact doubles, so an expected value must be the very double the text reads
    // as. 0.0 and -0.0 compare equal, so a lost minus sign on a zero does not show here.
    bool operator==(const Read&) const = default;
};

// Lets gtest print a Read in words when a comparison fails. It has to stay in the same namespace
// as Read, because gtest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Read& r) {
    os << "{" << r.id << ":";
    for (const auto& [x, y] : r.filePoints) os << " (" << x << "," << y << ")";
    return os << "}";
}

// Keeps the polylines in the order they were read, so comparing two summaries checks record order
// as well as IDs and points.
std::vector<Read> Summarise(const vector::PolylineArray& polylines) {
    std::vector<Read> out;
    for (const auto& p : polylines) {
        std::vector<Point> points = VertexList(*p);
        std::reverse(points.begin(), points.end());
        out.push_back({p->m_nID, points});
    }
    return out;
}

// Reads from memory, so no path, extension or message box is involved. Whatever the array holds is
// summarised even when the read fails, so a caller that expects success has to check ok as well.
// Both out-parameters may be null.
std::vector<Read> Parse(const std::string& text, bool* ok = nullptr, int64_t* badLine = nullptr) {
    core::MemoryFile file(std::vector<uint8_t>(text.begin(), text.end()));
    vector::PolylineArray out;
    const bool result = ReadArcRecords(file, out, badLine);
    if (ok) *ok = result;
    return Summarise(out);
}

struct GrammarCase {
    const char* what;
    std::string text;
    std::vector<Read> expected;
};

// Every text here must read successfully, however odd. A polyline takes the ID in force at its
// END, not the one before its points: in "5, 1,1, end, 2,2, END" the line "end" is neither END nor
// a coordinate, so atoi turns the ID from 5 to 0 while the point 1,1 stays pending, and one
// polyline with ID 0 and both points comes out.
TEST(ArcGrammar, LinesAreEndCoordinateOrId) {
    const GrammarCase cases[] = {
        {"the ID carries over", "7\n1,1\n2,2\nEND\n1,5\n3,5\nEND\n", {{7, {{1, 1}, {2, 2}}}, {7, {{1, 5}, {3, 5}}}}},
        {"points before any ID get ID 0", "1,1\n2,2\nEND", {{0, {{1, 1}, {2, 2}}}}},
        {"an END after an END adds nothing", "4\n1,1\nEND\nEND\nEND", {{4, {{1, 1}}}}},
        {"lower-case end is an ID line", "5\n1,1\nend\n2,2\nEND", {{0, {{1, 1}, {2, 2}}}}},
        {"End is an ID line", "5\n1,1\nEnd\nEND", {{0, {{1, 1}}}}},
        {"END with a blank is an ID line", "5\n1,1\nEND \nEND", {{0, {{1, 1}}}}},
        {"a leading comma makes an ID line", "5\n,5\n1,1\nEND", {{0, {{1, 1}}}}},
        {"an empty line sets ID 0", "5\n\n1,1\nEND", {{0, {{1, 1}}}}},
        {"atoi takes the integer prefix", "12abc\n1.5e2,x\nEND", {{12, {{150, 0}}}}},
        {"blanks before numbers are skipped", "  -42  \n 1.5 , -2.25 \nEND", {{-42, {{1.5, -2.25}}}}},
        {"a second comma ends the y number", "3\n1,2,3\nEND", {{3, {{1, 2}}}}},
        {"text without a number reads as 0", "3\nx,y\nEND", {{3, {{0, 0}}}}},
        {"unclosed points are dropped", "3\n1,1\nEND\n4\n2,2\n3,3", {{3, {{1, 1}}}}},
        {"CR LF line ends", "9\r\n1,2\r\n3,4\r\nEND\r\nEND", {{9, {{1, 2}, {3, 4}}}}},
        {"a lone CR stays in the line, so END CR is an ID line", "9\r\n1,2\nEND\r\r\nEND", {{0, {{1, 2}}}}},
        {"an empty file", "", {}},
    };
    for (const GrammarCase& c : cases) {
        bool ok = false;
        EXPECT_EQ(Parse(c.text, &ok), c.expected) << c.what;
        EXPECT_TRUE(ok) << c.what;
    }
}

TEST(ArcGrammar, NothingAfterTheCommaIsMalformed) {
    bool ok = true;
    int64_t badLine = 0;
    Parse("1\n1,1\nEND\n2\n1.5,\n3,3\nEND\n", &ok, &badLine);
    EXPECT_FALSE(ok);
    EXPECT_EQ(badLine, 5);
}

TEST(ArcGrammar, LinesLongerThanTheReadBufferAndLineEndsAcrossIt) {
    // An ID line of 100000 blanks and "17", then CR LF pairs that fall on every possible
    // position of the 64 KiB buffer boundaries.
    std::string text = std::string(100000, ' ') + "17\r\n";
    int points = 0;
    // The lines start at offset 100004 and take 5 bytes each, so 19321 of them are added. Counted
    // from the start of the text, offset 131072 falls between a "2" and its CR, and offset 196608
    // between a CR and its LF.
    while (text.size() < 3 * 65536) {
        text += "1,2\r\n";
        ++points;
    }
    text += "END";
    bool ok = false;
    const auto read = Parse(text, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(read.size(), 1u);
    // Also guards the split line ends: a CR and LF taken as two ends would leave an empty line,
    // which sets the ID to 0.
    EXPECT_EQ(read[0].id, 17);
    EXPECT_EQ(read[0].filePoints, std::vector<Point>(static_cast<size_t>(points), Point{1, 2}));
}

// The platform is declared before the ScopedPlatform that refers to it, so it is built first and
// destroyed last. Keep that order.
class ArcFileTest : public ::testing::Test {
protected:
    core::HeadlessPlatform m_platform;
    core::ScopedPlatform m_installed{m_platform};
    ScratchDir m_dir;
};

// The two neighbouring polylines share ID 5 and must come back as two, not merged. Coordinates
// return with two decimals: 3.14159 as 3.14, 0.005 as 0.01 and 1.006 as 1.01.
TEST_F(ArcFileTest, WriteThenReadGivesTheSameIdsWithReversedRoundedVertices) {
    vector::PolylineArray written;
    written.push_back(MakePolyline(5, {{0, 0}, {3, 4}, {3.14159, 0.005}}));
    written.push_back(MakePolyline(5, {{1.006, 2.5}}));
    written.push_back(MakePolyline(-3, {{10, 10}, {20, 30}}));
    ASSERT_EQ(WriteVectorFile(m_dir / "trip.arc", written, {}, rastovec::testing::Window()), 1);

    vector::PolylineArray read;
    ArcReadReport report;
    ASSERT_EQ(ReadVectorFile(m_dir / "trip.arc", read, core::PlatformMessages(), &report), 1);
    EXPECT_EQ(report.status, ArcReadStatus::Read);
    ASSERT_EQ(read.size(), 3u);
    // Written from the vertex list; read back, the file order becomes the input order, so the
    // vertex list comes out reversed.
    EXPECT_EQ(read[0]->m_nID, 5);
    EXPECT_EQ(VertexList(*read[0]), (std::vector<Point>{{0, 0}, {3, 4}, {3.14, 0.01}}));
    EXPECT_EQ(read[1]->m_nID, 5);
    EXPECT_EQ(VertexList(*read[1]), (std::vector<Point>{{1.01, 2.5}}));
    EXPECT_EQ(read[2]->m_nID, -3);
    EXPECT_EQ(VertexList(*read[2]), (std::vector<Point>{{10, 10}, {20, 30}}));
    // Length and bounds come from the coordinates as read.
    EXPECT_DOUBLE_EQ(read[0]->m_dLength, 5.0 + std::hypot(3.14 - 3.0, 0.01 - 4.0));
    EXPECT_EQ(read[0]->m_dMaxX, 3.14);
    EXPECT_EQ(read[0]->m_nNodes, 3);
}

TEST_F(ArcFileTest, MalformedFileHandsOverNothing) {
    WriteFileText(m_dir / "bad.arc", "1\n1,1\nEND\n1.5,\n");
    vector::PolylineArray out;
    out.push_back(MakePolyline(40, {{1, 1}}));
    ArcReadReport report;
    EXPECT_EQ(ReadVectorFile(m_dir / "bad.arc", out, core::PlatformMessages(), &report), 0);
    EXPECT_EQ(report.status, ArcReadStatus::Malformed);
    EXPECT_EQ(report.nLine, 4);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->m_nID, 40);
    EXPECT_TRUE(m_platform.TextsOf(Event::MessageBox).empty());  // the command tells the user
}

// Both files hold the same valid text, so the name alone decides. Another extension is no failure:
// the call returns 1 with status NotArc and adds nothing. The extension matches in any case, as
// ".Arc" shows.
TEST_F(ArcFileTest, OnlyTheArcExtensionIsRead) {
    const std::string arc = "6\n1,1\nEND";
    WriteFileText(m_dir / "lines.txt", arc);
    WriteFileText(m_dir / "lines.Arc", arc);
    vector::PolylineArray out;
    ArcReadReport report;
    EXPECT_EQ(ReadVectorFile(m_dir / "lines.txt", out, core::PlatformMessages(), &report), 1);
    EXPECT_EQ(report.status, ArcReadStatus::NotArc);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ReadVectorFile(m_dir / "lines.Arc", out, core::PlatformMessages(), &report), 1);
    EXPECT_EQ(Summarise(out), (std::vector<Read>{{6, {{1, 1}}}}));
}

TEST_F(ArcFileTest, FileProblemsShowTheirMessages) {
    vector::PolylineArray out;
    ArcReadReport report;
    EXPECT_EQ(ReadVectorFile("", out, core::PlatformMessages(), &report), 0);
    EXPECT_EQ(report.status, ArcReadStatus::EmptyPath);
    // Has to come before the calls below, since the platform keeps collecting events. An empty
    // path fails without telling the user.
    EXPECT_TRUE(m_platform.Events().empty());

    // No file "plan" exists, so NoExtension rather than CannotOpen shows that a missing extension
    // is noticed before the file is opened.
    EXPECT_EQ(ReadVectorFile(m_dir.Path().string() + "/plan", out, core::PlatformMessages(), &report), 0);
    EXPECT_EQ(report.status, ArcReadStatus::NoExtension);

    const std::string missing = m_dir / "missing.arc";
    EXPECT_EQ(ReadVectorFile(missing, out, core::PlatformMessages(), &report), 0);
    EXPECT_EQ(report.status, ArcReadStatus::CannotOpen);
    EXPECT_FALSE(report.error.empty());
    // A text file that cannot be opened fails too: the file is opened before its extension counts.
    EXPECT_EQ(ReadVectorFile(m_dir / "missing.txt", out, core::PlatformMessages(), &report), 0);
    EXPECT_EQ(m_platform.TextsOf(Event::MessageBox),
              (std::vector<std::string>{"File extension not sepecified", "Unable to open file for Loading:\n" + missing,
                                        "Unable to open file for Loading:\n" + (m_dir / "missing.txt")}));
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace rastovec::vectorio
