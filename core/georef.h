// Georeferencing of a picture: the affine transform from pixel to map coordinates, its
// coordinate reference system as text, the transform fitted to control points, and world files
// (the six numbers of a transform, read in the usual layouts and written in the standard one).
// Plain arithmetic and text only; reading GeoTIFF tags and checking a CRS belong to the layers
// that hold GDAL.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rastovec::core {

// A pixel position as the document stores it: x the column, growing to the right, y the row,
// growing downward, the centre of pixel (i, j) at (i, j). A map position: X east, Y north (or
// whatever the CRS names its axes).
//
//     X = a·x + b·y + c          world file lines, in order:  a  d  b  e  c  f
//     Y = d·x + e·y + f          (c, f) is the map position of the top-left pixel's centre
struct GeoTransform {
    double a = 1.0, b = 0.0, c = 0.0;
    double d = 0.0, e = 1.0, f = 0.0;

    bool operator==(const GeoTransform&) const = default;
};

struct MapPoint {
    double x = 0.0;
    double y = 0.0;
};

MapPoint Apply(const GeoTransform& t, double x, double y);

// The determinant a·e − b·d; a transform is usable only when it is finite and not 0 and every
// coefficient is finite (a zero scale, or two axes on one line, cannot be inverted).
double Determinant(const GeoTransform& t);
bool IsInvertible(const GeoTransform& t);
// The pixel position of a map position; nothing for a transform that is not invertible.
std::optional<MapPoint> ApplyInverse(const GeoTransform& t, double X, double Y);
// The mean map length of one pixel, sqrt(|a·e − b·d|): what a length in pixels is multiplied
// by for a length in map units along no preferred direction.
double MeanScale(const GeoTransform& t);

// Scale, offset and rotation, as the Georeference dialog shows them: the pixel axes scaled by
// sx and sy, turned by rotation degrees counter-clockwise, moved by (ox, oy):
//   a = sx·cos r   b = −sy·sin r   c = ox
//   d = sx·sin r   e =  sy·cos r   f = oy
// A rotation of 0 gives b = d = 0 exactly.
struct ScaleOffset {
    double sx = 1.0, sy = 1.0, ox = 0.0, oy = 0.0, rotation = 0.0;
};
GeoTransform FromScaleOffset(const ScaleOffset& s);
// The scale, offset and rotation of t (exact for a transform FromScaleOffset can make; a
// sheared transform is shown by the nearest such reading: sx and r from its x axis).
ScaleOffset ToScaleOffset(const GeoTransform& t);

// The bounding box in map coordinates of the picture's frame, pixel positions (0, 0) to
// (width, height) transformed (for a picture of no size, the box of the point (c, f)).
struct MapBox {
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
};
MapBox PictureBox(const GeoTransform& t, double width, double height);

// A document's georeferencing: the transform and the CRS as the user gave it or the picture
// held it ("EPSG:32633", or WKT; empty when none is known).
struct Georeferencing {
    GeoTransform transform;
    std::string crs;
};

// ---- Control points ------------------------------------------------------------------------

struct ControlPoint {
    double x = 0.0, y = 0.0;  // pixel
    double X = 0.0, Y = 0.0;  // map
};

enum class FitStatus {
    Fitted,
    TooFewPoints,  // fewer than three points
    Collinear,     // the pixel positions lie on one line (or coincide): no unique plane
    NotFinite,     // a coordinate is not a finite number
};

struct ControlPointFit {
    FitStatus status = FitStatus::TooFewPoints;
    GeoTransform transform;
    std::vector<double> residuals;  // per point: distance in map units from the fitted position
    double rms = 0.0;               // sqrt of the mean squared residual
};

// The least-squares affine transform through the control points: X and Y each fitted as a
// plane over (x, y), on coordinates taken relative to the points' means so that large map
// offsets do not cost precision. Exact when three points are given. The pixel positions count
// as collinear when the spread across their main direction is below 1e-9 of the spread along it.
ControlPointFit FitControlPoints(std::span<const ControlPoint> points);

// ---- World files ---------------------------------------------------------------------------

enum class WorldFileStatus {
    Read,
    NotANumber,  // a field is not a decimal number
    WrongCount,  // not six numbers
    Singular,    // six numbers whose transform cannot be inverted
};

struct WorldFileRead {
    WorldFileStatus status = WorldFileStatus::WrongCount;
    GeoTransform transform;
};

// Reads the six numbers a, d, b, e, c, f. Accepted layouts: one number a line (the standard),
// or the numbers on fewer lines, parted by blanks, tabs, commas or semicolons; CR LF or LF line
// ends, blank lines, a leading UTF-8 byte-order mark, surrounding blanks. A decimal comma is
// read in the one-number-a-line layout ("0,5"), and a Fortran exponent ("1.5D+02") anywhere.
WorldFileRead ParseWorldFile(std::string_view text);

// The standard layout: six lines a, d, b, e, c, f, each the shortest decimal text in fixed
// notation (no exponent) that reads back as the same double, each ended by "\n".
std::string FormatWorldFile(const GeoTransform& t);

// The world file names looked for beside a picture, in the order tried: the short form of the
// picture's extension (first and last letter and "w": .tfw, .pgw, .bpw), the long form (the
// extension and "w": .tifw, .pngw, .bmpw), then .wld; each in lower case, then in upper case.
// A name without an extension gets only the .wld names.
std::vector<std::string> WorldFileCandidates(const std::string& picturePath);

// The name Save World File As proposes: the short form in the case of the picture's
// extension ("map.TIF" → "map.TFW"), ".wld" for a name without one.
std::string ProposedWorldFileName(const std::string& picturePath);

// ---- Scale/offset text ---------------------------------------------------------------------

// "SX,SY,OX,OY[,ROT]" as the batch tool takes it: four or five decimal numbers parted by commas.
std::optional<ScaleOffset> ParseScaleOffsetText(std::string_view text);

}  // namespace rastovec::core
