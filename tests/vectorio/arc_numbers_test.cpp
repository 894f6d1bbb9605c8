// Coordinates of ARC files: only the decimal form is a number, so "inf", "nan" and hexadecimal
// floats never reach the polylines, and a number too large for a double fails the read like a
// coordinate line with nothing after its comma, the reader handing over nothing (the document's
// side: tests/app/arc_open_vector_test.cpp).
#include "core/binary_file.h"
#include "core/headless_platform.h"
#include "tests/vectorio/vector_fixtures.h"
#include "vectorio/arc_reader.h"
#include "vectorio/c_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace rastovec::vectorio {
namespace {

using testing::ScratchDir;
using testing::VertexList;
using testing::WriteFileText;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Values are compared exactly, without a tolerance, so each literal must be the very double that
// the text converts to.
struct NumberCase {
    const char* text;
    double value;  // what atof reads from the decimal form
};

// Reading stops at the first character that cannot continue a decimal number. "0x1p3" gives the 0
// before the x, "1e" gives 1 because the exponent has no digits, and "\t-.5e1x" skips the tab and
// gives -0.5 * 10 = -5. A sign counts only when a digit follows: "-inf" is plain 0, but "-0x1.8p1"
// is -0.0. Overflow gives infinity here, and rejecting it is left to the record reader. A zero
// mantissa stays 0 however large its exponent.
TEST(CoordinateText, OnlyTheDecimalFormIsANumber) {
    const NumberCase cases[] = {
        {"inf", 0},       {"-inf", 0},        {"INFINITY", 0},    {"nan", 0},         {"-NaN(1)", 0},
        {"0x1p3", 0},     {"0X10", 0},        {"-0x1.8p1", -0.0}, {"1e400", kInf},    {"-1e400", -kInf},
        {"1e-400", 0},    {"-1e-400", -0.0},  {" 12.5", 12.5},    {"+3", 3},          {"1,5", 1},
        {"\t-.5e1x", -5}, {"5.", 5},          {".", 0},           {"1e", 1},          {"2E+", 2},
        {"1e+2", 100},    {"++1", 0},         {"4.9e-324", 4.9e-324},                 {"0.1e2", 10},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"1e99999999999999999999", kInf},     {"0.0000e999999", 0},
    };
    for (const NumberCase& c : cases) {
        const double read = ParseCDouble(c.text);
        EXPECT_FALSE(std::isnan(read)) << c.text;
        EXPECT_EQ(read, c.value) << c.text;
        // 0.0 == -0.0 holds, so the comparison above cannot see a lost or invented minus sign.
        EXPECT_EQ(std::signbit(read), std::signbit(c.value)) << c.text;
    }
}

// One coordinate line between an ID and END: the point read, or nullopt when the read fails.
struct LineCase {
    const char* line;
    std::optional<testing::Point> point;
};

// A word such as "nan" after the comma still counts as text and reads as 0, while "1.5," has
// nothing there and fails. In "1,5,7" the second comma ends the y value, so the point is 1,5.
TEST(ArcCoordinates, NonDecimalNumbersReadAsTheirDecimalPrefixAndOverflowFails) {
    const LineCase cases[] = {
        {"inf,nan", testing::Point{0, 0}},
        {"0x1p3,2", testing::Point{0, 2}},
        {"1.5,infinity", testing::Point{1.5, 0}},
        {"1e-400,-1e-400", testing::Point{0, -0.0}},
        {" 12.5,+3", testing::Point{12.5, 3}},
        {"1,5,7", testing::Point{1, 5}},
        {"1e400,1", std::nullopt},
        {"1,-1e400", std::nullopt},
        {"-1e309,-1e309", std::nullopt},
        {"1.5,", std::nullopt},
    };
    for (const LineCase& c : cases) {
        const std::string text = std::string("4\n1,1\nEND\n5\n") + c.line + "\n2,2\nEND\n";
        core::MemoryFile file(std::vector<uint8_t>(text.begin(), text.end()));
        vector::PolylineArray out;
        int64_t badLine = 0;
        // Starts as None so that the check after a failure proves the reader filled in a reason.
        ArcLineError why = ArcLineError::None;
        const bool ok = ReadArcRecords(file, out, &badLine, &why);
        if (!c.point) {
            EXPECT_FALSE(ok) << c.line;
            EXPECT_EQ(badLine, 5) << c.line;
            EXPECT_NE(why, ArcLineError::None) << c.line;
            continue;
        }
        ASSERT_TRUE(ok) << c.line;
        ASSERT_EQ(out.size(), 2u) << c.line;
        // The vertex list is the file order reversed: the line's point is the last vertex.
        const std::vector<testing::Point> vertices = VertexList(*out[1]);
        ASSERT_EQ(vertices.size(), 2u) << c.line;
        EXPECT_EQ(vertices[1], *c.point) << c.line;
        // Only y needs the sign check, since -0.0 is expected only in the "1e-400,-1e-400" case,
        // where y underflows.
        EXPECT_EQ(std::signbit(vertices[1].second), std::signbit(c.point->second)) << c.line;
        // This includes record 4, whose single point gives it no second vertex to take a direction
        // from; its length and bearing must still be finite.
        for (const auto& p : out) {
            EXPECT_TRUE(std::isfinite(p->m_dLength)) << c.line;
            EXPECT_TRUE(std::isfinite(p->GetBeginDirection().dBearing)) << c.line;
        }
    }
}

TEST(ArcCoordinates, OverflowIsNamedApartFromAMissingNumber) {
    struct Case {
        const char* text;
        ArcLineError why;
    } cases[] = {{"1\n1e400,2\nEND", ArcLineError::NotFinite}, {"1\n3,\nEND", ArcLineError::NothingAfterComma}};
    for (const Case& c : cases) {
        const std::string text = c.text;
        core::MemoryFile file(std::vector<uint8_t>(text.begin(), text.end()));
        // The bad line number is not asked for here, so null is passed in its place below.
        vector::PolylineArray out;
        ArcLineError why = ArcLineError::None;
        EXPECT_FALSE(ReadArcRecords(file, out, nullptr, &why)) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
}

TEST(ArcCoordinates, RandomFilesNeverYieldANonFiniteVertex) {
    // Pieces of text that spell every form strtod would take beyond the decimal one.
    const char* pieces[] = {"inf", "nan", "NAN(7)", "infinity", "0x1p", "0X", "e400", "e-400", "1", "9", ".",
                            "-", "+", ",", " ", "END", "\n", "\n", "\n", "e", "99999999999999999999"};
    // The fixed seed repeats the same files with one standard library, but
    // uniform_int_distribution may map the numbers differently in another, so a failure count
    // cannot be pinned to an exact value.
    std::mt19937 random(29);
    // The newline is listed three times among the 21 pieces, so about one pick in seven ends a
    // line and a line averages about six other pieces.
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    int failed = 0;
    for (int file = 0; file < 300; ++file) {
        std::string text;
        for (int n = 0; n < 400; ++n) text += pieces[pick(random)];
        core::MemoryFile in(std::vector<uint8_t>(text.begin(), text.end()));
        vector::PolylineArray out;
        if (!ReadArcRecords(in, out)) ++failed;
        // Runs after failed reads too: whatever the reader left in the array must also be finite.
        for (const auto& p : out)
            for (const vector::Vertex& v : p->Vertices()) {
                ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << text;
            }
    }
    EXPECT_GT(failed, 0);  // the pieces do make overflowing and empty coordinates
}

// The platform must be declared before the object that installs it, because members are built in
// this order and destroyed in reverse.
class ArcOverflowFileTest : public ::testing::Test {
protected:
    core::HeadlessPlatform m_platform;
    core::ScopedPlatform m_installed{m_platform};
    ScratchDir m_dir;
};

TEST_F(ArcOverflowFileTest, ReaderReportsTheLineAndHandsOverNothing) {
    WriteFileText(m_dir / "huge.arc", "1\n1,1\nEND\n2\n3,4\n5,1e400\nEND\n");
    vector::PolylineArray out;
    out.push_back(testing::MakePolyline(40, {{1, 1}}));
    ArcReadReport report;
    EXPECT_EQ(ReadVectorFile(m_dir / "huge.arc", out, core::PlatformMessages(), &report), 0);
    EXPECT_EQ(report.status, ArcReadStatus::OutOfRange);
    EXPECT_EQ(report.nLine, 6);
    EXPECT_EQ(report.error, "line 6: a coordinate is too large");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->m_nID, 40);
}

}  // namespace
}  // namespace rastovec::vectorio
