// rastovec.Lines: the polylines a tracing made, with the picture's size they were traced on
// and whether their stroke widths were measured; what the Python module's tracing returns and
// its editing and writing methods work on.
#pragma once

#include "vector/vector_data.h"
#include "vectorio/vector_format.h"

#include <pybind11/pybind11.h>

#include <memory>

namespace rastovec::python {

namespace py = pybind11;

struct Lines {
    std::unique_ptr<vector::CVectorData> data = std::make_unique<vector::CVectorData>();
    vectorio::VectorFileContext context;  // its bLineWidths: the widths were measured; bLayers: layers made
};

// Adds the class to the module.
void BindLines(py::module_& module);

}  // namespace rastovec::python
