// A document opened from a PNG or TIFF: the format told by the bytes whatever the name, the
// library's reason when the file is refused, the warning of a multi-page file; Save writes the
// scan in place in its own format (a multi-page file, of which only the first page was read,
// through Save As), Save As proposes its own name and writes the format the name asks for.
#include "res/string_ids.h"
#include "res/string_table.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/fixtures.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace rastovec::app {
namespace {

namespace fs = std::filesystem;

class ScanDocument : public testing::ShellFixture {
protected:
    ScanDocument() {
        m_savedChooser = AfxGetApp()->m_chooseImageSavePath;
        AfxGetApp()->m_chooseImageSavePath = [this](const std::string& proposed) -> std::optional<std::string> {
            m_proposed.push_back(proposed);
            return m_answer;
        };
    }
    ~ScanDocument() override { AfxGetApp()->m_chooseImageSavePath = m_savedChooser; }

    // A fixture copied into the test's folder under another name.
    std::string CopyFixture(const std::string& fixture, const std::string& name) {
        const fs::path target = m_dir / name;
        fs::copy_file(fs::path(RASTOVEC_TEST_DATA_DIR) / "imageio" / fixture, target, fs::copy_options::overwrite_existing);
        return target.string();
    }
    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(testing::ReadFixtureBytes(path, bytes));
        return bytes;
    }

    std::function<std::optional<std::string>(const std::string&)> m_savedChooser;
    std::optional<std::string> m_answer;
    std::vector<std::string> m_proposed;
};

TEST_F(ScanDocument, OpensByTheFileBytesWhateverItsName) {
    struct Case {
        const char* fixture;
        const char* name;
        imageio::PictureFormat format;
        uint16_t depth;
    };
    const Case cases[] = {
        {"bw-g4.tif", "scan.bmp", imageio::PictureFormat::Tiff, 1},
        {"rgb.png", "colour.tif", imageio::PictureFormat::Png, 24},
        {"pal.bmp", "palette.png", imageio::PictureFormat::Bmp, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRastoDoc* doc = Open(CopyFixture(c.fixture, c.name));
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetSourceFormat(), c.format);
        EXPECT_EQ(doc->m_dibImage.GetBitCount(), c.depth);
        EXPECT_EQ(doc->m_dibImage.GetDimensions(), (core::ImageSize{37, 23}));
        EXPECT_NE(doc->m_pPalette, nullptr);
        EXPECT_FALSE(doc->IsModified());
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(m_platform.StatusText(core::StatusPane::Message), res::LoadString(res::IDS_READY));
}

TEST_F(ScanDocument, RefusedScanOpensEmptyWithTheLibraryReason) {
    const std::vector<uint8_t> png = Bytes(std::string(RASTOVEC_TEST_DATA_DIR) + "/imageio/grey.png");
    const std::string path = (m_dir / "cut.png").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), 40);
    std::string error;
    CRastoDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path, &error));
    EXPECT_TRUE(doc.m_dibImage.IsEmpty());
    EXPECT_EQ(error, "PNG file refused: the file ends early");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], std::string(res::LoadString(res::IDS_ERROR_LOADING_BITMAP)) + "\n" + error);
    EXPECT_EQ(m_platform.StatusText(core::StatusPane::Message), res::LoadString(res::IDS_ERROR_LOADING_BITMAP));
}

TEST_F(ScanDocument, MultiPageFileOpensItsFirstPageAfterAWarning) {
    CRastoDoc* doc = Open(CopyFixture("bw-two-pages.tif", "pages.tif"));
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->m_dibImage.IsEmpty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("only the first is read"), std::string::npos) << Boxes()[0];
}

// Save Image on a scan writes it in place in its own format, without asking for a name; the
// change is in the file.
TEST_F(ScanDocument, SaveWritesTheScanInPlaceInItsOwnFormat) {
    const std::pair<const char*, imageio::PictureFormat> names[] = {
        {"scan.tif", imageio::PictureFormat::Tiff}, {"SCAN.TIFF", imageio::PictureFormat::Tiff},
        {"photo.Png", imageio::PictureFormat::Png}};
    for (const auto& [name, format] : names) {
        SCOPED_TRACE(name);
        const bool png = format == imageio::PictureFormat::Png;
        const std::string scan = CopyFixture(png ? "rgb.png" : "bw-g4.tif", name);
        const std::vector<uint8_t> before = Bytes(scan);
        CRastoDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(scan));
        uint8_t r = 0, g = 0, b = 0;
        ASSERT_TRUE(doc.m_dibImage.GetPixel(5, 4, &r, &g, &b));
        ASSERT_TRUE(doc.m_dibImage.SetPixel(5, 4, 255 - r, 255 - g, 255 - b));
        doc.SetModifiedFlag(true);
        m_proposed.clear();
        EXPECT_TRUE(doc.DoFileSave());
        EXPECT_TRUE(m_proposed.empty());
        EXPECT_TRUE(Bytes(scan) != before);
        EXPECT_EQ(doc.GetPathName(), scan);
        EXPECT_FALSE(doc.IsModified());
        CRastoDoc back;
        ASSERT_TRUE(back.OnOpenDocument(scan));
        EXPECT_EQ(back.GetSourceFormat(), format);
        EXPECT_EQ(back.m_dibImage.GetBitCount(), doc.m_dibImage.GetBitCount());
        uint8_t r2 = 0, g2 = 0, b2 = 0;
        ASSERT_TRUE(back.m_dibImage.GetPixel(5, 4, &r2, &g2, &b2));
        EXPECT_EQ((std::vector<int>{r2, g2, b2}), (std::vector<int>{255 - r, 255 - g, 255 - b}));
    }
    EXPECT_TRUE(Boxes().empty());
}

// Save Image As proposes the document's own name, whatever its format.
TEST_F(ScanDocument, SaveAsProposesTheDocumentsOwnName) {
    for (const auto& [fixture, name] : {std::pair{"bw-g4.tif", "scan.TIF"}, std::pair{"rgb.png", "photo.png"},
                                        std::pair{"bw.bmp", "drawing.bmp"}}) {
        const std::string path = CopyFixture(fixture, name);
        CRastoDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        m_proposed.clear();
        m_answer.reset();
        EXPECT_FALSE(doc.DoSaveAs());
        EXPECT_EQ(m_proposed, std::vector<std::string>{path});
        EXPECT_EQ(doc.ProposedSavePath(), path);
    }
}

// Only the first page of a multi-page TIFF is read: saving it in place would lose the others,
// so Save asks for a name (proposing the file's own) and a cancel leaves the file as it was.
TEST_F(ScanDocument, SaveOfAPartlyReadFileAsksForAName) {
    const std::string pages = CopyFixture("bw-two-pages.tif", "pages.tif");
    const std::vector<uint8_t> before = Bytes(pages);
    CRastoDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(pages));
    doc.SetModifiedFlag(true);
    m_proposed.clear();
    m_answer.reset();
    EXPECT_FALSE(doc.DoFileSave());
    EXPECT_EQ(m_proposed, std::vector<std::string>{pages});
    EXPECT_TRUE(Bytes(pages) == before);
    EXPECT_TRUE(doc.IsModified());
    const std::string single = (m_dir / "first.tif").string();
    m_answer = single;
    EXPECT_TRUE(doc.DoFileSave());
    EXPECT_EQ(doc.GetPathName(), single);
    // Saved as a file of one page, the document saves in place from now on.
    m_proposed.clear();
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(doc.DoFileSave());
    EXPECT_TRUE(m_proposed.empty());
}

// A file of 16-bit samples or with transparency holds more than the picture keeps (8 bits laid
// on white): Save asks for a name rather than write the lesser picture over it; files the
// picture holds whole save in place.
TEST_F(ScanDocument, SaveOfAFileThePictureReducedAsksForAName) {
    const struct {
        const char* fixture;
        bool asks;
    } cases[] = {
        {"rgb16.png", true}, {"grey16.tif", true}, {"grey-alpha.png", true}, {"pal-trns.png", true},
        {"rgb.png", false}, {"pal.png", false}, {"bw-g4.tif", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string path = CopyFixture(c.fixture, std::string("copy-") + c.fixture);
        const std::vector<uint8_t> before = Bytes(path);
        CRastoDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        ASSERT_FALSE(doc.m_dibImage.IsEmpty());
        doc.SetModifiedFlag(true);
        m_proposed.clear();
        m_answer.reset();
        EXPECT_EQ(doc.DoFileSave(), !c.asks);
        EXPECT_EQ(m_proposed.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_TRUE(Bytes(path) == before);
        }
    }
}

// Whatever the document, Save As under a name ending in .png, .tif or .tiff (any case) writes
// that format; the document takes the name and is no longer modified.
TEST_F(ScanDocument, SaveAsUnderAScanNameWritesThatFormat) {
    for (const char* fixture : {"bw-g4.tif", "bw.bmp"}) {
        SCOPED_TRACE(fixture);
        const std::pair<const char*, imageio::PictureFormat> names[] = {
            {"out.png", imageio::PictureFormat::Png}, {"out.TIF", imageio::PictureFormat::Tiff},
            {"out.tiff", imageio::PictureFormat::Tiff}};
        for (const auto& [name, format] : names) {
            CRastoDoc doc;
            ASSERT_TRUE(doc.OnOpenDocument(CopyFixture(fixture, std::string("source-") + fixture)));
            doc.SetModifiedFlag(true);
            const std::string target = (m_dir / name).string();
            m_answer = target;
            EXPECT_TRUE(doc.DoSaveAs()) << name;
            EXPECT_FALSE(doc.IsModified());
            EXPECT_EQ(doc.GetPathName(), target);
            CRastoDoc back;
            ASSERT_TRUE(back.OnOpenDocument(target));
            EXPECT_EQ(back.GetSourceFormat(), format) << name;
            EXPECT_EQ(back.m_dibImage.GetBitCount(), 1) << name;
            EXPECT_EQ(back.m_dibImage.GetDimensions(), doc.m_dibImage.GetDimensions()) << name;
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace rastovec::app
