// The numpy side of the Python module: checking the arrays a caller hands in, building the
// picture the operations work on from one (one copy, whatever its strides), and the arrays
// made from a picture. Two readings of a 2-D array: as ink (non-zero is ink, drawn black on
// white, for the functions that thin or trace) or as a picture (grey levels; bool is ink).
#pragma once

#include "core/dib_image.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace rastovec::python {

namespace py = pybind11;

// How a 2-D array is taken.
enum class PlaneMeaning { Ink, Picture };

// What a checked array holds, its bytes read in place through its strides.
struct ArrayView {
    const uint8_t* data = nullptr;
    ptrdiff_t height = 0, width = 0;
    ptrdiff_t rowStride = 0, columnStride = 0, channelStride = 0;  // bytes
    bool bColour = false;  // H x W x 3
    bool bBool = false;    // a bool plane
    bool Empty() const { return height == 0 || width == 0; }
};

// The array behind `object` (anything numpy.asarray takes), checked: a 2-D bool or uint8 array
// or an H x W x 3 uint8 array. TypeError for another dtype, ValueError for another shape, each
// naming what was given and the function (`what`) it was given to. `keep` holds the array the
// view reads, for as long as the view is used.
ArrayView CheckArray(const py::handle& object, const char* what, py::object& keep);

// The picture of a non-empty array, filled without the GIL: ink as a 1-bit black-on-white
// picture, a grey plane as an 8-bit picture with the grey ramp, colour as 24 bits. Throws
// MemoryError (the desktop's message) when the picture is beyond what the machine can give now
// or larger than a picture may be.
void CheckPictureFits(const ArrayView& view, PlaneMeaning meaning);
core::DibImage PictureOf(const ArrayView& view, PlaneMeaning meaning);

// Whether every colour of a palette picture is a grey (red = green = blue).
bool HasGreyPalette(const core::DibImage& image);

// The arrays a picture gives: its ink as bool (the house ink test on every pixel), or the
// picture itself (H x W uint8 of grey levels for a palette picture whose colours are all grey,
// else H x W x 3 RGB; `grey` takes the red channel of every pixel as a plane). Each is
// allocated with the GIL held and filled without it, on the call's worker threads.
py::array InkArray(const core::DibImage& image, const std::optional<int>& threads);
py::array PictureArray(const core::DibImage& image, const std::optional<int>& threads, bool grey = false);
// An empty array of the given shape's height and width (bool, or uint8 with the channels).
py::array EmptyLike(const ArrayView& view, bool boolean);

}  // namespace rastovec::python
