// WriteVectorFile around the formats: choice by extension, progress positions and checkpoints,
// what a Cancel leaves per format, and the file rules (no extension, cannot open, write
// errors that must never pass for success nor destroy the file that was there).
#include "tests/support/window_progress.h"
#include "core/binary_file.h"
#include "core/headless_platform.h"
#include "tests/support/device_nodes.h"
#include "tests/support/event_record.h"
#include "tests/support/unprivileged_child.h"
#include "tests/support/worker_threads.h"
#include "tests/vectorio/vector_fixtures.h"
#include "vectorio/vector_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace rastovec::vectorio {
namespace {

namespace fs = std::filesystem;
using Event = core::HeadlessPlatform::EventType;
using testing::MakePolyline;
using testing::ReadFileText;
using testing::ScratchDir;
using testing::WriteFileText;

// n polylines, polyline i with the two points (i, 1) and (i, 2) and ID i + 1.
vector::PolylineArray Lines(int n) {
    vector::PolylineArray polylines;
    // MakePolyline reverses its input, so the polyline at index 99 gets ID 100 and the vertex list
    // (99,2), (99,1). The trailers and records expected further down depend on that order.
    for (int i = 0; i < n; ++i) polylines.push_back(MakePolyline(i + 1, {{double(i), 1.0}, {double(i), 2.0}}));
    return polylines;
}

// Counts occurrences that do not overlap, because each search resumes behind the previous match.
// The mark must not be empty: an empty one matches where the search starts, and the loop would
// never move on.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Gives each test its own recording platform and scratch folder. m_installed refers to m_platform,
// so it must stay declared after it: members are built in this order and destroyed in reverse.
class VectorFileWriterTest : public ::testing::Test {
protected:
    std::vector<int64_t> Positions() const {
        return rastovec::testing::ProgressPositions(m_platform);
    }
    // The tests read this as the number of checkpoints passed, since the writer pumps events once
    // at each place where it looks for a Cancel.
    size_t Pumps() const { return m_platform.EventsOf(Event::Pump).size(); }

    core::HeadlessPlatform m_platform;
    core::ScopedPlatform m_installed{m_platform};
    ScratchDir m_dir;
};

TEST_F(VectorFileWriterTest, ExtensionCaseDoesNotMatter) {
    const auto polylines = Lines(2);
    for (const char* name : {"drawing.dxf", "DRAWING2.DXF", "drawing3.Dxf"}) {
        ASSERT_EQ(WriteVectorFile(m_dir / name, polylines, {}, rastovec::testing::Window()), 1) << name;
        const std::string text = ReadFileText(m_dir / name);
        EXPECT_TRUE(text.starts_with("0\r\nSECTION\r\n2\r\nHEADER\r\n")) << name;
        EXPECT_TRUE(text.ends_with("0\r\nENDSEC\r\n0\r\nEOF")) << name;
    }
}

TEST_F(VectorFileWriterTest, UnknownExtensionLeavesAnEmptyFileAndSucceeds) {
    ASSERT_EQ(WriteVectorFile(m_dir / "map.xyz", Lines(3), {}, rastovec::testing::Window()), 1);
    EXPECT_TRUE(fs::exists(m_dir / "map.xyz"));
    EXPECT_EQ(ReadFileText(m_dir / "map.xyz"), "");
}

TEST_F(VectorFileWriterTest, DotInAFolderNameMakesTheExtension) {
    fs::create_directory(m_dir / "old.maps");
    VectorWriteReport report;
    ASSERT_EQ(WriteVectorFile(m_dir / "old.maps/plan", Lines(3), {}, rastovec::testing::Window(), {}, &report), 1);
    EXPECT_EQ(ReadFileText(m_dir / "old.maps/plan"), "");
    EXPECT_EQ(report.status, VectorWriteStatus::Written);
}

TEST_F(VectorFileWriterTest, ProgressAdvancesEveryStepAndCancelIsCheckedEveryHundred) {
    // 250 polylines: step 2, positions 0 ... 124; checkpoints before 0, 100 and 200, then one more.
    core::MemoryFile file;
    ASSERT_EQ(WriteVectorRecords(file, ".ASC", Lines(250), {}, rastovec::testing::Window()), VectorWriteStatus::Written);
    std::vector<int64_t> expected(125);
    for (int i = 0; i < 125; ++i) expected[i] = i;
    EXPECT_EQ(Positions(), expected);
    EXPECT_EQ(Pumps(), 4u);
    EXPECT_EQ(m_platform.TextsOf(Event::ProgressCaption), std::vector<std::string>{"Save Vector..."});
    const auto range = m_platform.EventsOf(Event::ProgressRange);
    ASSERT_EQ(range.size(), 1u);
    EXPECT_EQ(range[0].value1, 0);
    EXPECT_EQ(range[0].value2, 100);
    EXPECT_TRUE(m_platform.EventsOf(Event::ProgressItem).empty());  // the status line is left alone
    EXPECT_EQ(m_platform.OpenProgressWindows(), 0);
}

TEST_F(VectorFileWriterTest, FewPolylinesMoveTheBarByOne) {
    core::MemoryFile file;
    ASSERT_EQ(WriteVectorRecords(file, ".ARC", Lines(5), {}, rastovec::testing::Window()), VectorWriteStatus::Written);
    EXPECT_EQ(Positions(), (std::vector<int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Pumps(), 2u);
}

TEST_F(VectorFileWriterTest, CancelLeavesTheRecordsSoFarAndOnlyDxfArcAndSvgTrailers) {
    struct Case {
        const char* name;
        const char* recordMark;  // occurs once per record
        const char* trailer;     // what the file ends with after a Cancel
    };
    // Polyline 100 (index 99) is the last one written; its vertex list is (99,2), (99,1).
    const Case cases[] = {
        {"c.dxf", "POLYLINE", "20\r\n-1.000\r\n30\r\n0\r\n0\r\nSEQEND\r\n0\r\nENDSEC\r\n0\r\nEOF"},
        {"c.arc", "END\r\n", "100\r\n99.00,2.00\r\n99.00,1.00\r\nEND\r\nEND"},
        {"c.txt", "ID=", "99.00,2.00\r\n99.00,1.00\r\n\r\n"},
        {"c.mif", "Pen (", "LINE 99.000000 -2.000000  99.000000 -1.000000  \r\n    Pen (1,2,65280)\r\n"},
        {"c.di", "LINE      ", "99.000000 2.000000 0.000000\r\n99.000000 1.000000 0.000000\r\n"},
        {"c.asc", "\r\n", "199,99.000000,2.000000,0.000000,100\r\n200,99.000000,1.000000,0.000000,100\r\n"},
        // Without a picture the SVG records wait for the canvas, which the trailer writes first.
        {"c.svg", "<polyline ",
         "<polyline id=\"line-100\" points=\"99,2 99,1\" fill=\"none\" stroke=\"black\" stroke-width=\"1\"/>\r\n</svg>\r\n"},
    };
    for (const Case& c : cases) {
        m_platform.CancelAtCheck(2);  // pressed at the checkpoint before polyline 100
        VectorWriteReport report;
        EXPECT_EQ(WriteVectorFile(m_dir / c.name, Lines(250), {}, rastovec::testing::Window(), {}, &report), 0) << c.name;
        EXPECT_EQ(report.status, VectorWriteStatus::Cancelled) << c.name;
        const std::string text = ReadFileText(m_dir / c.name);
        const size_t perRecord = std::string_view(c.name) == "c.asc" ? 2 : 1;
        EXPECT_EQ(Count(text, c.recordMark), 100u * perRecord) << c.name;
        EXPECT_TRUE(text.ends_with(c.trailer)) << c.name;
    }
}

TEST_F(VectorFileWriterTest, CancelAtTheLastCheckpointFailsWithTheWholeFile) {
    m_platform.CancelAtCheck(4);  // after the records of all 250 polylines
    VectorWriteReport report;
    EXPECT_EQ(WriteVectorFile(m_dir / "late.arc", Lines(250), {}, rastovec::testing::Window(), {}, &report), 0);
    EXPECT_EQ(report.status, VectorWriteStatus::Cancelled);
    EXPECT_EQ(Count(ReadFileText(m_dir / "late.arc"), "END\r\n"), 250u);
}

TEST_F(VectorFileWriterTest, CancelCanLeaveTheTargetAsItWas) {
    WriteFileText(m_dir / "keep.dxf", "the old drawing");
    m_platform.CancelAtCheck(2);
    VectorWriteOptions options;
    options.bKeepPartialOnCancel = false;
    VectorWriteReport report;
    EXPECT_EQ(WriteVectorFile(m_dir / "keep.dxf", Lines(250), {}, rastovec::testing::Window(), options, &report), 0);
    EXPECT_EQ(report.status, VectorWriteStatus::Cancelled);
    EXPECT_EQ(ReadFileText(m_dir / "keep.dxf"), "the old drawing");
    EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"keep.dxf"});  // no temporary file left
}

// A file in a folder that refuses new files is saved in place: a Cancel, pressed at a
// checkpoint in the middle of the records, leaves it as it was when the options say so, and as
// the desktop has always left a cancelled file (the records so far and the trailer) otherwise,
// the very bytes a folder that lets new files in gets. Run as nobody in a child, since root
// may make files in any folder.
TEST_F(VectorFileWriterTest, CancelOfAFileSavedInPlaceLeavesWhatTheOptionsSay) {
    const std::string result = testing::AsUnprivilegedChild([this]() -> std::string {
        std::unique_ptr<ScratchDir> made;
        try {
            made = std::make_unique<ScratchDir>();
        } catch (const std::exception& e) {
            return std::string("skip: no scratch folder: ") + e.what();
        }
        const ScratchDir& dir = *made;
        const fs::path locked = dir.Path() / "locked", spare = dir.Path() / "spare", open = dir.Path() / "open";
        for (const fs::path& folder : {locked, spare, open}) fs::create_directory(folder);
        ::setenv("TMPDIR", spare.c_str(), 1);
        const std::string old(40000, 'o');  // longer than the records written before the Cancel
        const std::string target = (locked / "plan.dxf").string();
        WriteFileText(target, old);
        ::chmod(locked.c_str(), 0555);
        std::string out;
        for (const bool keep : {false, true}) {
            VectorWriteOptions options;
            options.bKeepPartialOnCancel = keep;
            VectorWriteReport report, beside;
            m_platform.CancelAtCheck(2);  // at the checkpoint before polyline 100
            WriteVectorFile(target, Lines(250), {}, rastovec::testing::Window(), options, &report);
            m_platform.CancelAtCheck(2);
            WriteVectorFile((open / "plan.dxf").string(), Lines(250), {}, rastovec::testing::Window(), options, &beside);
            const std::string text = ReadFileText(target);
            out += std::string(keep ? "kept" : "not kept") + ": " +
                   (report.status == VectorWriteStatus::Cancelled ? "cancelled" : "not cancelled") + ", file " +
                   (text == old ? "old" : text == ReadFileText(open / "plan.dxf") ? "as beside" : "other") + ", holds " +
                   (report.target == core::TargetContent::Old ? "old" : report.target == core::TargetContent::New ? "new" : "part") +
                   ", " + std::to_string(std::distance(fs::directory_iterator(spare), fs::directory_iterator())) + " left;";
        }
        ::chmod(locked.c_str(), 0755);
        return out;
    });
    if (result.starts_with("skip: ")) GTEST_SKIP() << result.substr(6);
    EXPECT_EQ(result, "not kept: cancelled, file old, holds old, 0 left;kept: cancelled, file as beside, holds new, 0 left;");
}

TEST_F(VectorFileWriterTest, SuccessReplacesTheOldFileWholeAndKeepsItsPermissions) {
    WriteFileText(m_dir / "old.arc", std::string(5000, 'x'));
    ::chmod((m_dir / "old.arc").c_str(), 0640);
    ASSERT_EQ(WriteVectorFile(m_dir / "old.arc", Lines(1), {}, rastovec::testing::Window()), 1);
    EXPECT_EQ(ReadFileText(m_dir / "old.arc"), "1\r\n0.00,2.00\r\n0.00,1.00\r\nEND\r\nEND");
    struct stat st {};
    ASSERT_EQ(::stat((m_dir / "old.arc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"old.arc"});
}

TEST_F(VectorFileWriterTest, WritingThroughASymbolicLinkKeepsTheLink) {
    WriteFileText(m_dir / "real.arc", "old");
    fs::create_symlink(m_dir / "real.arc", m_dir / "link.arc");
    ASSERT_EQ(WriteVectorFile(m_dir / "link.arc", Lines(1), {}, rastovec::testing::Window()), 1);
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.arc"));
    EXPECT_TRUE(ReadFileText(m_dir / "real.arc").starts_with("1\r\n"));
}

TEST_F(VectorFileWriterTest, ChainedRelativeAndDanglingLinksAreWrittenThrough) {
    fs::create_directory(m_dir / "maps");
    WriteFileText(m_dir / "maps/real.arc", "old");
    fs::create_symlink("maps/hop.arc", m_dir / "first.arc");  // first -> maps/hop -> maps/real
    fs::create_symlink("real.arc", m_dir / "maps/hop.arc");
    fs::create_symlink("maps/new.arc", m_dir / "dangling.arc");
    for (const char* name : {"first.arc", "dangling.arc"}) {
        VectorWriteReport report;
        ASSERT_EQ(WriteVectorFile(m_dir / name, Lines(1), {}, rastovec::testing::Window(), {}, &report), 1) << name << ": " << report.error;
        EXPECT_TRUE(fs::is_symlink(m_dir / name)) << name;
    }
    EXPECT_TRUE(fs::is_symlink(m_dir / "maps/hop.arc"));
    EXPECT_TRUE(ReadFileText(m_dir / "maps/real.arc").starts_with("1\r\n"));
    EXPECT_TRUE(ReadFileText(m_dir / "maps/new.arc").starts_with("1\r\n"));
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"dangling.arc", "first.arc", "maps"}));
    std::vector<std::string> maps;
    for (const auto& e : fs::directory_iterator(m_dir / "maps")) maps.push_back(e.path().filename().string());
    std::sort(maps.begin(), maps.end());
    EXPECT_EQ(maps, (std::vector<std::string>{"hop.arc", "new.arc", "real.arc"}));  // no temporary file left
}

TEST_F(VectorFileWriterTest, NothingToWriteShowsNothing) {
    EXPECT_EQ(WriteVectorFile(m_dir / "none.dxf", {}, {}, rastovec::testing::Window()), 0);
    EXPECT_EQ(WriteVectorFile("", Lines(1), {}, rastovec::testing::Window()), 0);
    EXPECT_TRUE(m_platform.Events().empty());
    EXPECT_TRUE(m_dir.Entries().empty());
}

TEST_F(VectorFileWriterTest, PathWithoutDotIsRefusedWithItsMessage) {
    VectorWriteReport report;
    EXPECT_EQ(WriteVectorFile(m_dir.Path().string() + "/plan", Lines(1), {}, rastovec::testing::Window(), {}, &report), 0);
    EXPECT_EQ(report.status, VectorWriteStatus::NoExtension);
    EXPECT_EQ(m_platform.TextsOf(Event::MessageBox), std::vector<std::string>{"File extension not sepecified"});
    EXPECT_TRUE(m_platform.EventsOf(Event::ProgressCreate).empty());
    EXPECT_TRUE(m_dir.Entries().empty());
}

TEST_F(VectorFileWriterTest, UnopenableTargetsNameThePath) {
    fs::create_directory(m_dir / "folder.dxf");
    for (const std::string& path : {m_dir / "missing/plan.dxf", m_dir / "folder.dxf"}) {
        m_platform.ClearEvents();
        VectorWriteReport report;
        EXPECT_EQ(WriteVectorFile(path, Lines(1), {}, rastovec::testing::Window(), {}, &report), 0) << path;
        EXPECT_EQ(report.status, VectorWriteStatus::CannotOpen) << path;
        EXPECT_FALSE(report.error.empty()) << path;
        EXPECT_EQ(m_platform.TextsOf(Event::MessageBox),
                  std::vector<std::string>{"Unable to open file for saving:\n" + path});
        EXPECT_TRUE(m_platform.EventsOf(Event::ProgressCreate).empty());
    }
}

TEST_F(VectorFileWriterTest, ReadOnlyFileCannotBeOpened) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    WriteFileText(m_dir / "locked.dxf", "locked");
    ::chmod((m_dir / "locked.dxf").c_str(), 0444);
    VectorWriteReport report;
    EXPECT_EQ(WriteVectorFile(m_dir / "locked.dxf", Lines(1), {}, rastovec::testing::Window(), {}, &report), 0);
    EXPECT_EQ(report.status, VectorWriteStatus::CannotOpen);
    EXPECT_EQ(ReadFileText(m_dir / "locked.dxf"), "locked");
}

// Many polylines of one to nine vertices at fractional, negative and large coordinates, with
// an empty slot and a polyline without vertices here and there: enough for several batches of
// records formatted ahead, each split over the worker threads.
vector::PolylineArray ManyPolylines(int n, uint32_t seed) {
    // The seed makes the data repeatable. The distributions may give other numbers with another
    // standard library, which does no harm, as the expected text is computed from the same
    // polylines.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> count(1, 9);
    std::uniform_real_distribution<double> coordinate(-20000.0, 20000.0);
    vector::PolylineArray polylines;
    for (int i = 0; i < n; ++i) {
        // Null slots fall at 5, 1002, 1999 and so on. Their ID is skipped as well, so IDs still
        // equal index + 1 everywhere else, and the slot still counts for progress and checkpoints.
        if (i % 997 == 5) {
            polylines.push_back(nullptr);
            continue;
        }
        std::vector<testing::Point> points;
        // At 7, 1016, 2025 and so on the point list stays empty, which gives a polyline object
        // without vertices. It must be left out of the file just like a null slot.
        if (i % 1009 != 7) {
            for (int k = count(rng); k > 0; --k) {
                // Whole, half and arbitrary coordinates: the rounding of every kind of value.
                const double x = coordinate(rng), y = coordinate(rng);
                // The x value depends on the index: whole for i % 3 == 0, a multiple of one half
                // for 1, as drawn for 2. For example 3.3 becomes 3, or round(6.6) / 2 = 3.5, or
                // stays 3.3. The y value is as drawn in all three cases.
                points.emplace_back(i % 3 == 0 ? std::round(x) : i % 3 == 1 ? std::round(2 * x) / 2 : x, y);
            }
        }
        polylines.push_back(MakePolyline(i + 1, points));
    }
    return polylines;
}

// The file text by the definition: header, every record with vertices, trailer, each
// "\n" made CR LF; with recordsWritten, only the first that many polylines' records.
std::string ExpectedText(std::string_view extension, const vector::PolylineArray& polylines,
                         const VectorFileContext& context, size_t recordsWritten = SIZE_MAX) {
    // The lookup result is used without a check, so the extension must be one of the table's names
    // in upper case. A new writer is made for each text, because a writer may carry state from
    // record to record, such as the running vertex number of ASC.
    const auto writer = FindVectorFormat(extension)->create(context);
    std::string text;
    writer->AppendHeader(text);
    // The limit applies to array positions and not to records actually written: null slots and
    // polylines without vertices use up a place too, just as they do when the writer counts
    // towards its checkpoints.
    for (size_t i = 0; i < polylines.size() && i < recordsWritten; ++i)
        if (polylines[i] && !polylines[i]->Vertices().empty()) writer->AppendRecord(*polylines[i], text);
    writer->AppendTrailer(text);
    std::string crlf;
    for (char c : text) {
        // The format writers emit a bare line feed, and the carriage return is put in front of it
        // here. This holds only as long as their text contains no CR LF of its own, which would
        // come out with two carriage returns.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

std::string Bytes(const core::MemoryFile& file) { return std::string(file.Bytes().begin(), file.Bytes().end()); }

TEST_F(VectorFileWriterTest, EveryThreadCountWritesTheSameFileWithTheSameRecord) {
    const auto polylines = ManyPolylines(40000, 11);
    const VectorFileContext context{14043.0, 9933.0};
    for (const char* extension : {".DXF", ".MIF", ".DI", ".ASC", ".ARC", ".TXT", ".SVG"}) {
        const std::string expected = ExpectedText(extension, polylines, context);
        std::vector<core::HeadlessPlatform::Event> first;
        for (int threads : {1, 2, 3, 7, 16}) {
            // A platform of its own per run: the records compare from the same window number.
            core::HeadlessPlatform platform;
            const core::ScopedPlatform installed(platform);
            const rastovec::testing::ScopedWorkerThreads scoped(threads);
            core::MemoryFile file;
            ASSERT_EQ(WriteVectorRecords(file, extension, polylines, context, rastovec::testing::Window()), VectorWriteStatus::Written);
            EXPECT_TRUE(Bytes(file) == expected) << extension << " with " << threads << " threads";
            if (threads == 1) {
                first = platform.Events();
                // 40000 polylines: step 400, positions 0 ... 99; a checkpoint before every
                // hundredth polyline and one after the records.
                std::vector<int64_t> positions(100);
                for (int i = 0; i < 100; ++i) positions[i] = i;
                EXPECT_EQ(rastovec::testing::ProgressPositions(platform), positions) << extension;
                EXPECT_EQ(platform.EventsOf(Event::Pump).size(), 401u) << extension;
            }
            EXPECT_EQ(rastovec::testing::RecordDifference(platform.Events(), first), "")
                << extension << " with " << threads << " threads";
        }
    }
}

TEST_F(VectorFileWriterTest, CancelLeavesTheSameRecordsWhateverTheThreads) {
    const auto polylines = ManyPolylines(40000, 12);
    const VectorFileContext context{4961.0, 3508.0};
    // Before polyline 0, inside the first batch of records formatted ahead, just past its end
    // (16384 a batch) and in the last hundred.
    for (int64_t check : {1, 60, 165, 400}) {
        const size_t written = static_cast<size_t>(100 * (check - 1));
        for (const char* extension : {".DXF", ".MIF", ".DI"}) {
            const std::string expected = ExpectedText(extension, polylines, context, written);
            for (int threads : {1, 3, 16}) {
                const rastovec::testing::ScopedWorkerThreads scoped(threads);
                m_platform.CancelAtCheck(check);
                core::MemoryFile file;
                EXPECT_EQ(WriteVectorRecords(file, extension, polylines, context, rastovec::testing::Window()), VectorWriteStatus::Cancelled);
                EXPECT_TRUE(Bytes(file) == expected)
                    << extension << " cancelled at check " << check << " with " << threads << " threads";
            }
        }
    }
}

// Accepts a given number of writes, then fails every write, as a disk that fills up would.
class FillingFile : public core::MemoryFile {
public:
    explicit FillingFile(int writesAccepted) : m_nLeft(writesAccepted) {}
    bool Write(const void* buffer, size_t count) override {
        ++m_nCalls;
        // The counter is tested before it is lowered. With 1 accepted, the first call sees 1 and
        // writes, the second sees 0 and fails, and so does every later one.
        if (m_nLeft-- <= 0) return false;
        return core::MemoryFile::Write(buffer, count);
    }
    // Counts refused calls as well, so accepted + 1 means that the writer stopped at the first
    // refusal.
    int m_nCalls = 0;

private:
    int m_nLeft;
};

TEST_F(VectorFileWriterTest, AFailedWriteStopsTheFileAndIsNoSuccess) {
    for (int accepted : {0, 1, 3}) {
        FillingFile file(accepted);
        EXPECT_EQ(WriteVectorRecords(file, ".DXF", Lines(250), {}, rastovec::testing::Window()), VectorWriteStatus::WriteFailed) << accepted;
        EXPECT_EQ(file.m_nCalls, accepted + 1) << "nothing is written after the first failure";
    }
    // Records formatted ahead on several threads: the first failure still ends the file.
    const auto many = ManyPolylines(40000, 13);
    for (int threads : {1, 7}) {
        const rastovec::testing::ScopedWorkerThreads scoped(threads);
        for (int accepted : {0, 1, 250}) {
            FillingFile file(accepted);
            EXPECT_EQ(WriteVectorRecords(file, ".DXF", many, {}, rastovec::testing::Window()), VectorWriteStatus::WriteFailed) << accepted;
            EXPECT_EQ(file.m_nCalls, accepted + 1) << accepted << " with " << threads << " threads";
        }
    }
    core::MemoryFile full;
    full.FailWrites(true);
    EXPECT_EQ(WriteVectorRecords(full, ".ARC", Lines(3), {}, rastovec::testing::Window()), VectorWriteStatus::WriteFailed);
    EXPECT_EQ(m_platform.OpenProgressWindows(), 0);
}

TEST_F(VectorFileWriterTest, AFullDeviceIsReportedAndNotReplaced) {
    const std::string full = rastovec::testing::DeviceNode(m_dir.Path(), "device", 1, 7, "/dev/full");
    if (full.empty()) GTEST_SKIP() << "no full device to write";
    fs::create_symlink(full, m_dir / "full.dxf");
    VectorWriteReport report;
    EXPECT_EQ(WriteVectorFile(m_dir / "full.dxf", Lines(3), {}, rastovec::testing::Window(), {}, &report), 0);
    EXPECT_EQ(report.status, VectorWriteStatus::WriteFailed);
    EXPECT_EQ(report.error, "No space left on device");
    EXPECT_TRUE(fs::is_character_file(full));
    EXPECT_TRUE(fs::is_symlink(m_dir / "full.dxf"));
}

}  // namespace
}  // namespace rastovec::vectorio
