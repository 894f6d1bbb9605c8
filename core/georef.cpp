// Georeferencing arithmetic, the control-point fit and world file text.
#include "core/georef.h"

#include "core/file_names.h"
#include "core/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace rastovec::core {

MapPoint Apply(const GeoTransform& t, double x, double y) { return {t.a * x + t.b * y + t.c, t.d * x + t.e * y + t.f}; }

double Determinant(const GeoTransform& t) { return t.a * t.e - t.b * t.d; }

// The offsets c and f play no part in the determinant, so the six entries are tested for
// finiteness one by one.
bool IsInvertible(const GeoTransform& t) {
    for (const double v : {t.a, t.b, t.c, t.d, t.e, t.f})
        if (!std::isfinite(v)) return false;
    const double det = Determinant(t);
    // Finite entries are not enough: with b = d = 0, a = e = 1e200 overflows the product to
    // infinity and 1e-200 underflows it to 0. ApplyInverse divides by this value.
    return std::isfinite(det) && det != 0.0;
}

std::optional<MapPoint> ApplyInverse(const GeoTransform& t, double X, double Y) {
    if (!IsInvertible(t)) return std::nullopt;
    const double det = Determinant(t);
    const double dx = X - t.c, dy = Y - t.f;
    // The offset is taken off first, then the 2 by 2 part is inverted by its determinant. With a =
    // 2, e = -2, c = 100, f = 200 and b = d = 0, the map point (110, 190) gives dx = 10, dy = -10,
    // det = -4 and the pixel (5, 5).
    return MapPoint{(t.e * dx - t.b * dy) / det, (t.a * dy - t.d * dx) / det};
}

// The side of the square whose area equals that of one transformed pixel: a = 2, e = -8 gives 4.
// The absolute value is needed because a flipped y axis makes the determinant negative.
double MeanScale(const GeoTransform& t) { return std::sqrt(std::fabs(Determinant(t))); }

GeoTransform FromScaleOffset(const ScaleOffset& s) {
    GeoTransform t;
    t.c = s.ox;
    t.f = s.oy;
    // Without rotation the scales are copied untouched by sine and cosine, so they come back from
    // ToScaleOffset bit for bit.
    if (s.rotation == 0.0) {
        t.a = s.sx;
        t.e = s.sy;
        return t;
    }
    const double r = s.rotation * (3.14159265358979323846 / 180.0);
    const double cs = std::cos(r), sn = std::sin(r);
    t.a = s.sx * cs;
    t.b = -s.sy * sn;
    t.d = s.sx * sn;
    t.e = s.sy * cs;
    return t;
}

ScaleOffset ToScaleOffset(const GeoTransform& t) {
    ScaleOffset s;
    s.ox = t.c;
    s.oy = t.f;
    if (t.b == 0.0 && t.d == 0.0) {
        s.sx = t.a;
        s.sy = t.e;
        return s;
    }
    // A negative x scale reads as a positive one turned by half a turn; keep sx's sign as the
    // transform has it when a is negative and d is 0 (handled above), else sx ≥ 0.
    const double r = std::atan2(t.d, t.a);
    s.sx = std::hypot(t.a, t.d);
    // The second column (b, e) is projected on the y axis turned by r, which keeps the sign of sy.
    // For sx = 2, sy = -3 and 90 degrees, b = 3, d = 2 and a, e are about 0, so this gives -3
    // again. A skew between the columns has no place in the result and is dropped.
    s.sy = t.e * std::cos(r) - t.b * std::sin(r);
    s.rotation = r * (180.0 / 3.14159265358979323846);
    return s;
}

MapBox PictureBox(const GeoTransform& t, double width, double height) {
    // With rotation or a negative scale any corner can hold an extreme, so all four are
    // transformed before the minimum and maximum are taken.
    const MapPoint corners[4] = {Apply(t, 0.0, 0.0), Apply(t, width, 0.0), Apply(t, 0.0, height),
                                 Apply(t, width, height)};
    MapBox box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const MapPoint& p : corners) {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

// ---- Control points ------------------------------------------------------------------------

ControlPointFit FitControlPoints(std::span<const ControlPoint> points) {
    ControlPointFit fit;
    const size_t n = points.size();
    // An affine transform has six unknowns and each point supplies two equations, so fewer than
    // three points cannot determine it.
    if (n < 3) return fit;
    for (const ControlPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.X) || !std::isfinite(p.Y)) {
            fit.status = FitStatus::NotFinite;
            return fit;
        }
    }
    // Least squares about the means: centring both sides removes c and f from the equations and
    // leaves two 2 by 2 systems with the same matrix, one for a and b, one for d and e. It also
    // keeps large map coordinates out of the products.
    double mx = 0, my = 0, mX = 0, mY = 0;
    for (const ControlPoint& p : points) {
        mx += p.x;
        my += p.y;
        mX += p.X;
        mY += p.Y;
    }
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    mX /= static_cast<double>(n);
    mY /= static_cast<double>(n);
    double sxx = 0, sxy = 0, syy = 0, sxX = 0, syX = 0, sxY = 0, syY = 0;
    for (const ControlPoint& p : points) {
        const double x = p.x - mx, y = p.y - my, X = p.X - mX, Y = p.Y - mY;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        sxX += x * X;
        syX += y * X;
        sxY += x * Y;
        syY += y * Y;
    }
    // The eigenvalues of the pixel positions' scatter matrix: the squared spreads along the
    // main direction and across it.
    const double half = (sxx + syy) / 2.0;
    const double root = std::hypot((sxx - syy) / 2.0, sxy);
    const double along = half + root, across = half - root;
    const double det = sxx * syy - sxy * sxy;
    // The spreads are squared, so 1e-18 means a width across the main direction of one billionth
    // of the length along it. Coinciding points make along 0 and are refused here too, before
    // anything is divided by det.
    if (!(along > 0.0) || across <= 1e-18 * along || det <= 0.0) {
        fit.status = FitStatus::Collinear;
        return fit;
    }
    GeoTransform& t = fit.transform;
    // Cramer's rule. Pixels (0,0), (3,0), (0,3) mapped to X = 0, 6, 0 give sxx = syy = 6, sxy =
    // -3, det = 27, sxX = 12, syX = -6, so a = (72 - 18) / 27 = 2 and b = 0.
    t.a = (syy * sxX - sxy * syX) / det;
    t.b = (sxx * syX - sxy * sxX) / det;
    t.d = (syy * sxY - sxy * syY) / det;
    t.e = (sxx * syY - sxy * sxY) / det;
    // The offsets follow last, from the rule that the fitted transform carries the mean pixel
    // position to the mean map position.
    t.c = mX - t.a * mx - t.b * my;
    t.f = mY - t.d * mx - t.e * my;
    double squares = 0.0;
    for (const ControlPoint& p : points) {
        // Relative to the means, as fitted: a large offset does not swamp a small residual.
        const double X = t.a * (p.x - mx) + t.b * (p.y - my) - (p.X - mX);
        const double Y = t.d * (p.x - mx) + t.e * (p.y - my) - (p.Y - mY);
        const double r = std::hypot(X, Y);
        // Residuals are distances in map units, in the order of the points given. Exactly three
        // points are met by the fit, so theirs show only rounding.
        fit.residuals.push_back(r);
        squares += r * r;
    }
    fit.rms = std::sqrt(squares / static_cast<double>(n));
    fit.status = FitStatus::Fitted;
    return fit;
}

// ---- World files ---------------------------------------------------------------------------

namespace {

// The newline is left out because ParseWorldFile has already split at it; the carriage return is
// included so that lines ending in CR LF trim properly.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// One field as a double: a decimal number, its exponent letter e, E, d or D; a decimal comma
// only where decimalComma allows it.
bool ReadField(std::string_view field, bool decimalComma, double* value) {
    // Works on a copy, as the caller's text is only viewed. "1,5D+03" becomes "1.5e+03" when a
    // decimal comma is allowed.
    std::string text(field);
    for (char& c : text) {
        if (c == 'd' || c == 'D') c = 'e';
        else if (c == ',' && decimalComma) c = '.';
    }
    return ReadDecimalDouble(text, value);
}

}  // namespace

WorldFileRead ParseWorldFile(std::string_view text) {
    WorldFileRead read;
    // A UTF-8 byte order mark would otherwise stick to the first number.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    for (size_t from = 0; from <= text.size();) {
        const size_t end = std::min(text.find('\n', from), text.size());
        const std::string_view line = Trimmed(text.substr(from, end - from));
        if (!line.empty()) lines.push_back(line);
        from = end + 1;
    }
    // The standard layout: each line one field (no blank inside), so a comma is a decimal comma.
    const bool oneALine = lines.size() == 6 && std::none_of(lines.begin(), lines.end(), [](std::string_view l) {
                              return std::any_of(l.begin(), l.end(), [](char c) { return IsBlank(c) || c == ';'; });
                          });
    std::vector<std::string_view> fields;
    if (oneALine) {
        fields = lines;
    } else {
        for (const std::string_view line : lines) {
            size_t from = 0;
            while (from < line.size()) {
                const size_t end = std::min(line.find_first_of(" \t,;", from), line.size());
                // Neighbouring separators, as in "1, 2", enclose an empty piece, which is skipped
                // and not counted as a field.
                if (end > from) fields.push_back(line.substr(from, end - from));
                from = end + 1;
            }
        }
    }
    std::array<double, 6> v{};
    for (size_t i = 0; i < fields.size(); ++i) {
        double value = 0.0;
        if (!ReadField(fields[i], oneALine, &value)) {
            read.status = WorldFileStatus::NotANumber;
            return read;
        }
        // Fields past the sixth are still read but not stored, so a bad word anywhere reports
        // NotANumber ahead of WrongCount.
        if (i < 6) v[i] = value;
    }
    if (fields.size() != 6) {
        read.status = WorldFileStatus::WrongCount;
        return read;
    }
    // The file's order is a, d, b, e, c, f, the one FormatWorldFile writes, hence the crossed
    // indices. The transform is filled in even when the status becomes Singular.
    read.transform = {v[0], v[2], v[4], v[1], v[3], v[5]};
    read.status = IsInvertible(read.transform) ? WorldFileStatus::Read : WorldFileStatus::Singular;
    return read;
}

std::string FormatWorldFile(const GeoTransform& t) {
    std::string out;
    for (const double value : {t.a, t.d, t.b, t.e, t.c, t.f}) {
        // Fixed notation, as world files are read by the simplest of readers: the shortest
        // such text that reads back as the same double ("500000", "0.0000001").
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        out.append(buffer, result.ptr);
        out += "\n";
    }
    return out;
}

namespace {

// The picture path without its extension, and the extension without its dot (empty when the
// file name has none).
std::pair<std::string, std::string> SplitExtension(const std::string& path) {
    const std::optional<std::string> extension = ExtensionOf(path, ExtensionScope::FileName);
    // A name ending in "." has an extension of the dot alone; it counts as none, and the path is
    // kept whole.
    if (!extension || extension->size() < 2) return {path, ""};
    return {path.substr(0, path.size() - extension->size()), extension->substr(1)};
}

}  // namespace

std::vector<std::string> WorldFileCandidates(const std::string& picturePath) {
    const auto [stem, extension] = SplitExtension(picturePath);
    std::vector<std::string> forms;
    if (!extension.empty()) {
        // First and last letter plus "w": "map.tif" is tried as tfw, then tifw, then wld, each in
        // lower case before upper case.
        forms.push_back(std::string{extension.front(), extension.back()} + "w");
        if (extension.size() > 1) forms.push_back(extension + "w");
    }
    forms.push_back("wld");
    std::vector<std::string> names;
    for (const std::string& form : forms) {
        for (const std::string& cased : {LowerAscii(form), UpperAscii(form)}) {
            const std::string name = stem + "." + cased;
            // A two-letter extension such as "jp" builds "jpw" by both rules, so repeats are
            // dropped while the order of preference stays.
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    }
    return names;
}

std::string ProposedWorldFileName(const std::string& picturePath) {
    const auto [stem, extension] = SplitExtension(picturePath);
    if (extension.empty()) return stem + ".wld";
    // The second test demands at least one letter, so an extension of digits alone gets lower
    // case. "TIF" proposes "TFW", "Tif" proposes "tfw"; either is among the names
    // WorldFileCandidates lists.
    const bool upper = UpperAscii(extension) == extension && LowerAscii(extension) != extension;
    const std::string form = std::string{extension.front(), extension.back()} + "w";
    return stem + "." + (upper ? UpperAscii(form) : LowerAscii(form));
}

std::optional<ScaleOffset> ParseScaleOffsetText(std::string_view text) {
    std::vector<double> values;
    size_t from = 0;
    while (true) {
        // The comma only separates here, so decimals need a point. The last piece ends at the end
        // of the text, which also stops the loop.
        const size_t end = std::min(text.find(',', from), text.size());
        double value = 0.0;
        if (!ReadDecimalDouble(Trimmed(text.substr(from, end - from)), &value) || !std::isfinite(value))
            return std::nullopt;
        values.push_back(value);
        if (end == text.size()) break;
        from = end + 1;
    }
    // The count is checked only after every piece has been read; a missing fifth value becomes
    // 0.0.
    if (values.size() != 4 && values.size() != 5) return std::nullopt;
    return ScaleOffset{values[0], values[1], values[2], values[3], values.size() == 5 ? values[4] : 0.0};
}

}  // namespace rastovec::core
