// Plain reference versions of the four clean-up steps of the thinning chains (despeckle, fill
// holes, snap edges, prune), written straight from the rules of the clean-up commands and kept
// apart in their own namespace. The chains call them only through ops/thin_chain_steps.cpp, the
// one place that chooses the clean-up engines; the commands' own engines replace them there.
//
// The picture-level calls read the picture's ink (enhance::IsInkColour) into a raster, run the
// raster rule and write the raster back two-tone (enhance::WriteTwoTone); they poll nothing and
// open no display, and return false (picture unchanged) when the raster cannot be had.
//
// Rasters are W x H bytes, row 0 at the top, 1 for ink and 0 for background, changed in place.
// Neighbours are the 8 cells around a cell unless a rule says 4 (north, south, east, west);
// cells outside the raster are background.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"

#include <cstdint>

namespace rastovec::enhance::reference {

bool Despeckle(core::DibImage& image, int64_t maxSpeck, int64_t maxHole, core::ProgressSink& progress);
bool FillHoles(core::DibImage& image, int64_t maxArea, core::ProgressSink& progress);
bool SnapEdges(core::DibImage& image, core::ProgressSink& progress);
bool Prune(core::DibImage& image, int64_t length, core::ProgressSink& progress);

// Removes every ink component (8-connected) of at most maxSpeck cells, then fills every hole
// (a 4-connected background component not touching the raster's border) of at most maxHole
// cells. A component larger than maxSpeck stays whatever its shape. 0 changes nothing.
void DespeckleInk(uint8_t* ink, int32_t width, int32_t height, int64_t maxSpeck, int64_t maxHole);

// Fills every background region (4-connected) that does not touch the raster's border and has
// at most maxArea cells. 0 changes nothing.
void FillHolesInk(uint8_t* ink, int32_t width, int32_t height, int64_t maxArea);

// One pass, every decision taken on the raster as it was: a background cell with at least 6 of
// its 8 neighbours ink becomes ink; an ink cell with at most 2 ink neighbours becomes
// background unless it is part of a one-pixel line, that is unless one of its ink neighbours
// has at most 2 ink neighbours itself or is a junction (its ink neighbours form three runs or
// more around it): the end and line cells of a thinned picture stay, and so do the cells beside
// its junctions; the tip of a spike on a thick stroke's edge goes.
void SnapEdgesInk(uint8_t* ink, int32_t width, int32_t height);

// On a thinned raster: removes every end branch shorter than minLength cells, over and over
// until none is left. An end cell is an ink cell whose ink neighbours form one run around it,
// a junction cell one whose ink neighbours form three runs or more. A branch is the path from
// an end cell, cell by cell to the next ink neighbour not yet on the path (north, south, east
// and west before the diagonals), up to and without the first junction cell; a path that ends
// without meeting a junction is a line and stays whatever its length. Each round finds the
// short branches of the raster as it stands and removes them shortest first, each only while
// its junction is still one: of two short branches at a junction the shorter goes, and the
// other is a line's part again. 0 or 1 changes nothing.
void PruneInk(uint8_t* ink, int32_t width, int32_t height, int32_t minLength);

}  // namespace rastovec::enhance::reference
