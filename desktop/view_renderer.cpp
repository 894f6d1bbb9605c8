// ViewRenderer: a drawing is made in a frame image: white inside the scroll range and the
// light-grey cross-hatch outside it, the visible part of the picture scaled nearest-neighbour
// from the document's tiles, and the polylines whose boxes meet the drawn rectangle. Other
// devices (the printer) get such frames, a band of rows at a time, drawn one image pixel to a
// device pixel.
#include "desktop/view_renderer.h"

#include "core/parallel.h"
#include "ops/elevation_ops.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace rastovec::desktop {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

QColor FromPacked(uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// A device coordinate of a polyline point: the logical point half + trunc(v * k), scaled and
// rounded to the nearest device pixel.
inline int LineDevice(double v, const ViewScale& scale, int origin) {
    const double device = (scale.half + std::trunc(v * scale.k)) * scale.line + 0.5;
    // Limited to a few million pixels off the window (far enough to keep every direction a
    // visible segment has, near enough that stepping along a segment stays short).
    const double bounded = std::clamp(device, -4194304.0, 4194304.0);
    const auto whole = static_cast<int>(bounded);
    return (whole > bounded ? whole - 1 : whole) - origin;  // floor
}

// A one-pixel line from a to b, both ends included, set into the frame's pixels inside clip.
void SetLinePixels(uchar* bits, qsizetype stride, const QRect& clip, QPoint a, QPoint b, QRgb colour) {
    int x = a.x(), y = a.y();
    const int64_t dx = std::abs(int64_t{b.x()} - x), dy = -std::abs(int64_t{b.y()} - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    // A segment wholly to one side of the clip sets nothing.
    if (std::max(x, b.x()) < clip.left() || std::min(x, b.x()) > clip.right() || std::max(y, b.y()) < clip.top() ||
        std::min(y, b.y()) > clip.bottom())
        return;
    const bool inside = clip.contains(a) && clip.contains(b);
    for (int64_t err = dx + dy;;) {
        if (inside || clip.contains(x, y)) reinterpret_cast<QRgb*>(bits + y * stride)[x] = colour;
        if (x == b.x() && y == b.y()) return;
        const int64_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
}

}  // namespace

ViewScale ComputeViewScale(const app::CRastoView& view) {
    ViewScale scale;
    // The model's mapping, which the mouse maps back with.
    scale.image = view.ImageScale();
    const int k = view.m_fZoom >= 10.0f ? 10 : static_cast<int>(view.m_fZoom);
    scale.k = k > 0 ? k : 1;
    scale.half = scale.k / 2;
    scale.line = scale.image / scale.k;
    return scale;
}

ViewRenderer::ViewRenderer(const app::CRastoView& view) : m_view(view), m_tiles(TileCache::Of(view.GetDocument())) {}

void ViewRenderer::DocumentChanged() {
    m_tiles->InvalidateAll();
    m_bLineCacheValid = false;
}

void ViewRenderer::PictureRowChanged(int32_t row) {
    const core::DibImage& image = m_view.GetDocument().m_dibImage;
    if (row >= 0 && row < image.GetHeight()) m_tiles->RowsChanged(image, row, row);
}

// ---- drawing ----------------------------------------------------------------------------

void ViewRenderer::RenderFrame(QImage& frame, const QRect& rect, QPoint origin) {
    const QRect dirty = rect & frame.rect();
    if (dirty.isEmpty()) return;
    const app::CRastoView& view = m_view;
    const ViewScale scale = ComputeViewScale(view);
    const core::DibImage& image = view.GetDocument().m_dibImage;
    const bool picture = image.GetWidth() > 0 && image.GetHeight() > 0;
    // The frame rectangle the picture covers, each of its pixels set by the picture.
    const QRect covered = picture ? PictureRect(dirty, origin, scale) : QRect();
    {
        // Inside the scroll range white (the picture covers it), outside the light-grey
        // cross-hatch on white.
        QPainter painter(&frame);
        painter.setClipRect(dirty);
        const QRegion bare = covered.isEmpty() ? QRegion(dirty) : QRegion(dirty) - QRegion(covered);
        for (const QRect& r : bare) painter.fillRect(r, Qt::white);
        const QRect range(-origin, QSize(view.m_scrollSizes.total.cx, view.m_scrollSizes.total.cy));
        const QBrush hatch(QColor(200, 200, 200), Qt::DiagCrossPattern);
        const QRegion outside = bare - QRegion(range);
        for (const QRect& r : outside) painter.fillRect(r, hatch);
    }
    if (!picture) return;  // no picture: nothing drawn
    BlitPicture(frame, covered, origin, scale);
    if (view.m_bShowVectors) {
        QPainter painter(&frame);
        painter.setClipRect(dirty);
        DrawLines(painter, scale, origin, dirty, &frame);
    }
}

QRect ViewRenderer::PictureRect(const QRect& dirty, QPoint origin, const ViewScale& scale) const {
    const core::DibImage& image = m_view.GetDocument().m_dibImage;
    const int sx = origin.x(), sy = origin.y();
    // Window columns and rows the picture covers: view coordinate v shows picture pixel
    // floor(v / s), for v from 0 to below size * s.
    const int x0 = std::max<int64_t>(dirty.left(), -static_cast<int64_t>(sx));
    const int x1 = static_cast<int>(std::min<int64_t>(dirty.right() + 1, DrawnExtent(image.GetWidth(), scale.image) - sx));
    const int y0 = std::max<int64_t>(dirty.top(), -static_cast<int64_t>(sy));
    const int y1 = static_cast<int>(std::min<int64_t>(dirty.bottom() + 1, DrawnExtent(image.GetHeight(), scale.image) - sy));
    if (x0 >= x1 || y0 >= y1) return QRect();
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

void ViewRenderer::BlitPicture(QImage& frame, const QRect& covered, QPoint origin, const ViewScale& scale) {
    if (covered.isEmpty()) return;
    const app::CRastoView& view = m_view;
    const int x0 = covered.left(), x1 = covered.right() + 1, y0 = covered.top(), y1 = covered.bottom() + 1;
    if (!view.m_bShowImage) {
        const size_t columns = static_cast<size_t>(x1 - x0);
        for (int y = y0; y < y1; ++y) std::fill_n(reinterpret_cast<uint32_t*>(frame.scanLine(y)) + x0, columns, kWhite);
        return;
    }
    const int64_t sx = origin.x(), sy = origin.y();
    m_tiles->Draw(view.GetDocument().m_dibImage, scale.image, x0 + sx, y0 + sy, x1 + sx, y1 + sy,
                  reinterpret_cast<uint32_t*>(frame.scanLine(y0)) + x0, frame.bytesPerLine() / 4);
}

void ViewRenderer::EnsureLineCache() {
    const vector::PolylineArray& lines = m_view.GetDocument().m_polylines;
    bool same = m_bLineCacheValid && m_lineKeys.size() == lines.size();
    for (size_t i = 0; same && i < lines.size(); ++i) same = lines[i].get() == m_lineKeys[i];
    if (same) return;
    m_lineKeys.clear();
    m_lines.clear();
    m_lineXY.clear();
    m_dWidestLine = 0;
    for (const auto& polyline : lines) {
        m_lineKeys.push_back(polyline.get());
        CachedLine line;
        line.begin = static_cast<uint32_t>(m_lineXY.size() / 2);
        if (polyline) {
            line.id = polyline->m_nID;
            line.width = std::isfinite(polyline->m_dWidth) ? std::max(0.0, polyline->m_dWidth) : 0.0;
            m_dWidestLine = std::max(m_dWidestLine, line.width);
            line.labelX = polyline->m_dLabelX;
            line.labelY = polyline->m_dLabelY;
            line.hasZ = polyline->m_bHasZ;
            line.z = polyline->m_dZ;
            line.minX = line.minY = std::numeric_limits<double>::infinity();
            line.maxX = line.maxY = -std::numeric_limits<double>::infinity();
            for (const vector::Vertex& v : polyline->Vertices()) {
                // A vertex that is no finite number (a damaged file) has no place to be drawn.
                if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
                m_lineXY.push_back(v.x);
                m_lineXY.push_back(v.y);
                line.minX = std::min(line.minX, v.x), line.maxX = std::max(line.maxX, v.x);
                line.minY = std::min(line.minY, v.y), line.maxY = std::max(line.maxY, v.y);
            }
        }
        line.end = static_cast<uint32_t>(m_lineXY.size() / 2);
        m_lines.push_back(line);
    }
    m_bLineCacheValid = true;
}

void ViewRenderer::DrawDirectLines(const app::CRastoView::LineMarks& marks, const ViewScale& scale, QPoint origin,
                                 const QRect& clip, uchar* bits, qsizetype stride) const {
    const app::CRastoView& view = m_view;
    const double s = scale.image;
    const double xlo = (clip.left() + origin.x() - 2) / s - 1, xhi = (clip.right() + 1 + origin.x() + 2) / s + 1;
    const double ylo = (clip.top() + origin.y() - 2) / s - 1, yhi = (clip.bottom() + 1 + origin.y() + 2) / s + 1;
    const QRgb lineColour = FromPacked(view.m_crLineColour).rgb(), selectedColour = qRgb(255, 0, 0);
    std::vector<QPoint> points;
    for (const CachedLine& p : m_lines) {
        if (p.begin == p.end || p.maxX < xlo || p.minX > xhi || p.maxY < ylo || p.minY > yhi) continue;
        if (!marks.IsShown(p.id)) continue;
        const QRgb rgb = marks.IsSelected(p.id) ? selectedColour : lineColour;
        points.clear();
        for (uint32_t j = p.begin; j < p.end; ++j)
            points.emplace_back(LineDevice(m_lineXY[2 * j], scale, origin.x()), LineDevice(m_lineXY[2 * j + 1], scale, origin.y()));
        for (size_t i = 1; i < points.size(); ++i) SetLinePixels(bits, stride, clip, points[i - 1], points[i], rgb);
    }
}

void ViewRenderer::DrawLines(QPainter& painter, const ViewScale& scale, QPoint origin, const QRect& area,
                           QImage* frame) {
    const app::CRastoView& view = m_view;
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double lineWidth = scale.half == 0 ? 0.0 : scale.half * scale.line;  // 0: one device pixel
    const double nodeRadius = 3.0 * scale.line;
    const double nodeWidth = scale.line < 1.5 ? 0.0 : scale.line;
    // A polyline is drawn when its box, widened by whatever of it can stick out (half the pen,
    // a node marker, the sub-pixel offset), meets the area: the test is made in picture pixels.
    const double s = scale.image;
    EnsureLineCache();
    // Show Line Widths: a line with a measured width is drawn that wide at the zoom (never
    // thinner than the view's own pen).
    const bool widths = view.m_bShowLineWidths != 0 && m_dWidestLine > 0;
    const double widest = widths ? std::max(lineWidth, m_dWidestLine * s) : lineWidth;
    const double margin = std::max(widest / 2, nodeRadius + nodeWidth) + 2;
    const double xlo = (area.left() + origin.x() - margin) / s - 1, xhi = (area.right() + 1 + origin.x() + margin) / s + 1;
    const double ylo = (area.top() + origin.y() - margin) / s - 1, yhi = (area.bottom() + 1 + origin.y() + margin) / s + 1;
    const QFontMetrics metrics = painter.fontMetrics();
    // Labels reach right and down from their point, at most eleven characters of an ID; an
    // elevation goes on the line under the ID (on the ID's own line when IDs are not shown).
    const bool ids = view.m_bShowLineIds != 0, elevations = view.m_bShowElevation != 0;
    const double labelW = (metrics.horizontalAdvance(QStringLiteral("-0000000000")) + 2) / s;
    const double labelH = ((ids && elevations ? 2 : 1) * metrics.height() + 2) / s;
    // One-pixel lines on the window's frame are set straight into its pixels.
    const bool direct = frame && lineWidth == 0.0 && !widths;
    const QRect clip = area & (frame ? frame->rect() : area);
    uchar* const bits = direct ? frame->bits() : nullptr;
    const qsizetype stride = direct ? frame->bytesPerLine() : 0;
    const app::CRastoView::LineMarks marks(view);
    if (direct && !view.m_bShowEndNodes && !ids && !elevations) {
        // Lines alone: bands of rows drawn side by side, each setting only its own pixels, in
        // the polylines' order, so the result is that of one pass.
        const int bands = std::clamp(clip.height() / 64, 1, core::WorkerThreads());
        core::ParallelFor(0, bands, 1, [&](int64_t first, int64_t last) {
            for (int64_t band = first; band < last; ++band) {
                const int top = clip.top() + static_cast<int>(band * clip.height() / bands);
                const int bottom = clip.top() + static_cast<int>((band + 1) * clip.height() / bands);
                DrawDirectLines(marks, scale, origin, QRect(clip.left(), top, clip.width(), bottom - top), bits, stride);
            }
        });
        return;
    }
    std::vector<QPoint> points;
    QColor current;
    double currentWidth = -1;
    bool penSet = false;
    for (const CachedLine& p : m_lines) {
        if (p.begin == p.end) continue;
        bool meets = p.maxX >= xlo && p.minX <= xhi && p.maxY >= ylo && p.minY <= yhi;
        if (!meets && (ids || (elevations && p.hasZ)))
            meets = p.labelX + labelW >= xlo && p.labelX <= xhi && p.labelY + labelH >= ylo && p.labelY <= yhi;
        if (!meets || !marks.IsShown(p.id)) continue;
        // Selected lines are red; the pen colour is the view's line colour otherwise.
        const QColor colour = marks.IsSelected(p.id) ? QColor(255, 0, 0) : FromPacked(view.m_crLineColour);
        points.clear();
        for (uint32_t j = p.begin; j < p.end; ++j)
            points.emplace_back(LineDevice(m_lineXY[2 * j], scale, origin.x()), LineDevice(m_lineXY[2 * j + 1], scale, origin.y()));
        if (direct) {
            const QRgb rgb = colour.rgb();
            for (size_t i = 1; i < points.size(); ++i) SetLinePixels(bits, stride, clip, points[i - 1], points[i], rgb);
        } else {
            const double width = widths && p.width > 0 ? std::max(lineWidth, p.width * s) : lineWidth;
            if (!penSet || colour != current || width != currentWidth) {
                painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                current = colour;
                currentWidth = width;
                penSet = true;
            }
            if (points.size() >= 2) painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        }
        if (view.m_bShowEndNodes) {
            painter.setPen(QPen(QColor(255, 0, 0), nodeWidth));
            const auto node = [&](QPoint at, QColor fill) {
                painter.setBrush(fill);
                painter.drawEllipse(QRectF(at.x() - nodeRadius, at.y() - nodeRadius, 2 * nodeRadius, 2 * nodeRadius));
            };
            node(points.front(), QColor(255, 255, 0));
            node(points.back(), QColor(255, 255, 255));
            painter.setBrush(Qt::NoBrush);
            penSet = false;
        }
        if (view.m_bShowLineIds) {
            // The label point is the top-left corner of the text; the background stays.
            const QPoint labelAt(LineDevice(p.labelX, scale, origin.x()), LineDevice(p.labelY, scale, origin.y()));
            painter.setPen(QColor(0, 0, 255));
            painter.drawText(QPoint(labelAt.x(), labelAt.y() + metrics.ascent()), QString::number(p.id));
            penSet = false;
        }
        if (elevations && p.hasZ) {
            const QPoint labelAt(LineDevice(p.labelX, scale, origin.x()),
                                 LineDevice(p.labelY, scale, origin.y()) + (ids ? metrics.height() : 0));
            painter.setPen(QColor(160, 0, 160));
            painter.drawText(QPoint(labelAt.x(), labelAt.y() + metrics.ascent()),
                             QString::fromStdString(ops::ElevationText(p.z)));
            penSet = false;
        }
    }
}

void ViewRenderer::Draw(QPainter& painter, const QRect& area) {
    const app::CRastoView& view = m_view;
    const core::DibImage& image = view.GetDocument().m_dibImage;
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0) return;
    const QRect range(0, 0, view.m_scrollSizes.total.cx, view.m_scrollSizes.total.cy);
    const QRect shown = area & range;
    if (shown.isEmpty()) return;
    // Bands of at most about four million pixels, so a page of a high-resolution printer never
    // needs a frame of its own size. Each band is an image of its own (a printer may keep the
    // images it was given until the page ends), handed over without smoothing or lossy
    // compression, so that the device gets the frame's pixels as they are.
    constexpr int64_t kBandPixels = int64_t{1} << 22;
    const int bandRows = static_cast<int>(std::clamp<int64_t>(kBandPixels / shown.width(), 1, shown.height()));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    for (int top = shown.top(); top <= shown.bottom(); top += bandRows) {
        QImage band(shown.width(), std::min(bandRows, shown.bottom() + 1 - top), QImage::Format_RGB32);
        if (band.isNull()) break;
        const QPoint origin(shown.left(), top);
        RenderFrame(band, band.rect(), origin);
        painter.drawImage(origin - area.topLeft(), band);
    }
    painter.restore();
}

}  // namespace rastovec::desktop
