// The numpy side of the Python module: array checks, pictures from arrays and arrays from
// pictures.
#include "arrays.h"

#include "calls.h"

#include "core/ink.h"
#include "core/memory_budget.h"
#include "core/parallel.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <array>
#include <cstring>
#include <string>

namespace rastovec::python {

namespace {

// Packing eight bytes of 0 or 1 into eight bits (kGather), and any byte into 0 or 1 (the low
// seven bits carried into the top one, which is then all that is kept).
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kOnes = 0x0101010101010101ULL;
// Byte j of the constant, counted from the low end, holds 1 << j, so the product brings the 0 or 1
// of byte i to bit 63 - i. No two terms share a bit, so no carry disturbs the top byte.
constexpr uint64_t kGather = 0x8040201008040201ULL;

// Rows per worker share when an array is copied: copying is cheap, so only big pictures are
// split.
constexpr int64_t kRowsPerThread = 64;

std::string ShapeText(const py::array& array) {
    std::string text = "(";
    for (py::ssize_t d = 0; d < array.ndim(); ++d) {
        if (d) text += ", ";
        text += std::to_string(array.shape(d));
    }
    if (array.ndim() == 1) text += ",";
    return text + ")";
}

// Sets the Python error first, since error_already_set picks up the pending one when it is built.
// The GIL must be held.
[[noreturn]] void Refuse(PyObject* type, const char* what, const py::array& array) {
    const std::string dtype = py::str(array.dtype()).cast<std::string>();
    const std::string text = std::string(what) + "() takes a 2-D bool or uint8 array or an H x W x 3 uint8 array, not a " +
                             dtype + " array of shape " + ShapeText(array);
    PyErr_SetString(type, text.c_str());
    throw py::error_already_set();
}

// The colours of a palette picture's table, 256 entries (missing ones black).
struct Palette {
    std::array<uint8_t, 256> red{}, green{}, blue{};
};
// The entry count comes from the bytes after the header, four an entry in the order blue, green,
// red: 8 bytes give 2 entries. Without a table the palette stays black, and a lookup by an 8-bit
// index is in range either way.
Palette PaletteOf(const core::DibImage& image) {
    Palette palette;
    const uint8_t* table = image.GetColorTable();
    const int entries = table ? (image.GetInfoSize() - core::bmp::kInfoHeaderSize) / 4 : 0;
    for (int i = 0; i < entries && i < 256; ++i) {
        palette.blue[i] = table[4 * i];
        palette.green[i] = table[4 * i + 1];
        palette.red[i] = table[4 * i + 2];
    }
    return palette;
}

// The values of a 1-bit row, `zero` for a clear bit and `one` for a set one, eight at a time.
template <class T>
void ExpandBits(const uint8_t* row, ptrdiff_t width, T zero, T one, T* target) {
    ptrdiff_t x = 0;
    // A whole byte is taken only while eight values still fit. At width 10 this loop writes 0 to 7
    // and the next one 8 and 9; writing up to 15 would run into the following row, which another
    // thread may be filling.
    for (ptrdiff_t b = 0; x + 8 <= width; ++b, x += 8) {
        const unsigned bits = row[b];
        for (int i = 0; i < 8; ++i) target[x + i] = (bits >> (7 - i)) & 1u ? one : zero;
    }
    for (; x < width; ++x) target[x] = (row[x >> 3] >> (7 - (x & 7))) & 1u ? one : zero;
}

// The values are left unset and the rows lie packed in C order, which InkArray and PictureArray
// count on when they step to a row by y * width.
py::array NewArray(bool boolean, ptrdiff_t height, ptrdiff_t width, bool colour) {
    std::vector<py::ssize_t> shape{height, width};
    if (colour) shape.push_back(3);
    return boolean ? py::array(py::dtype::of<bool>(), shape) : py::array(py::dtype::of<uint8_t>(), shape);
}

// Colour decides before the meaning does. A uint8 plane becomes 1 bit when it stands for ink and 8
// bits otherwise; a bool plane is 1 bit either way.
uint16_t DepthOf(const ArrayView& view, PlaneMeaning meaning) {
    if (view.bColour) return 24;
    return meaning == PlaneMeaning::Ink || view.bBool ? 1 : 8;
}

}  // namespace

// asarray hands back an existing array as it is and converts the rest, so a list of Python ints
// arrives as a wider integer type and is refused. The view holds a raw pointer and strides in
// bytes, so keep must outlive it.
ArrayView CheckArray(const py::handle& object, const char* what, py::object& keep) {
    keep = py::module_::import("numpy").attr("asarray")(object);
    const py::array array = py::reinterpret_borrow<py::array>(keep);
    const py::dtype dtype = array.dtype();
    const char kind = dtype.kind();
    const bool bBool = kind == 'b', bByte = kind == 'u' && dtype.itemsize() == 1;
    if (!bBool && !bByte) Refuse(PyExc_TypeError, what, array);
    ArrayView view;
    if (array.ndim() == 3 && array.shape(2) == 3) {
        if (bBool) Refuse(PyExc_TypeError, what, array);
        view.bColour = true;
        view.channelStride = array.strides(2);
    } else if (array.ndim() != 2) {
        Refuse(PyExc_ValueError, what, array);
    }
    view.bBool = bBool;
    view.data = static_cast<const uint8_t*>(array.data());
    view.height = array.shape(0);
    view.width = array.shape(1);
    view.rowStride = array.strides(0);
    view.columnStride = array.strides(1);
    return view;
}

// Weighs the picture at the depth PictureOf will give it. PictureOf narrows both sides to int32_t,
// so larger ones have to be stopped here: they get the size -1 and end in the same MemoryError.
void CheckPictureFits(const ArrayView& view, PlaneMeaning meaning) {
    const uint16_t depth = DepthOf(view, meaning);
    const int64_t stride = core::bmp::Stride(view.width, depth);
    const int64_t bytes = view.width > INT32_MAX || view.height > INT32_MAX
                              ? -1
                              : core::bmp::PixelBlockSize(stride, view.height);
    if (bytes < 0) {
        core::NoteMemoryRefused(UINT64_MAX);
    } else if (core::FitsInMemory(static_cast<uint64_t>(bytes) + core::bmp::kInfoHeaderSize + 1024)) {
        return;
    }
    PyErr_SetString(PyExc_MemoryError, core::LoadResString(res::IDS_NOT_ENOUGH_MEMORY_FOR_COMMAND));
    throw py::error_already_set();
}

core::DibImage PictureOf(const ArrayView& view, PlaneMeaning meaning) {
    const uint16_t depth = DepthOf(view, meaning);
    core::DibImage image;
    if (!image.Create(static_cast<int32_t>(view.width), static_cast<int32_t>(view.height), depth)) return image;
    if (depth == 1) {
        image.SetColorTableEntry(0, 0, 0, 0);  // ink
        image.SetColorTableEntry(1, 255, 255, 255);
    } else if (depth == 8) {
        for (int i = 0; i < 256; ++i) image.SetColorTableEntry(i, uint8_t(i), uint8_t(i), uint8_t(i));
    }
    const ArrayView v = view;
    core::ParallelFor(0, v.height, kRowsPerThread, [&](int64_t begin, int64_t end) {
        for (int64_t y = begin; y < end; ++y) {
            // Strides are signed byte steps, so a flipped or sliced array is read in place: for
            // a[::-1] data points at the last stored row and rowStride is negative. RowBits counts
            // rows from 1, hence y + 1 below.
            const uint8_t* source = v.data + y * v.rowStride;
            uint8_t* row = image.RowBits(static_cast<int32_t>(y + 1));
            if (depth == 24) {
                for (ptrdiff_t x = 0; x < v.width; ++x) {
                    const uint8_t* pixel = source + x * v.columnStride;
                    row[3 * x] = pixel[2 * v.channelStride];
                    row[3 * x + 1] = pixel[v.channelStride];
                    row[3 * x + 2] = pixel[0];
                }
            } else if (depth == 8) {
                for (ptrdiff_t x = 0; x < v.width; ++x) row[x] = source[x * v.columnStride];
            } else {
                // Eight pixels a byte, the first in the top bit; index 0 (black) is ink.
                const ptrdiff_t bytes = core::bmp::Stride(v.width, 1);
                ptrdiff_t b = 0;
                if (v.columnStride == 1) {
                    // Whole groups of eight adjacent pixels at once: each byte made 0 or 1, then
                    // the eight gathered into the top byte of the product, the first on top.
                    for (; b < v.width / 8; ++b) {
                        uint64_t group;
                        std::memcpy(&group, source + 8 * b, 8);
                        // Adding 0x7F to the low seven bits sets the top bit unless they are all
                        // 0, and or-ing the byte back in covers 0x80: 0x01 gives 0x80, 0x80 gives
                        // 0xFF and 0x00 gives 0x7F, hence 1, 1 and 0. The largest sum is 0xFE, so
                        // nothing spills into the next byte.
                        group = (((group & kLow7) + kLow7) | group) >> 7 & kOnes;
                        // With the first pixel in the lowest byte, as a little-endian load puts
                        // it, ink in pixels 0 and 7 gathers to 0x81 and the inversion stores 0x7E,
                        // ink being the clear bits.
                        row[b] = static_cast<uint8_t>(~((group * kGather) >> 56));
                    }
                }
                // Takes up where the fast loop stopped, or does the whole row when pixels are not
                // adjacent, and runs to the end of the stride. Bits past the width stay set, which
                // is white: at width 10, byte 1 keeps its low six bits.
                for (; b < bytes; ++b) {
                    uint8_t packed = 0xFF;
                    for (int bit = 0; bit < 8; ++bit) {
                        const ptrdiff_t x = b * 8 + bit;
                        if (x < v.width && source[x * v.columnStride] != 0) packed &= uint8_t(~(0x80 >> bit));
                    }
                    row[b] = packed;
                }
            }
        }
    });
    return image;
}

bool HasGreyPalette(const core::DibImage& image) {
    if (image.GetBitCount() > 8) return false;
    const Palette palette = PaletteOf(image);
    const unsigned used = 1u << image.GetBitCount();
    // Checks just the entries a pixel can index, 2 for 1 bit and 16 for 4 bits. Entries missing
    // from a short table are black and pass as grey.
    for (unsigned i = 0; i < used; ++i)
        if (palette.red[i] != palette.green[i] || palette.green[i] != palette.blue[i]) return false;
    return true;
}

py::array InkArray(const core::DibImage& image, const std::optional<int>& threads) {
    const ptrdiff_t height = image.GetHeight(), width = image.GetWidth();
    py::array out = NewArray(true, height, width, false);
    bool* bits = static_cast<bool*>(out.mutable_data());
    const unsigned depth = image.GetBitCount();
    std::array<bool, 256> inkOf{};
    if (depth <= 8) {
        const Palette palette = PaletteOf(image);
        for (int i = 0; i < 256; ++i) inkOf[i] = core::IsInkColour(palette.red[i], palette.green[i], palette.blue[i]);
    }
    // The array and its data pointer are obtained while the GIL is held; from here on the threads
    // touch only raw memory and the picture.
    py::gil_scoped_release unlocked;
    ThreadsScope scope(threads);
    core::ParallelFor(0, height, kRowsPerThread, [&](int64_t begin, int64_t end) {
        for (int64_t y = begin; y < end; ++y) {
            const uint8_t* row = image.RowBits(static_cast<int32_t>(y + 1));
            bool* target = bits + y * width;
            if (depth == 24) {
                for (ptrdiff_t x = 0; x < width; ++x)
                    target[x] = core::IsInkColour(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            } else if (depth == 1) {
                ExpandBits(row, width, inkOf[0], inkOf[1], target);
            } else {
                for (ptrdiff_t x = 0; x < width; ++x)
                    target[x] = inkOf[core::DibImage::IndexAt(row, depth, static_cast<int32_t>(x))];
            }
        }
    });
    return out;
}

py::array PictureArray(const core::DibImage& image, const std::optional<int>& threads, bool grey) {
    const ptrdiff_t height = image.GetHeight(), width = image.GetWidth();
    const unsigned depth = image.GetBitCount();
    // grey asks for one channel without looking at the palette, and that channel takes the red
    // value, which stands for the pixel when its three channels are equal. Without it, a black and
    // blue 1-bit picture comes out as H x W x 3.
    const bool colour = !grey && (depth == 24 || !HasGreyPalette(image));
    py::array out = NewArray(false, height, width, colour);
    uint8_t* bytes = static_cast<uint8_t*>(out.mutable_data());
    const Palette palette = depth <= 8 ? PaletteOf(image) : Palette{};
    py::gil_scoped_release unlocked;
    ThreadsScope scope(threads);
    core::ParallelFor(0, height, kRowsPerThread, [&](int64_t begin, int64_t end) {
        for (int64_t y = begin; y < end; ++y) {
            const uint8_t* row = image.RowBits(static_cast<int32_t>(y + 1));
            uint8_t* target = bytes + y * width * (colour ? 3 : 1);
            if (depth == 1 && !colour) {
                ExpandBits(row, width, palette.red[0], palette.red[1], target);
                continue;
            }
            for (ptrdiff_t x = 0; x < width; ++x) {
                uint8_t red, green, blue;
                if (depth == 24) {
                    blue = row[3 * x], green = row[3 * x + 1], red = row[3 * x + 2];
                } else {
                    const unsigned index = core::DibImage::IndexAt(row, depth, static_cast<int32_t>(x));
                    red = palette.red[index], green = palette.green[index], blue = palette.blue[index];
                }
                if (colour) {
                    target[3 * x] = red;
                    target[3 * x + 1] = green;
                    target[3 * x + 2] = blue;
                } else {
                    target[x] = red;
                }
            }
        }
    });
    return out;
}

// A bool result is a single plane even for a colour view, and its values are unset until the
// caller fills them.
py::array EmptyLike(const ArrayView& view, bool boolean) {
    return NewArray(boolean, view.height, view.width, view.bColour && !boolean);
}

}  // namespace rastovec::python
