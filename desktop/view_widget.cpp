// ViewWidget: the scroll area of a document window. Repaints go into a frame of the window's
// size (what the screen shows, read back by the colour read-out): the hatched background outside
// the zoomed picture, the visible part of the rendered picture scaled nearest-neighbour, and the
// polylines whose boxes meet the repainted rectangle.
#include "desktop/view_widget.h"

#include "core/parallel.h"
#include "desktop/artwork.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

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
    const double zoom = view.m_fZoom;
    const auto& image = view.GetDocument().m_dibImage;
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    // The window extent of each axis is trunc(size / zoom); an axis whose extent would be 0 (a
    // picture narrower than one zoomed pixel) gives no ratio, and with neither the zoom itself
    // is the scale.
    const auto ratio = [zoom](int32_t size) {
        if (!(zoom > 0)) return 0.0;
        const auto extent = static_cast<int64_t>(static_cast<float>(size) / static_cast<float>(zoom));
        return extent > 0 ? static_cast<double>(size) / static_cast<double>(extent) : 0.0;
    };
    const double rx = ratio(w), ry = ratio(h);
    if (rx > 0 && ry > 0) scale.image = std::min(rx, ry);
    else if (rx > 0 || ry > 0) scale.image = std::max(rx, ry);
    else scale.image = zoom > 0 ? zoom : 1.0;
    const int k = view.m_fZoom >= 10.0f ? 10 : static_cast<int>(view.m_fZoom);
    scale.k = k > 0 ? k : 1;
    scale.half = scale.k / 2;
    scale.line = scale.image / scale.k;
    return scale;
}

ViewWidget::ViewWidget(app::CRastoDoc& document, QWidget* parent)
    : QAbstractScrollArea(parent), m_ownedView(std::make_unique<app::CRastoView>(document)),
      m_view(m_ownedView.get()) {
    Attach();
}

ViewWidget::ViewWidget(app::CRastoView& view, QWidget* parent) : QAbstractScrollArea(parent), m_view(&view) {
    Attach();
}

// The model's repaint requests become repaints of the viewport.
void ViewWidget::Attach() {
    m_view->onInvalidate = [this] {
        SyncScrollBars();
        viewport()->update();
    };
    m_view->onInvalidateRect = [this](const app::CRastoView::ViewRect& r) {
        viewport()->update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    };
    m_view->onDocumentChanged = [this] { OnDocumentChanged(); };
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    for (QWidget* w : {static_cast<QWidget*>(viewport()), static_cast<QWidget*>(horizontalScrollBar()),
                       static_cast<QWidget*>(verticalScrollBar())}) {
        w->installEventFilter(this);
        w->setMouseTracking(true);
    }
    m_zoomCursor = ZoomCursor();
    m_pictureSize = m_view->GetDocument().m_dibImage.GetDimensions();
    m_view->OnInitialUpdate();
    UpdateCursor();
}

ViewWidget::~ViewWidget() {
    // The model leaves the document's list of views; nothing may call back into this widget.
    m_view->onInvalidate = nullptr;
    m_view->onInvalidateRect = nullptr;
    m_view->onDocumentChanged = nullptr;
}

app::CRastoView& ViewWidget::View() { return *m_view; }

// ---- scrolling ------------------------------------------------------------------------

void ViewWidget::SyncScrollBars() {
    const app::CRastoView::ScrollSizes& sizes = m_view->m_scrollSizes;
    const app::CRastoView::ViewPoint wanted = m_view->m_ptScroll;
    const QSize client = viewport()->size();
    m_bSyncing = true;
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    const int totals[2] = {sizes.total.cx, sizes.total.cy};
    const int clients[2] = {client.width(), client.height()};
    const int pages[2] = {sizes.page.cx, sizes.page.cy};
    const int lines[2] = {sizes.line.cx, sizes.line.cy};
    const int values[2] = {wanted.x, wanted.y};
    for (int i = 0; i < 2; ++i) {
        bars[i]->setRange(0, std::max(0, totals[i] - clients[i]));
        bars[i]->setPageStep(std::max(1, pages[i]));
        bars[i]->setSingleStep(std::max(1, lines[i]));
        bars[i]->setValue(values[i]);  // clamped into the range
    }
    m_bSyncing = false;
    m_view->m_ptScroll = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void ViewWidget::scrollContentsBy(int /*dx*/, int /*dy*/) {
    if (m_bSyncing) return;
    m_view->m_ptScroll = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
    viewport()->update();
}

void ViewWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    m_view->m_szClient = {viewport()->width(), viewport()->height()};
    SyncScrollBars();
    viewport()->update();
}

// ---- the rendered copy ------------------------------------------------------------------

void ViewWidget::OnDocumentChanged() {
    m_bRenderStale = true;
    m_bLineCacheValid = false;
    // A picture of another size (read again, or loaded into an empty window) gets scroll sizes
    // of its own at the current zoom.
    const core::ImageSize size = m_view->GetDocument().m_dibImage.GetDimensions();
    if (size != m_pictureSize) {
        m_pictureSize = size;
        m_view->ApplyZoom(m_view->m_ptScroll.x, m_view->m_ptScroll.y);
    }
}

void ViewWidget::EnsureRendered() {
    const core::DibImage& image = m_view->GetDocument().m_dibImage;
    if (!m_bRenderStale && image.GetBits() == m_renderedBits && image.GetDimensions() == m_renderedSize &&
        image.GetBitCount() == m_renderedDepth)
        return;
    m_bRenderStale = false;
    m_renderedBits = image.GetBits();
    m_renderedSize = image.GetDimensions();
    m_renderedDepth = image.GetBitCount();
    m_rendered = QImage();
    m_rowNumber = -1;
    m_row.clear();
    const int32_t w = m_renderedSize.cx, h = m_renderedSize.cy;
    if (image.IsEmpty() || w <= 0 || h <= 0) return;
    // The copy is four bytes a pixel; when the machine cannot give that now, each repaint
    // renders only the rows it shows.
    if (image.CanRenderRgb32(h)) {
        QImage copy(w, h, QImage::Format_RGB32);
        if (!copy.isNull()) {
            const uint16_t depth = image.GetBitCount();
            if (depth != 1 && depth != 4 && depth != 8 && depth != 24) copy.fill(Qt::white);  // no pixel access
            auto* bits = reinterpret_cast<uint32_t*>(copy.bits());
            const ptrdiff_t stride = copy.bytesPerLine() / 4;
            core::ParallelFor(0, h, 64, [&](int64_t begin, int64_t end) {
                image.RenderRgb32(bits + begin * stride, stride, static_cast<int32_t>(begin),
                                  static_cast<int32_t>(end - begin));
            });
            m_rendered = std::move(copy);
            return;
        }
    }
    m_row.assign(static_cast<size_t>(w), kWhite);
}

void ViewWidget::RefreshRenderedRow(int32_t row) {
    const core::DibImage& image = m_view->GetDocument().m_dibImage;
    if (row < 0 || row >= image.GetHeight()) return;
    if (!m_rendered.isNull() && !m_bRenderStale && m_rendered.height() == image.GetHeight()) {
        image.RenderRgb32(reinterpret_cast<uint32_t*>(m_rendered.scanLine(row)), m_rendered.bytesPerLine() / 4, row, 1);
    }
    if (row == m_rowNumber) m_rowNumber = -1;
}

const uint32_t* ViewWidget::PictureRow(int32_t row) {
    if (!m_rendered.isNull()) return reinterpret_cast<const uint32_t*>(m_rendered.constScanLine(row));
    if (row != m_rowNumber) {
        std::fill(m_row.begin(), m_row.end(), kWhite);
        m_view->GetDocument().m_dibImage.RenderRgb32(m_row.data(), static_cast<ptrdiff_t>(m_row.size()), row, 1);
        m_rowNumber = row;
    }
    return m_row.data();
}

// ---- drawing ----------------------------------------------------------------------------

void ViewWidget::paintEvent(QPaintEvent* event) {
    const QSize size = viewport()->size();
    QRect dirty = event->rect();
    if (m_frame.size() != size) {
        m_frame = QImage(size, QImage::Format_RGB32);
        dirty = QRect(QPoint(0, 0), size);
    }
    dirty &= QRect(QPoint(0, 0), size);
    if (dirty.isEmpty() || m_frame.isNull()) return;
    PaintFrame(dirty);
    QPainter window(viewport());
    window.drawImage(dirty.topLeft(), m_frame, dirty);
}

void ViewWidget::PaintFrame(const QRect& dirty) {
    const app::CRastoView& view = *m_view;
    const QPoint scroll(view.m_ptScroll.x, view.m_ptScroll.y);
    const ViewScale scale = ComputeViewScale(view);
    {
        // Inside the scroll range white (the picture covers it), outside the light-grey
        // cross-hatch on white.
        QPainter painter(&m_frame);
        painter.setClipRect(dirty);
        painter.fillRect(dirty, Qt::white);
        const QRect range(-scroll, QSize(view.m_scrollSizes.total.cx, view.m_scrollSizes.total.cy));
        const QBrush hatch(QColor(200, 200, 200), Qt::DiagCrossPattern);
        const QRegion outside = QRegion(dirty) - QRegion(range);
        for (const QRect& r : outside) painter.fillRect(r, hatch);
    }
    const core::DibImage& image = view.GetDocument().m_dibImage;
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0) return;  // no picture: nothing drawn
    EnsureRendered();
    BlitPicture(dirty, scale);
    if (view.m_bShowVectors) {
        QPainter painter(&m_frame);
        painter.setClipRect(dirty);
        DrawLines(painter, scale, scroll, dirty, &m_frame);
    }
}

void ViewWidget::BlitPicture(const QRect& dirty, const ViewScale& scale) {
    const app::CRastoView& view = *m_view;
    const int32_t w = view.GetDocument().m_dibImage.GetWidth();
    const int32_t h = view.GetDocument().m_dibImage.GetHeight();
    const int sx = view.m_ptScroll.x, sy = view.m_ptScroll.y;
    const double s = scale.image;
    // Window columns and rows the picture covers: view coordinate v shows picture pixel
    // floor(v / s), for v from 0 to below size * s.
    const auto extent = [s](int32_t size) { return static_cast<int64_t>(std::ceil(static_cast<double>(size) * s)); };
    const int x0 = std::max<int64_t>(dirty.left(), -static_cast<int64_t>(sx));
    const int x1 = static_cast<int>(std::min<int64_t>(dirty.right() + 1, extent(w) - sx));
    const int y0 = std::max<int64_t>(dirty.top(), -static_cast<int64_t>(sy));
    const int y1 = static_cast<int>(std::min<int64_t>(dirty.bottom() + 1, extent(h) - sy));
    if (x0 >= x1 || y0 >= y1) return;
    const auto pictureIndex = [s](int64_t v, int32_t size) {
        return static_cast<int32_t>(std::min<int64_t>(size - 1, static_cast<int64_t>(std::floor(static_cast<double>(v) / s))));
    };
    const size_t columns = static_cast<size_t>(x1 - x0);
    if (!view.m_bShowImage) {
        for (int y = y0; y < y1; ++y) std::fill_n(reinterpret_cast<uint32_t*>(m_frame.scanLine(y)) + x0, columns, kWhite);
        return;
    }
    std::vector<int32_t> columnMap(columns);
    for (size_t i = 0; i < columns; ++i) columnMap[i] = pictureIndex(x0 + static_cast<int64_t>(i) + sx, w);
    int32_t previous = -1;
    uint32_t* previousOut = nullptr;
    for (int y = y0; y < y1; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(m_frame.scanLine(y)) + x0;
        const int32_t row = pictureIndex(static_cast<int64_t>(y) + sy, h);
        if (row == previous && previousOut) {
            std::memcpy(out, previousOut, columns * sizeof(uint32_t));
        } else {
            const uint32_t* in = PictureRow(row);
            for (size_t i = 0; i < columns; ++i) out[i] = in[columnMap[i]];
        }
        previous = row;
        previousOut = out;
    }
}

void ViewWidget::EnsureLineCache() {
    const vector::PolylineArray& lines = m_view->GetDocument().m_polylines;
    bool same = m_bLineCacheValid && m_lineKeys.size() == lines.size();
    for (size_t i = 0; same && i < lines.size(); ++i) same = lines[i].get() == m_lineKeys[i];
    if (same) return;
    m_lineKeys.clear();
    m_lines.clear();
    m_lineXY.clear();
    for (const auto& polyline : lines) {
        m_lineKeys.push_back(polyline.get());
        CachedLine line;
        line.begin = static_cast<uint32_t>(m_lineXY.size() / 2);
        if (polyline) {
            line.id = polyline->m_nID;
            line.labelX = polyline->m_dLabelX;
            line.labelY = polyline->m_dLabelY;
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

void ViewWidget::DrawDirectLines(const app::CRastoView::LineMarks& marks, const ViewScale& scale, QPoint origin,
                                 const QRect& clip, uchar* bits, qsizetype stride) const {
    const app::CRastoView& view = *m_view;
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

void ViewWidget::DrawLines(QPainter& painter, const ViewScale& scale, QPoint origin, const QRect& area,
                           QImage* frame) {
    const app::CRastoView& view = *m_view;
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double lineWidth = scale.half == 0 ? 0.0 : scale.half * scale.line;  // 0: one device pixel
    const double nodeRadius = 3.0 * scale.line;
    const double nodeWidth = scale.line < 1.5 ? 0.0 : scale.line;
    // A polyline is drawn when its box, widened by whatever of it can stick out (half the pen,
    // a node marker, the sub-pixel offset), meets the area: the test is made in picture pixels.
    const double margin = std::max(lineWidth / 2, nodeRadius + nodeWidth) + 2;
    const double s = scale.image;
    const double xlo = (area.left() + origin.x() - margin) / s - 1, xhi = (area.right() + 1 + origin.x() + margin) / s + 1;
    const double ylo = (area.top() + origin.y() - margin) / s - 1, yhi = (area.bottom() + 1 + origin.y() + margin) / s + 1;
    const QFontMetrics metrics = painter.fontMetrics();
    // Labels reach right and down from their point, at most eleven characters of an ID.
    const double labelW = (metrics.horizontalAdvance(QStringLiteral("-0000000000")) + 2) / s;
    const double labelH = (metrics.height() + 2) / s;
    // One-pixel lines on the window's frame are set straight into its pixels.
    const bool direct = frame && lineWidth == 0.0;
    const QRect clip = area & (frame ? frame->rect() : area);
    uchar* const bits = direct ? frame->bits() : nullptr;
    const qsizetype stride = direct ? frame->bytesPerLine() : 0;
    EnsureLineCache();
    const app::CRastoView::LineMarks marks(view);
    if (direct && !view.m_bShowEndNodes && !view.m_bShowLineIds) {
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
    bool penSet = false;
    for (const CachedLine& p : m_lines) {
        if (p.begin == p.end) continue;
        bool meets = p.maxX >= xlo && p.minX <= xhi && p.maxY >= ylo && p.minY <= yhi;
        if (!meets && view.m_bShowLineIds)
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
            if (!penSet || colour != current) {
                painter.setPen(QPen(colour, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                current = colour;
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
    }
}

void ViewWidget::DrawViewArea(QPainter& painter, const QRect& area) {
    const app::CRastoView& view = *m_view;
    const core::DibImage& image = view.GetDocument().m_dibImage;
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    if (w <= 0 || h <= 0 || area.isEmpty()) return;
    EnsureRendered();
    const ViewScale scale = ComputeViewScale(view);
    const double s = scale.image;
    painter.save();
    painter.setClipRect(QRect(QPoint(0, 0), area.size()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The picture pixels the area shows, drawn as one scaled block.
    const auto first = [s](int v, int32_t size) {
        return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(std::floor(v / s)), 0, size));
    };
    const auto last = [s](int v, int32_t size) {
        return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(std::ceil(v / s)), 0, size));
    };
    const int32_t ix0 = first(area.left(), w), ix1 = last(area.right() + 1, w);
    const int32_t iy0 = first(area.top(), h), iy1 = last(area.bottom() + 1, h);
    if (ix0 < ix1 && iy0 < iy1) {
        const QRectF target(ix0 * s - area.left(), iy0 * s - area.top(), (ix1 - ix0) * s, (iy1 - iy0) * s);
        if (!view.m_bShowImage) {
            painter.fillRect(target, Qt::white);
        } else {
            QImage part(ix1 - ix0, iy1 - iy0, QImage::Format_RGB32);
            if (!part.isNull()) {
                for (int32_t y = iy0; y < iy1; ++y)
                    std::memcpy(part.scanLine(y - iy0), PictureRow(y) + ix0, static_cast<size_t>(ix1 - ix0) * 4);
                painter.drawImage(target, part);
            }
        }
    }
    if (view.m_bShowVectors) DrawLines(painter, scale, area.topLeft(), QRect(QPoint(0, 0), area.size()), nullptr);
    painter.restore();
}

// ---- mouse, cursor, focus ---------------------------------------------------------------

void ViewWidget::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const bool pen = m_view->m_bPenMode != 0;
    // The pen's row, as the model finds it: view coordinate over the zoom, truncated.
    const auto row = static_cast<int32_t>(static_cast<float>(at.y() + m_view->m_ptScroll.y) / m_view->m_fZoom);
    m_view->OnLButtonDown({at.x(), at.y()});
    if (pen) RefreshRenderedRow(row);
    UpdateCursor();
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) return;
    const QPoint at = event->position().toPoint();
    m_view->OnRButtonUp({at.x(), at.y()});
    UpdateCursor();
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // What the window shows there, from the last painted frame; white where nothing is known.
    uint32_t colour = 0xFFFFFF;
    if (!m_frame.isNull() && m_frame.rect().contains(at)) {
        const QRgb shown = m_frame.pixel(at);
        colour = static_cast<uint32_t>(qRed(shown)) | (static_cast<uint32_t>(qGreen(shown)) << 8) |
                 (static_cast<uint32_t>(qBlue(shown)) << 16);
    }
    m_view->OnMouseMove({at.x(), at.y()}, colour);
    UpdateCursor();
}

void ViewWidget::UpdateCursor() {
    // The mode's cursor over the whole window, scroll bars included.
    const int mode = m_view->m_bPenMode ? 1 : m_view->m_bZoomMode ? 2 : 0;
    if (mode == m_cursorMode) return;
    m_cursorMode = mode;
    const QCursor cursor = mode == 1 ? QCursor(Qt::CrossCursor) : mode == 2 ? m_zoomCursor : QCursor(Qt::ArrowCursor);
    for (QWidget* w : {static_cast<QWidget*>(viewport()), static_cast<QWidget*>(horizontalScrollBar()),
                       static_cast<QWidget*>(verticalScrollBar())})
        w->setCursor(cursor);
}

bool ViewWidget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Enter || (type == QEvent::MouseMove && watched != viewport())) UpdateCursor();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void ViewWidget::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    emit focused();
}

}  // namespace rastovec::desktop
