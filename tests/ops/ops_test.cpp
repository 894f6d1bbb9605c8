// The picture, extraction, tracing and file operations called as a library calls them: a
// quiet progress sink, no platform (the recording platform must stay untouched), results as
// values with the message and detail of every failure.
#include "core/file_names.h"
#include "core/work_image.h"
#include "ops/extract_ops.h"
#include "ops/line_ops.h"
#include "ops/onetouch.h"
#include "ops/picture_ops.h"
#include "res/string_ids.h"
#include "tests/ops/ops_fixtures.h"
#include "tests/support/device_nodes.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_compare.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rastovec::ops {
namespace {

using rastovec::testing::DrawnPicture;
using OpsLibrary = testing::NoPlatform;

// A thick bar: thinning makes a centre line of it, tracing it unthinned meets crowded pixels.
const std::vector<std::string> kBar = {
    "..........", ".########.", ".########.", ".########.", ".########.", "..........",
};

// Three copies of the sample are loaded because the operations change a picture in place: one goes
// through OneTouch, one through the single steps, and one stays untouched as the reference for the
// picture OneTouch must give back.
TEST_F(OpsLibrary, TheWholeConversionRunsWithoutAPlatformAndMatchesItsSteps) {
    core::DibImage picture, stepwise, original;
    ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(picture));
    ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(stepwise));
    ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(original));

    core::QuietProgress progress;
    vector::CVectorData lines;
    OneTouchSettings settings;
    settings.method = OneTouchMethod::Stentiford;
    const Result whole = OneTouch(picture, lines, settings, progress);
    ASSERT_EQ(whole.outcome, Outcome::Done) << whole.message.Text();
    EXPECT_GT(whole.nCount, 10);
    // The result's count and the list the caller receives must agree, so that a caller can report
    // nCount without looking into the lines.
    EXPECT_EQ(whole.nCount, static_cast<int64_t>(lines.m_polylines.size()));
    // The sink counts its checkpoints. A count of zero would mean that the run never asked the
    // sink, and then it could not be cancelled either.
    EXPECT_GT(progress.GetState().checkpoints, 0);

    // The same run step by step: thinning, then tracing of the thinned picture.
    core::QuietProgress steps;
    // Thin writes its result into stepwise, and that same object is what Vectorise reads below, so
    // the order of these two calls matters.
    const Result thinned = Thin(stepwise, {ThinMethod::Stentiford}, steps);
    ASSERT_EQ(thinned.outcome, Outcome::Done);
    vector::CVectorData traced;
    ASSERT_EQ(Vectorise(stepwise, traced, {}, steps).outcome, Outcome::Done);
    // An assertion and not an expectation: the loop indexes both lists with the same i, so unequal
    // sizes have to end the test here.
    ASSERT_EQ(traced.m_polylines.size(), lines.m_polylines.size());
    for (size_t i = 0; i < traced.m_polylines.size(); ++i) {
        // Equal ids at equal positions show that the lines come in the same order with the same
        // numbering. Beyond that only the node counts are compared, not the coordinates.
        EXPECT_EQ(traced.m_polylines[i]->m_nID, lines.m_polylines[i]->m_nID);
        EXPECT_EQ(traced.m_polylines[i]->m_nNodes, lines.m_polylines[i]->m_nNodes) << i;
    }
    // Retaining the original gives the picture back as it was.
    EXPECT_TRUE(rastovec::testing::SamePicture(picture, original));
}

TEST_F(OpsLibrary, ACancelEndsTheRunAsCancelledNotFailed) {
    // The lambdas below capture nothing, so they convert to this plain function pointer. An entry
    // that captures something would need std::function instead.
    struct Case {
        const char* name;
        Result (*run)(core::DibImage&, core::ProgressSink&);
    } cases[] = {
        {"grey", [](core::DibImage& i, core::ProgressSink& p) { return Grey(i, p); }},
        {"threshold", [](core::DibImage& i, core::ProgressSink& p) { return Threshold(i, {0x101010, 0xE0E0E0}, p); }},
        {"thin", [](core::DibImage& i, core::ProgressSink& p) { return Thin(i, {ThinMethod::Stentiford}, p); }},
        {"canny", [](core::DibImage& i, core::ProgressSink& p) { return Canny(i, {}, p); }},
    };
    for (const Case& c : cases) {
        core::DibImage picture;
        ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(picture));
        int asked = 0;
        // The callback answers false twice and true from the third question on, so the cancel
        // comes when the operation is already under way. An operation that asked fewer than three
        // times would end as Done and fail the check below.
        core::QuietProgress progress([&asked] { return ++asked >= 3; });
        const Result result = c.run(picture, progress);
        EXPECT_EQ(result.outcome, Outcome::Cancelled) << c.name;
        // A cancel counts as success, so a caller that checks only Succeeded() shows no error. The
        // outcome, or the code 1, is what tells it from a finished run.
        EXPECT_TRUE(result.Succeeded()) << c.name;
        EXPECT_EQ(result.Code(), 1) << c.name;
    }
}

TEST_F(OpsLibrary, FailuresCarryTheirMessageAndDetail) {
    // Grey scale refuses pictures below 8 bits with the depth message.
    core::DibImage bits;
    // One bit per pixel, well under the depth that Grey takes.
    bits.Create(8, 8, 1);
    core::QuietProgress progress;
    Result grey = Grey(bits, progress);
    EXPECT_EQ(grey.outcome, Outcome::Failed);
    EXPECT_EQ(grey.message.id, res::IDS_IMAGE_DEPTH_TOO_LOW);
    EXPECT_EQ(grey.message.Text(), "Image depth must be greater than 8 bits.");

    // A picture without pixels fails with nothing to say.
    core::DibImage empty;
    // The three results are built before the loop starts and live until it ends, so holding them
    // by reference is sound. They share one sink, which goes on serving the rest of the test.
    for (const Result& r : {Grey(empty, progress), Thin(empty, {}, progress), Canny(empty, {}, progress)}) {
        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_TRUE(r.message.Empty());
    }

    // Thinning without memory for its raster: the out-of-memory message, the picture untouched.
    core::DibImage bar = DrawnPicture(kBar);
    const core::DibImage before(bar);
    // Makes the first raster allocation fail. The switch is not tied to an object, so it would
    // stay on for later tests: it goes back to 0 directly after the call, ahead of any assertion
    // that could leave the test early.
    core::FailWorkImageAllocationAt(1);
    const Result thin = Thin(bar, {ThinMethod::ZhangSuen}, progress);
    core::FailWorkImageAllocationAt(0);
    EXPECT_EQ(thin.outcome, Outcome::Failed);
    EXPECT_EQ(thin.message.id, res::IDS_OUT_OF_STORAGE_NEW_IMAGE);
    EXPECT_TRUE(rastovec::testing::SamePicture(bar, before));
    // The quiet sink kept what was reported, as a library caller reads it.
    ASSERT_FALSE(progress.Reported().empty());
    // The sink also served the failures above, so only the last entry is sure to belong to the
    // thinning. Calling back() needs the non-empty list asserted just before.
    EXPECT_EQ(progress.Reported().back().id, res::IDS_OUT_OF_STORAGE_NEW_IMAGE);
}

TEST_F(OpsLibrary, TracingAnUnthinnedPictureNamesTheCrowdedPixelAndKeepsNoLine) {
    const core::DibImage bar = DrawnPicture(kBar);
    vector::CVectorData lines;
    lines.AddPolyline({});  // what was there before goes
    core::QuietProgress progress;
    const Result result = Vectorise(bar, lines, {}, progress);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_TRUE(result.bCrowded);
    // The first pixel in scan order with seven or more ink neighbours: row 3, column 3.
    EXPECT_EQ(result.message.x, 3);
    // Positions count from 1. The ink of kBar spans columns 2 to 9 and rows 2 to 5. Pixels in row
    // 2 have at most five ink neighbours, and so has column 2 of row 3; column 3 of row 3 has all
    // eight and is the first to reach seven.
    EXPECT_EQ(result.message.y, 3);
    EXPECT_GE(result.message.count, 7);
    EXPECT_NE(result.message.Text().find("Crowded pixel"), std::string::npos);
    EXPECT_TRUE(lines.m_polylines.empty());
    // The id counter must be back at 0 together with the emptied list, although a line had been
    // added before the call.
    EXPECT_EQ(lines.m_nLastFeatureId, 0);

    // Thinned first, the same bar traces into one line.
    core::DibImage thinned(bar);
    // Thin needs a picture it may change, so it works on a copy and the const bar stays as drawn.
    ASSERT_TRUE(Thin(thinned, {ThinMethod::Stentiford}, progress).Succeeded());
    const Result traced = Vectorise(thinned, lines, {}, progress);
    EXPECT_EQ(traced.outcome, Outcome::Done);
    // The same list took part in the failed run above, so a count of one also shows that nothing
    // of that run was left behind.
    EXPECT_EQ(traced.nCount, 1);
}

TEST_F(OpsLibrary, ReadingTellsAMissingFileAJunkFileAndARefusedScanApart) {
    rastovec::testing::ScratchDir dir;
    ASSERT_FALSE(dir.Path().empty());
    rastovec::testing::WriteFileText(dir / "junk.bmp", "not a picture at all");
    // The length 16 is passed because the text holds zero bytes, at which a plain C string would
    // end. The bytes are the PNG signature (8), a chunk length (4) and the chunk type IHDR (4);
    // the file stops before the header's data.
    rastovec::testing::WriteFileText(dir / "cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
    struct Case {
        std::string path;
        unsigned id;
        // Whether the message's text quotes the reason. The reason field itself must be filled in
        // all three cases, so a caller can still show it where the text does not.
        bool textHasReason;
    } cases[] = {
        {dir / "missing.bmp", res::IDS_ERROR_LOADING_BITMAP, false},
        {dir / "junk.bmp", res::IDS_ERROR_LOADING_BITMAP_MSG, false},
        {dir / "cut.png", res::IDS_ERROR_LOADING_BITMAP, true},
    };
    for (const Case& c : cases) {
        core::DibImage image;
        // The image starts with pixels in it, so the IsEmpty check below proves that a failed read
        // clears the old picture instead of leaving it to be taken for the new one.
        image.Create(2, 2, 24);
        PictureInfo info;
        const Result r = ReadPicture(c.path, image, &info);
        EXPECT_EQ(r.outcome, Outcome::Failed) << c.path;
        EXPECT_EQ(r.message.id, c.id) << c.path;
        EXPECT_EQ(r.message.path, c.path);
        EXPECT_FALSE(r.message.reason.empty()) << c.path;
        EXPECT_TRUE(image.IsEmpty()) << c.path;
        // Two truth values are compared, so the check fails both when an expected reason is absent
        // from the text and when an unexpected one appears in it.
        EXPECT_EQ(r.message.Text().find(r.message.reason) != std::string::npos, c.textHasReason) << c.path;
    }
    core::DibImage scan;
    PictureInfo info;
    ASSERT_TRUE(ReadPicture(std::string(RASTOVEC_TEST_DATA_DIR) + "/imageio/bw.png", scan, &info).Succeeded());
    EXPECT_EQ(info.format, imageio::PictureFormat::Png);
    EXPECT_FALSE(scan.IsEmpty());
}

TEST_F(OpsLibrary, SavingRefusesAMissingFolderAndKeepsWhatWasThere) {
    rastovec::testing::ScratchDir dir;
    core::DibImage picture = DrawnPicture(kBar);
    std::vector<unsigned> statuses;
    const auto status = [&statuses](unsigned id) { statuses.push_back(id); };

    // One name for each of the three file formats: a folder that does not exist must give the same
    // message whichever writer the extension picks.
    for (const char* name : {"no/such/folder.bmp", "no/such/folder.png", "no/such/folder.tif"}) {
        const Result r = SavePicture(dir / name, picture, status);
        EXPECT_EQ(r.outcome, Outcome::Failed) << name;
        EXPECT_EQ(r.message.id, res::IDS_CANNOT_OPEN_FILE_FOR_SAVING_FMT) << name;
        EXPECT_NE(r.message.Text().find(r.message.reason), std::string::npos) << name;
    }
    // A refused save announces nothing. The list is shared by the whole test, so being empty here
    // also means that the exact pair expected below comes from the one good save.
    EXPECT_TRUE(statuses.empty());

    ASSERT_TRUE(SavePicture(dir / "bar.bmp", picture, status).Succeeded());
    EXPECT_EQ(statuses, (std::vector<unsigned>{res::IDS_SAVING, res::IDS_READY}));
    core::DibImage back;
    ASSERT_TRUE(ReadPicture(dir / "bar.bmp", back).Succeeded());
    EXPECT_TRUE(rastovec::testing::SamePicture(back, picture));
}

// The name's extension (case-free) chooses the format; what was there is replaced, and a BMP
// is byte for byte what the picture's own writer makes.
TEST_F(OpsLibrary, SavingChoosesTheFormatByTheExtension) {
    rastovec::testing::ScratchDir dir;
    core::DibImage picture = DrawnPicture(kBar);
    core::MemoryFile bmp;
    // The picture's own writer fills a file in memory, whose bytes serve as the reference for
    // every BMP case below.
    ASSERT_TRUE(picture.Write(bmp));
    // A name without an extension and one with an unknown extension both become BMP; the
    // mixed-case names check that case plays no part in the choice.
    const std::pair<const char*, imageio::PictureFormat> cases[] = {
        {"bar.bmp", imageio::PictureFormat::Bmp},   {"bar", imageio::PictureFormat::Bmp},
        {"bar.txt", imageio::PictureFormat::Bmp},   {"scan.PNG", imageio::PictureFormat::Png},
        {"bar.png", imageio::PictureFormat::Png},   {"bar.Tif", imageio::PictureFormat::Tiff},
        {"bar.TIFF", imageio::PictureFormat::Tiff},
    };
    for (const auto& [name, format] : cases) {
        SCOPED_TRACE(name);
        // The target exists already, so each save has to replace it. Old text left before or after
        // the new data would break the byte comparison made for BMP.
        rastovec::testing::WriteFileText(dir / name, "what was there");
        std::vector<unsigned> statuses;
        const Result r = SavePicture(dir / name, picture, [&statuses](unsigned id) { statuses.push_back(id); });
        ASSERT_TRUE(r.Succeeded()) << r.message.Text();
        EXPECT_EQ(statuses, (std::vector<unsigned>{res::IDS_SAVING, res::IDS_READY}));
        core::DibImage back;
        PictureInfo info;
        ASSERT_TRUE(ReadPicture(dir / name, back, &info).Succeeded());
        EXPECT_EQ(info.format, format);
        EXPECT_TRUE(rastovec::testing::SamePicture(back, picture));
        // Only BMP is compared by bytes. PNG and TIFF are judged by the format read back and by
        // their pixels.
        if (format == imageio::PictureFormat::Bmp) {
            EXPECT_EQ(rastovec::testing::ReadFileText(dir / name), std::string(bmp.Bytes().begin(), bmp.Bytes().end()));
        }
    }
}

// A PNG or TIFF that cannot be written leaves the old file whole, with the writer's reason (an
// empty picture) or the system's (a full device).
TEST_F(OpsLibrary, AFailedPngOrTiffSaveKeepsTheOldFile) {
    rastovec::testing::ScratchDir dir;
    const core::DibImage empty;
    for (const char* name : {"old.png", "old.tiff"}) {
        SCOPED_TRACE(name);
        rastovec::testing::WriteFileText(dir / name, "the old file");
        // The status callback is left out here; a caller that shows no status may omit it.
        const Result r = SavePicture(dir / name, empty);
        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_EQ(r.message.id, res::IDS_ERROR_SAVING_BITMAP);
        EXPECT_EQ(r.message.path, dir / name);
        EXPECT_EQ(r.message.reason, "there is no picture");
        EXPECT_EQ(rastovec::testing::ReadFileText(dir / name), "the old file");
    }
    // Character device 1, 7 is Linux's /dev/full, which can be opened but fails each write for
    // lack of space. Where no such node can be had the path is empty and the rest is skipped; the
    // checks above have run by then.
    const std::string full = rastovec::testing::DeviceNode(dir.Path(), "device", 1, 7, "/dev/full");
    if (full.empty()) GTEST_SKIP() << "no full device to write";
    for (const char* name : {"full.png", "full.tif"}) {
        // The link carries the extension, so the name still picks PNG or TIFF while it leads to
        // the device.
        std::filesystem::create_symlink(full, dir / name);
        const Result r = SavePicture(dir / name, DrawnPicture(kBar));
        EXPECT_EQ(r.message.id, res::IDS_ERROR_SAVING_BITMAP) << name;
        // This is the system's own text for ENOSPC, passed on as the reason.
        EXPECT_EQ(r.message.reason, "No space left on device") << name;
    }
}

TEST_F(OpsLibrary, WritingVectorsByExtensionOrByTheFormatGiven) {
    rastovec::testing::ScratchDir dir;
    vector::CVectorData lines;
    vector::PointBuffer points;
    points.Add(1, 1);
    points.Add(5, 1);
    lines.AddPolyline(points.View());
    core::QuietProgress progress;
    const vectorio::VectorFileContext context{10, 10};

    vector::CVectorData none;
    // The folder exists and the extension is a known one, so the empty list is the only thing to
    // refuse.
    EXPECT_EQ(WriteVectors(dir / "a.dxf", none.m_polylines, context, progress).message.id, res::IDS_NO_VECTOR_DATA);
    Result r = WriteVectors(dir.Path().string() + "/plan", lines.m_polylines, context, progress);
    EXPECT_EQ(r.message.id, res::IDS_NO_FILE_EXTENSION);
    r = WriteVectors(dir / "no/such/a.dxf", lines.m_polylines, context, progress);
    EXPECT_EQ(r.message.id, res::IDS_CANNOT_OPEN_FILE_FOR_SAVING_FMT);
    EXPECT_FALSE(r.message.reason.empty());

    ASSERT_EQ(WriteVectors(dir / "a.dxf", lines.m_polylines, context, progress).nCount, 1);
    vectorio::VectorWriteOptions given;
    // The given format wins over the name's own extension .out, and it is accepted in upper case
    // with its dot. The file must equal the one whose format came from the name.
    given.formatExtension = ".DXF";
    ASSERT_EQ(WriteVectors(dir / "a.out", lines.m_polylines, context, progress, given).outcome, Outcome::Done);
    EXPECT_EQ(rastovec::testing::ReadFileText(dir / "a.out"), rastovec::testing::ReadFileText(dir / "a.dxf"));

    // Read back as ARC: appended, or replacing what was there.
    ASSERT_TRUE(WriteVectors(dir / "a.arc", lines.m_polylines, context, progress).Succeeded());
    // nCount is the number of lines read, not the total in the list: appending one to one gives a
    // count of 1 and a size of 2, and replacing gives 1 and 1.
    EXPECT_EQ(ReadArc(dir / "a.arc", lines, {false}, progress).nCount, 1);
    EXPECT_EQ(lines.m_polylines.size(), 2u);
    EXPECT_EQ(ReadArc(dir / "a.arc", lines, {true}, progress).nCount, 1);
    EXPECT_EQ(lines.m_polylines.size(), 1u);
    rastovec::testing::WriteFileText(dir / "bad.arc", "1\n1.0,\nEND\n");
    r = ReadArc(dir / "bad.arc", lines, {true}, progress);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.message.x, 2);  // the offending line
    // Replacing was asked for, yet the failed read must not empty the list.
    EXPECT_EQ(lines.m_polylines.size(), 1u);
}

}  // namespace
}  // namespace rastovec::ops
