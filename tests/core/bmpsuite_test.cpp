// Every file of the BMP Suite gets its verdict: loaded with the right size and pixels, or
// refused cleanly with an empty image. Pixels are checked across files the suite made from one
// picture: every encoding of a family must decode to exactly the same colours.
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/image_palette.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rastovec::core {
namespace {

// Load means the reader takes the file and every property in the row is checked. Refuse means the
// reader gives up and must leave an empty image and the row's reason, so the size columns of such
// a row are plain zeros that no test reads.
enum class Verdict { Load, Refuse };
// The size and depth are those of the image after loading, not of the file. The reader turns 16
// and 32 bits a pixel into 24, so g/rgb16.bmp and g/rgb32.bmp are both listed with depth 24.
struct SuiteFile {
    const char* path;
    Verdict verdict;
    int width, height, depth;
    // An empty family keeps a file out of the grouping. A name of its own, such as pal1-short,
    // keeps a file that differs on purpose from being compared with the plain pal1 pictures.
    const char* family;  // files of one family decode to the same picture
    // Compared word for word with GetReadError(), so rewording a message in the reader means
    // changing these rows too. Load rows leave it empty and it is not compared.
    const char* reason;  // why a refused file is refused
};

// Paths are relative to the suite folder, with forward slashes, in the form EveryFileHasAVerdict
// derives from the folder. The order matters a little: the first row of a family becomes the
// reference picture for the others.
const SuiteFile kSuite[] = {
    {"b/badbitcount.bmp", Verdict::Refuse, 0, 0, 0, "", "unsupported bits per pixel"},
    {"b/badbitssize.bmp", Verdict::Load, 127, 64, 1, "pal1", ""},
    {"b/baddens1.bmp", Verdict::Load, 127, 64, 1, "pal1", ""},
    {"b/baddens2.bmp", Verdict::Load, 127, 64, 1, "pal1", ""},
    {"b/badfilesize.bmp", Verdict::Load, 127, 64, 1, "pal1", ""},
    {"b/badheadersize.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"b/badpalettesize.bmp", Verdict::Load, 127, 64, 8, "pal8", ""},
    {"b/badplanes.bmp", Verdict::Load, 127, 64, 1, "pal1", ""},
    {"b/badrle.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"b/badrle4.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"b/badrle4bis.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"b/badrle4ter.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"b/badrlebis.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"b/badrleter.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"b/badwidth.bmp", Verdict::Refuse, 0, 0, 0, "", "negative width"},
    {"b/pal8badindex.bmp", Verdict::Load, 127, 64, 8, "", ""},
    {"b/reallybig.bmp", Verdict::Refuse, 0, 0, 0, "", "picture too large"},
    {"b/rgb16-880.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"b/rletopdown.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"b/shortfile.bmp", Verdict::Load, 127, 64, 1, "pal1-short", ""},
    {"g/pal1.bmp", Verdict::Load, 127, 64, 1, "pal1", ""},
    {"g/pal1bg.bmp", Verdict::Load, 127, 64, 1, "pal1-recoloured", ""},
    {"g/pal1wb.bmp", Verdict::Load, 127, 64, 1, "pal1", ""},
    {"g/pal4.bmp", Verdict::Load, 127, 64, 4, "", ""},
    {"g/pal4gs.bmp", Verdict::Load, 127, 64, 4, "", ""},
    {"g/pal4rle.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"g/pal8-0.bmp", Verdict::Load, 127, 64, 8, "pal8", ""},
    {"g/pal8.bmp", Verdict::Load, 127, 64, 8, "pal8", ""},
    {"g/pal8gs.bmp", Verdict::Load, 127, 64, 8, "", ""},
    {"g/pal8nonsquare.bmp", Verdict::Load, 127, 32, 8, "", ""},
    {"g/pal8os2.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"g/pal8rle.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"g/pal8topdown.bmp", Verdict::Refuse, 0, 0, 0, "", "top-down rows (negative height)"},
    {"g/pal8v4.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"g/pal8v5.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"g/pal8w124.bmp", Verdict::Load, 124, 61, 8, "", ""},
    {"g/pal8w125.bmp", Verdict::Load, 125, 62, 8, "", ""},
    {"g/pal8w126.bmp", Verdict::Load, 126, 63, 8, "", ""},
    {"g/rgb16-565.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"g/rgb16-565pal.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"g/rgb16.bmp", Verdict::Load, 127, 64, 24, "rgb16", ""},
    {"g/rgb16bfdef.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"g/rgb24.bmp", Verdict::Load, 127, 64, 24, "rgb24", ""},
    {"g/rgb24pal.bmp", Verdict::Load, 127, 64, 24, "rgb24", ""},
    {"g/rgb32.bmp", Verdict::Load, 127, 64, 24, "rgb24", ""},
    {"g/rgb32bf.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"g/rgb32bfdef.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"q/pal1huffmsb.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/pal1p1.bmp", Verdict::Load, 127, 64, 1, "pal1-recoloured", ""},
    {"q/pal2.bmp", Verdict::Refuse, 0, 0, 0, "", "unsupported bits per pixel"},
    {"q/pal2color.bmp", Verdict::Refuse, 0, 0, 0, "", "unsupported bits per pixel"},
    {"q/pal4rlecut.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"q/pal4rletrns.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"q/pal8offs.bmp", Verdict::Load, 127, 64, 8, "pal8", ""},
    {"q/pal8os2-hs.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/pal8os2-sz.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/pal8os2sp.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/pal8os2v2-16.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/pal8os2v2-40sz.bmp", Verdict::Load, 127, 64, 8, "pal8", ""},
    {"q/pal8os2v2-sz.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/pal8os2v2.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/pal8oversizepal.bmp", Verdict::Load, 127, 64, 8, "pal8", ""},
    {"q/pal8rlecut.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"q/pal8rletrns.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"q/rgb16-231.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"q/rgb16-3103.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"q/rgb16faketrns.bmp", Verdict::Load, 127, 64, 24, "rgb16", ""},
    {"q/rgb24jpeg.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgb24largepal.bmp", Verdict::Load, 127, 64, 24, "rgb24", ""},
    {"q/rgb24lprof.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgb24png.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgb24prof.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgb24prof2.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgb24rle24.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgb32-111110.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"q/rgb32-7187.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"q/rgb32-xbgr.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgb32fakealpha.bmp", Verdict::Load, 127, 64, 24, "rgb24", ""},
    {"q/rgb32h52.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgba16-1924.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgba16-4444.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgba16-5551.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgba32-1.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgba32-1010102.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgba32-2.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgba32-61754.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgba32-81284.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgba32abf.bmp", Verdict::Refuse, 0, 0, 0, "", "compressed pixel data"},
    {"q/rgba32h56.bmp", Verdict::Refuse, 0, 0, 0, "", "info header is not the 40-byte kind"},
    {"q/rgba64.bmp", Verdict::Refuse, 0, 0, 0, "", "unsupported bits per pixel"},
    {"x/ba-bm.bmp", Verdict::Refuse, 0, 0, 0, "", "not a BMP file"},
};

std::string SuitePath(const char* rel) { return testing::BmpSuitePath(rel); }

// Reads the picture in a suite file: true when the reader takes it. A file that cannot be
// opened at all fails the test with "cannot read PATH: reason" (and reads as refused).
bool Load(const std::string& path, DibImage& image) {
    DiskFile file;
    // Without this separate failure, a missing file would look just like a refused one, and a
    // Refuse row could then fail only on its reason text, which would hide the real cause.
    if (!file.Open(path, DiskFile::Mode::Read)) {
        ADD_FAILURE() << "cannot read " << path << ": " << file.LastError();
        return false;
    }
    return image.Read(file);
}

// Lists the colours as 0x00RRGGBB, row by row from the top. Coordinates count from 1, so pixel (x,
// y) lands at index (y - 1) * width + x - 1: in a picture 127 wide, (1, 2) is element 127. Red
// 255, green 128, blue 0 becomes 0xFF8000.
std::vector<uint32_t> Pixels(const DibImage& image) {
    std::vector<uint32_t> out;
    for (int y = 1; y <= image.GetHeight(); ++y)
        for (int x = 1; x <= image.GetWidth(); ++x) {
            // Set to zero so that a pixel that fails to read still adds a defined value and the
            // later indices do not shift. The check is an EXPECT because ASSERT macros cannot be
            // used in a function that returns a value.
            uint8_t r = 0, g = 0, b = 0;
            EXPECT_TRUE(image.GetPixel(x, y, &r, &g, &b));
            out.push_back(uint32_t{r} << 16 | uint32_t{g} << 8 | b);
        }
    return out;
}

// A refused file is recorded as a failure but the caller still gets a vector back. Callers that
// index two pictures side by side therefore compare the sizes first.
std::vector<uint32_t> PixelsOf(const char* rel) {
    DibImage image;
    EXPECT_TRUE(Load(SuitePath(rel), image)) << rel;
    return Pixels(image);
}

// Checks one direction only, from folder to table. The other direction, a row whose file is gone,
// shows up in the next test, where Load cannot open it.
TEST(BmpSuite, EveryFileHasAVerdict) {
    std::set<std::string> listed;
    for (const SuiteFile& f : kSuite) listed.insert(f.path);
    // Checked first because the directory iterator throws on a missing folder, which would end the
    // test without this message.
    ASSERT_TRUE(std::filesystem::is_directory(RASTOVEC_BMPSUITE_DIR))
        << "cannot read " << RASTOVEC_BMPSUITE_DIR << ": no such folder";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(RASTOVEC_BMPSUITE_DIR)) {
        // The extension is compared with case, so only names ending in lower-case .bmp need a
        // verdict.
        if (!entry.is_regular_file() || entry.path().extension() != ".bmp") continue;
        const std::string rel = std::filesystem::relative(entry.path(), RASTOVEC_BMPSUITE_DIR).string();
        EXPECT_TRUE(listed.count(rel)) << rel << " has no verdict in the table";
    }
}

TEST(BmpSuite, EachFileLoadsOrIsRefusedCleanly) {
    for (const SuiteFile& f : kSuite) {
        SCOPED_TRACE(f.path);
        DibImage image;
        const bool loaded = Load(SuitePath(f.path), image);
        if (f.verdict == Verdict::Refuse) {
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(image.IsEmpty());
            EXPECT_EQ(image.GetBits(), nullptr);
            EXPECT_EQ(image.GetWidth(), 0);
            EXPECT_STREQ(image.GetReadError(), f.reason);
            continue;
        }
        // An ASSERT leaves the whole test, so the first Load row that is refused also stops the
        // rows after it. Going on would compare and draw a picture that is not there.
        ASSERT_TRUE(loaded) << image.GetReadError();
        EXPECT_EQ(image.GetWidth(), f.width);
        EXPECT_EQ(image.GetHeight(), f.height);
        EXPECT_EQ(image.GetBitCount(), f.depth);
        // Rows are padded to four bytes. At width 127 a row takes 16 bytes at 1 bit, 128 at 8 bits
        // and 384 at 24 bits, so 64 rows make 1024, 8192 and 24576 bytes.
        EXPECT_EQ(image.GetBitsSize(), bmp::Stride(f.width, f.depth) * f.height);
        // Every pixel reads, and the drawing buffer agrees with GetPixel.
        const std::vector<uint32_t> pixels = Pixels(image);
        // The buffer has no spare columns: the row pitch passed below equals the width and the
        // window covers all rows from 0. That gives drawn the same index order as pixels.
        std::vector<uint32_t> drawn(static_cast<size_t>(f.width) * f.height);
        image.RenderRgb32(drawn.data(), f.width, 0, f.height);
        // The drawing buffer carries 0xFF in its top byte where Pixels leaves 0, so the two are
        // brought level before comparing. ASSERT stops at the first difference instead of
        // reporting up to 8128 of them for one picture.
        for (size_t i = 0; i < drawn.size(); ++i) ASSERT_EQ(drawn[i], 0xFF000000u | pixels[i]) << "pixel " << i;
        ImagePalette palette;
        // A palette is expected from true-colour images as well as indexed ones, and 256 entries
        // is the limit for both.
        EXPECT_TRUE(CreateImagePalette(palette, image));
        EXPECT_LE(palette.entries.size(), 256u);
    }
}

TEST(BmpSuite, EncodingsOfOnePictureDecodeAlike) {
    // The map holds pointers into kSuite, which lives as long as the program, so nothing is
    // copied.
    std::map<std::string, std::vector<const SuiteFile*>> families;
    for (const SuiteFile& f : kSuite)
        if (*f.family) families[f.family].push_back(&f);
    // Only the families that must match exactly are named here. The rgb16, recoloured and short
    // files are held against a reference by the tests below, each with its own rule.
    for (const char* name : {"rgb24", "pal8", "pal1"}) {
        const auto& members = families[name];
        // Two members are the least that makes a comparison mean anything. The check also protects
        // front() below, since looking up a name that no row uses would create an empty list.
        ASSERT_GE(members.size(), 2u) << name;
        // The reference is simply the first row of the family, for pal1 b/badbitssize.bmp. If
        // every other member fails against it, the reference is the one to look at first.
        const std::vector<uint32_t> reference = PixelsOf(members.front()->path);
        for (const SuiteFile* f : members) EXPECT_EQ(PixelsOf(f->path), reference) << f->path << " vs " << name;
    }
}

TEST(BmpSuite, SixteenBitPixelsAreTheTrueColourPictureInFiveBits) {
    const std::vector<uint32_t> truth = PixelsOf("g/rgb24.bmp");
    for (const char* rel : {"g/rgb16.bmp", "q/rgb16faketrns.bmp"}) {
        const std::vector<uint32_t> p = PixelsOf(rel);
        ASSERT_EQ(p.size(), truth.size());
        for (size_t i = 0; i < p.size(); ++i) {
            // A five-bit channel sits in the top bits of its byte, so 31 becomes 31 * 8 = 248 and
            // the low three bits stay 0. The mask 0x07 in each of the three bytes tests exactly
            // those bits.
            ASSERT_EQ(p[i] & 0x070707u, 0u) << rel << " pixel " << i;
            for (int shift : {0, 8, 16}) {
                // Both values become int before the subtraction, because an unsigned difference
                // would wrap whenever got is the smaller one.
                const int got = static_cast<int>((p[i] >> shift) & 0xFF);
                const int want = static_cast<int>((truth[i] >> shift) & 0xFF);
                // Dropping three bits costs at most 7, as when 255 becomes 248. The limit of 9
                // leaves two steps more for the way the suite's 16-bit files were reduced.
                ASSERT_LE(std::abs(got - want), 9) << rel << " pixel " << i;
            }
        }
    }
}

TEST(BmpSuite, RecolouredOneBitFilesAreThePictureUnderAnotherPalette) {
    const std::vector<uint32_t> truth = PixelsOf("g/pal1.bmp");
    for (const char* rel : {"g/pal1bg.bmp", "q/pal1p1.bmp"}) {
        const std::vector<uint32_t> p = PixelsOf(rel);
        ASSERT_EQ(p.size(), truth.size());
        // Started afresh for each file, since each has a palette of its own.
        std::map<uint32_t, uint32_t> mapping;
        for (size_t i = 0; i < p.size(); ++i) {
            // emplace stores a pair only when the source colour is new and otherwise returns the
            // one already there. The first pixel of a colour thus fixes its counterpart, and each
            // later pixel of that colour has to agree with it.
            auto [it, fresh] = mapping.emplace(truth[i], p[i]);
            ASSERT_EQ(it->second, p[i]) << rel << " pixel " << i;
        }
    }
}

TEST(BmpSuite, ShortFileKeepsWhatItHasAndZeroesTheRest) {
    DibImage full, cut;
    ASSERT_TRUE(Load(SuitePath("g/pal1.bmp"), full));
    ASSERT_TRUE(Load(SuitePath("b/shortfile.bmp"), cut));
    // What is left after the 14-byte file header, the 40-byte info header and the two 4-byte
    // colour entries of a 1-bit file. The size is made signed first, so a file shorter than 62
    // bytes gives a negative count and fails the next check instead of wrapping.
    const auto bytesPresent =
        static_cast<int64_t>(std::filesystem::file_size(SuitePath("b/shortfile.bmp"))) - 14 - 40 - 8;
    ASSERT_GT(bytesPresent, 0);
    // Together with the check above this makes sure the loop sees both kinds of byte, some present
    // and some missing. It also keeps the index into full within its block.
    ASSERT_LT(bytesPresent, full.GetBitsSize());
    // Memory starts with the bottom row, as the file does, so the zeroed part is the top of the
    // picture.
    for (int64_t i = 0; i < cut.GetBitsSize(); ++i) {
        const uint8_t want = i < bytesPresent ? full.GetBits()[i] : 0;
        ASSERT_EQ(cut.GetBits()[i], want) << "byte " << i;
    }
}

}  // namespace
}  // namespace rastovec::core
