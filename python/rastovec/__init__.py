"""Rastovec's raster-to-vector conversion from Python: numpy arrays in, polylines out.

Every function works with the GIL released, on ``threads=`` worker threads (default: every
core), and takes ``progress=callable(fraction, stage)``; a False return from it, or a
KeyboardInterrupt, cancels the call with :class:`Cancelled`. Failures raise :class:`Error`
with the message text the desktop program shows; a picture beyond the memory there is raises
MemoryError. Coordinates are pixels: x the column, y the row, as numpy indexes the array
(the pixel [y, x]).

``rastovec.batch.convert_files`` converts many files on a Dask cluster.
"""

from ._rastovec import (  # noqa: F401
    Cancelled,
    Error,
    Lines,
    canny,
    convert,
    grey,
    read,
    thin,
    threshold,
    trace,
    write_bmp,
)

__all__ = [
    "Cancelled",
    "Error",
    "Lines",
    "canny",
    "convert",
    "grey",
    "read",
    "thin",
    "threshold",
    "trace",
    "write_bmp",
]
