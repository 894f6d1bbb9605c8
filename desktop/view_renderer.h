// ViewRenderer: draws what a view model says (the picture, white when hidden, the polylines with
// their colours, end nodes and IDs, the hatch outside the picture) for a given mapping of view
// coordinates to device pixels. The window's repaints and the printer's pages both draw with it,
// so a page shows the pixels the screen shows. The picture comes from the document's tile cache
// (shared by all its windows) at the view's scale; the renderer keeps a copy of the polylines,
// rebuilt only when the document changes.
#pragma once

#include "app/rasto_view.h"
#include "desktop/tile_cache.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace rastovec::desktop {

// The isotropic scale the view draws with: the picture at `image` device pixels per picture
// pixel (the view model's ImageScale, the mouse's mapping too), the polylines in logical units
// of 1/k picture pixel, `line` device pixels each, with pen width `half` units.
struct ViewScale {
    double image = 1.0;
    int k = 1;
    int half = 0;
    double line = 1.0;
};
ViewScale ComputeViewScale(const app::CRastoView& view);

class ViewRenderer {
public:
    // Draws `view`, which must outlive the renderer.
    explicit ViewRenderer(const app::CRastoView& view);

    // The document told of a change: the document's tiles and the polylines' copy are made
    // again before the next drawing.
    void DocumentChanged();
    // One row of the picture (0-based from the top) changed its pixels (the pen, the brushes):
    // the tiles showing it take it again.
    void PictureRowChanged(int32_t row);
    // The document's tiles, which this renderer draws the picture from.
    const TileCache& Tiles() const { return *m_tiles; }

    // Draws the rectangle `dirty` of `frame` (Format_RGB32), whose pixel (x, y) shows view point
    // origin + (x, y): white inside the view's scroll range, the light-grey cross-hatch on white
    // outside it, the picture, then the lines when the view shows them.
    void RenderFrame(QImage& frame, const QRect& dirty, QPoint origin);

    // Draws the view rectangle `area` (view coordinates: device pixels of the zoomed picture)
    // with its top-left corner at the painter's origin, one view pixel to one device pixel of
    // the painter: the part inside the scroll range, pixel for pixel as RenderFrame makes it
    // (in bands of rows, each drawn as an image); nothing outside it, where paper stays paper.
    void Draw(QPainter& painter, const QRect& area);

private:
    // The piece of `dirty` (frame pixels) the picture covers, empty when none.
    QRect PictureRect(const QRect& dirty, QPoint origin, const ViewScale& scale) const;
    // The picture (or white when it is hidden) into that part of the frame.
    void BlitPicture(QImage& frame, const QRect& covered, QPoint origin, const ViewScale& scale);
    // The lines meeting `area` (painter coordinates; origin is the view point at the painter's
    // 0, 0). With a frame, one-pixel lines are set straight into its pixels.
    void DrawLines(QPainter& painter, const ViewScale& scale, QPoint origin, const QRect& area, QImage* frame);

    // The polylines in arrays of their own, in array order: their boxes (from the vertices),
    // label points and IDs, and every vertex. Reading the polyline objects and their vertex lists
    // on each repaint costs more than the drawing. The copy is kept while the document's array
    // holds the same objects and no change of the document was told.
    struct CachedLine {
        double minX = 0, minY = 0, maxX = 0, maxY = 0, labelX = 0, labelY = 0;
        double width = 0;  // the measured stroke width in picture pixels, 0 for none
        QRgb layerColour = 0;  // the colour of the line's layer, when it has one
        bool hasLayer = false;
        bool hasZ = false;  // an elevation to show beside the line, z
        double z = 0;
        int32_t id = 0;
        uint32_t begin = 0, end = 0;  // vertices [begin, end) of m_lineXY
    };
    void EnsureLineCache();
    // One-pixel lines alone (no nodes, no IDs) set into the frame's pixels inside clip.
    void DrawDirectLines(const app::CRastoView::LineMarks& marks, const ViewScale& scale, QPoint origin, const QRect& clip,
                         uchar* bits, qsizetype stride) const;

    const app::CRastoView& m_view;
    std::vector<const vector::CPolyline*> m_lineKeys;
    std::vector<CachedLine> m_lines;
    std::vector<double> m_lineXY;  // x, y of every vertex
    bool m_bLineCacheValid = false;
    double m_dWidestLine = 0;  // the widest measured stroke, in picture pixels
    std::shared_ptr<TileCache> m_tiles;
};

}  // namespace rastovec::desktop
