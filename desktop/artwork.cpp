// The program's pictures painted with QPainter. Toolbar pictures are drawn in a 16 x 16 box
// whose pixel centres lie at .5, so one-unit lines fall on whole device pixels at every integer
// scale; the icon engine paints each requested size afresh instead of scaling a bitmap.

#include "desktop/artwork.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QScreen>

#include <array>
#include <cmath>

#ifndef RASTOVEC_VERSION
#error "RASTOVEC_VERSION must come from the build"
#endif

namespace rastovec::desktop {
namespace {

using PaintFunction = void (*)(QPainter&);

// The palette is shared: kInk is the default outline of Box, and the blue and red mark vectors and
// nodes in the toolbar, icon and splash pictures alike, so a change here recolours them together.
const QColor kInk(0x20, 0x20, 0x28);
const QColor kVectorBlue(0x1f, 0x5f, 0xd0);
const QColor kNodeRed(0xd0, 0x20, 0x20);
const QColor kRasterGrey(0x80, 0x80, 0x80);
const QColor kPaper(Qt::white);

// The square cap lengthens a stroke by half its width at both ends. A one-unit line from (1.5,
// 10.5) to (14.5, 10.5) therefore covers x 1 to 15 and y 10 to 11, which is whole pixels with no
// blurred ends. The miter join keeps box corners sharp.
QPen Line(const QColor& colour, qreal width = 1.0) {
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// The rectangle is the middle of the outline, not its outer edge: {1.5, 1.5, 13, 13} covers 1 to
// 15 in both directions. Like the helpers below, it leaves its pen and brush set on the painter,
// so the next shape must choose its own.
void Box(QPainter& p, const QRectF& r, const QColor& fill, const QColor& outline = kInk) {
    p.setPen(Line(outline));
    p.setBrush(fill);
    p.drawRect(r);
}

// With no pen the square is exactly 2 * half wide. At (2.5, 13.5) with half 1.5 it fills x 1 to 4
// and y 12 to 15.
void Node(QPainter& p, QPointF at, qreal half = 1.0) {
    p.setPen(Qt::NoPen);
    p.setBrush(kNodeRed);
    p.drawRect(QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half));
}

void Polyline(QPainter& p, const QPolygonF& points, const QPen& pen) {
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(points);
}

// Rows are given as pixel centres: 7.5 fills pixel row 7. The square caps stretch 8.5 to 12.5 into
// the five pixels 8 to 13.
void TextLines(QPainter& p, qreal left, qreal right, std::initializer_list<qreal> rows) {
    p.setPen(Line(kRasterGrey));
    for (qreal y : rows) {
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }
}

// --- the eighteen toolbar pictures, in button order ---

void PaintOpen(QPainter& p) {
    // The front flap is painted last so that it hides the lower part of the back. Both polygons
    // use the pen set once here; only the brush changes between them.
    const QColor edge(0x7a, 0x5a, 0x10);
    p.setPen(Line(edge));
    p.setBrush(QColor(0xe8, 0xc4, 0x50));
    p.drawPolygon(QPolygonF({{1.5, 3.5}, {5.5, 3.5}, {6.5, 4.5}, {13.5, 4.5}, {13.5, 13.5}, {1.5, 13.5}}));
    p.setBrush(QColor(0xf8, 0xe4, 0x9a));
    p.drawPolygon(QPolygonF({{4.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}}));
}

void PaintSave(QPainter& p) {
    // The small boxes share an outline with the body: the upper one starts at the same y of 1.5,
    // and the lower one ends at 9.5 + 5 = 14.5, the same as 1.5 + 13. Moving one means moving the
    // other.
    Box(p, {1.5, 1.5, 13, 13}, QColor(0x3a, 0x5f, 0xa8));
    Box(p, {4.5, 1.5, 7, 5}, QColor(0xd8, 0xd8, 0xd8));
    p.fillRect(QRectF(9, 2.5, 2, 3), kInk);
    Box(p, {3.5, 9.5, 9, 5}, kPaper);
}

void PaintCut(QPainter& p) {
    p.setPen(Line(QColor(0x60, 0x60, 0x70), 1.5));
    // Both blades and both rings mirror each other about x = 8: 6 and 10, 11.5 and 4.5. Keep the x
    // values of a pair summing to 16.
    p.drawLine(QPointF(6, 10), QPointF(11.5, 1.5));
    p.drawLine(QPointF(10, 10), QPointF(4.5, 1.5));
    p.setPen(Line(kInk, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
    p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
}

void PaintCopy(QPainter& p) {
    Box(p, {1.5, 1.5, 8, 10}, kPaper);
    // Painted second and filled with opaque paper, so it hides the overlapping corner of the first
    // sheet. Text lines go on this front sheet alone.
    Box(p, {6.5, 4.5, 8, 10}, kPaper);
    TextLines(p, 8.5, 12.5, {7.5, 9.5, 11.5});
}

void PaintPaste(QPainter& p) {
    Box(p, {2.5, 2.5, 10, 12}, QColor(0xb0, 0x7a, 0x3a));
    Box(p, {5.5, 1.5, 4, 2}, QColor(0xc8, 0xc8, 0xc8));
    Box(p, {7.5, 6.5, 7, 8}, kPaper);
    TextLines(p, 9.5, 12.5, {9.5, 11.5});
}

void PaintPrint(QPainter& p) {
    Box(p, {4.5, 1.5, 7, 5}, kPaper);
    Box(p, {1.5, 6.5, 13, 6}, QColor(0xb8, 0xb8, 0xb8));
    Box(p, {4.5, 10.5, 7, 4}, kPaper);
    p.fillRect(QRectF(12, 8, 1, 1), QColor(0x20, 0xb0, 0x20));
}

void PaintAbout(QPainter& p) {
    p.setPen(Line(QColor(0x10, 0x30, 0x70)));
    p.setBrush(QColor(0x2d, 0x6c, 0xc0));
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    QPainterPath hook;
    // Angles run counter-clockwise from three o'clock, so the arc starts at the left and the
    // negative sweep takes it clockwise over the top and the right to the bottom, at (8, 8.5).
    // Without arcMoveTo, arcTo would first draw a line from the path's origin.
    hook.arcMoveTo(QRectF(5.5, 3.5, 5, 5), 180);
    hook.arcTo(QRectF(5.5, 3.5, 5, 5), 180, -270);
    hook.lineTo(8, 10);
    QPen white(Qt::white, 1.8);
    // A flat cap ends the stem exactly at y = 10, which keeps a gap before the dot, whose top is
    // at 12.2 - 1 = 11.2.
    white.setCapStyle(Qt::FlatCap);
    p.setPen(white);
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 12.2), 1.0, 1.0);
}

void PaintZoom(QPainter& p) {
    // The handle goes first because its round inner end reaches about 4.4 units from the lens
    // centre, inside the rim's outer radius of 5.25. The filled lens then covers it.
    QPen handle(QColor(0x6a, 0x40, 0x20), 2.5);
    handle.setCapStyle(Qt::RoundCap);
    p.setPen(handle);
    p.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 14.5));
    p.setPen(Line(kInk, 1.5));
    p.setBrush(QColor(0xcf, 0xe4, 0xff));
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    p.setPen(Line(kInk));
    p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
    p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
}

void PaintShowImage(QPainter& p) {
    Box(p, {1.5, 2.5, 13, 11}, QColor(0xbf, 0xe0, 0xff));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x9a, 0x4a));
    // The base corners (2, 13) and (14, 13) lie on the inner edge of the box outline, whose centre
    // runs at 1.5, 14.5 and 13.5, so the hills touch the frame without painting over it.
    p.drawPolygon(QPolygonF({{2, 13}, {6, 7}, {9, 10}, {11, 8}, {14, 13}}));
    p.setBrush(QColor(0xf0, 0xc0, 0x20));
    p.drawEllipse(QPointF(11.5, 5.5), 1.5, 1.5);
}

void PaintShowVector(QPainter& p) {
    // One point list drives both the line and its nodes, so they cannot drift apart. The nodes
    // come second to lie on top of the line.
    const QPolygonF line({{2.5, 13.5}, {6.5, 4.5}, {10.5, 11.5}, {13.5, 2.5}});
    Polyline(p, line, Line(kVectorBlue, 1.5));
    for (QPointF at : line) {
        Node(p, at, 1.5);
    }
}

void PaintPen(QPainter& p) {
    p.save();
    // The pencil is described upright around (0, 0). Moving the origin to the middle of the box
    // before rotating makes it turn about that middle: the tip at (0, 7) lands near (3, 13), at
    // the lower left. In the other order the offset itself would be rotated.
    p.translate(8, 8);
    p.rotate(45);
    Box(p, {-2, -7, 4, 10}, QColor(0xf0, 0xc0, 0x30));
    Box(p, {-2, -7.5, 4, 2}, QColor(0xf0, 0x90, 0xa0));
    p.setPen(Line(kInk));
    p.setBrush(QColor(0xe8, 0xc8, 0x98));
    p.drawPolygon(QPolygonF({{-2, 3}, {2, 3}, {0, 7}}));
    p.restore();
}

// Thinning: a thick grey band of line work with its one-pixel centre line; the band is a "Z"
// for Zhang-Suen and an "S" for Stentiford.
void PaintThinned(QPainter& p, const QPainterPath& centre) {
    // Band and centre line stroke the same path, so the thin line runs down the middle of the
    // band. The band must come first, or it would cover the line.
    QPen band(QColor(0xa8, 0xa8, 0xa8), 4);
    band.setJoinStyle(Qt::RoundJoin);
    band.setCapStyle(Qt::RoundCap);
    p.setPen(band);
    p.setBrush(Qt::NoBrush);
    p.drawPath(centre);
    p.setPen(Line(kInk));
    p.drawPath(centre);
}

void PaintZhangSuen(QPainter& p) {
    QPainterPath z;
    z.moveTo(3.5, 3.5);
    z.lineTo(12.5, 3.5);
    z.lineTo(3.5, 12.5);
    z.lineTo(12.5, 12.5);
    PaintThinned(p, z);
}

void PaintStentiford(QPainter& p) {
    QPainterPath s;
    s.moveTo(12, 4);
    s.cubicTo(10, 1.5, 3.5, 2.5, 4.5, 6);
    // The control points on either side of this curve's end (11.5, 11) are (11.5, 7.5) and (11.5,
    // 14.5), on one vertical line, so the S passes into the next curve without a kink.
    s.cubicTo(5.5, 9, 11.5, 7.5, 11.5, 11);
    s.cubicTo(11.5, 14.5, 5, 14, 3.5, 12);
    PaintThinned(p, s);
}

// Edge detection: a grey patch whose left half is still filled; only its edge remains.
void PaintCanny(QPainter& p) {
    p.save();
    // The clip cuts the fill at x = 8. It has to be undone by the restore before the outline is
    // drawn, or the right half of the circle would be lost too.
    p.setClipRect(QRectF(0, 0, 8, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xa0, 0xa0, 0xa0));
    p.drawEllipse(QPointF(8, 8), 6, 6);
    p.restore();
    p.setPen(Line(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 6, 6);
}

// Vectorising: a staircase of pixels that continues as a straight vector with its nodes.
void PaintVectorise(QPainter& p) {
    for (int i = 0; i < 3; ++i) {
        // The squares are centred at (2, 14), (4, 12) and (6, 10). In each case x + y = 16, as on
        // the line from (8, 8) to (14, 2), so the steps and the vector share one diagonal.
        p.fillRect(QRectF(1 + 2 * i, 13 - 2 * i, 2, 2), QColor(0x50, 0x50, 0x50));
    }
    p.setPen(Line(kVectorBlue, 1.5));
    p.drawLine(QPointF(8, 8), QPointF(14, 2));
    Node(p, {8, 8}, 1.5);
    Node(p, {14, 2}, 1.5);
}

QPolygonF Bolt() {
    return QPolygonF({{9.5, 0.5}, {3, 9}, {7.5, 9}, {5.5, 15.5}, {13, 6.5}, {8.5, 6.5}, {11, 0.5}});
}

void PaintOneTouch(QPainter& p) {
    p.setPen(Line(QColor(0x80, 0x50, 0x00)));
    p.setBrush(QColor(0xff, 0xd0, 0x00));
    p.drawPolygon(Bolt());
}

// An option: two sliders with their knobs under a small picture of what they set.
void PaintSliders(QPainter& p) {
    // The sliders and their knobs take the box from about y = 8.5 down, so a picture combined with
    // them has to stay above that.
    p.setPen(Line(kInk));
    p.drawLine(QPointF(1.5, 10.5), QPointF(14.5, 10.5));
    p.drawLine(QPointF(1.5, 13.5), QPointF(14.5, 13.5));
    Box(p, {4.5, 9, 2, 3}, QColor(0xd0, 0xd0, 0xd0));
    Box(p, {10.5, 12, 2, 3}, QColor(0xd0, 0xd0, 0xd0));
}

void PaintOneTouchOption(QPainter& p) {
    p.save();
    // A point (x, y) becomes (4 + x / 2, y / 2): the bolt's x of 3 to 13 turns into 5.5 to 10.5,
    // centred on 8, and its y ends at 7.75, above the sliders. The restore gives PaintSliders the
    // full box again.
    p.translate(4, 0);
    p.scale(0.5, 0.5);
    PaintOneTouch(p);
    p.restore();
    PaintSliders(p);
}

// Reduction: a dense grey polyline and the few-node line that stands for it.
void PaintReductionOption(QPainter& p) {
    Polyline(p, QPolygonF({{1.5, 8}, {3, 5}, {4.5, 7}, {6, 3}, {7.5, 5}, {9, 1.5}, {10.5, 3.5},
                           {12, 1}, {14.5, 2}}),
             Line(kRasterGrey));
    // These are the first, sixth and ninth points of the grey line above. Keep them among its
    // points, or the blue line no longer reads as a reduction of it.
    const QPolygonF reduced({{1.5, 8}, {9, 1.5}, {14.5, 2}});
    Polyline(p, reduced, Line(kVectorBlue, 1.5));
    for (QPointF at : reduced) {
        Node(p, at);
    }
    PaintSliders(p);
}

// The position in this table is the image index that ToolbarIcon receives, so the order must not
// change on its own. Too many entries fail to compile, but too few leave null pointers at the end,
// which Render would call.
constexpr std::array<PaintFunction, kToolbarImageCount> kToolbarPainters = {
    PaintOpen,       PaintSave,       PaintCut,        PaintCopy,          PaintPaste,
    PaintPrint,      PaintAbout,      PaintZoom,       PaintShowImage,     PaintShowVector,
    PaintPen,        PaintZhangSuen,  PaintStentiford, PaintCanny,         PaintVectorise,
    PaintOneTouch,   PaintOneTouchOption,              PaintReductionOption,
};

// --- the application icon, in a 64 x 64 box ---

// A scanned stroke (pixel staircase) on the left becoming a traced polyline on the right.
void PaintApplication(QPainter& p) {
    QLinearGradient ground(0, 2, 0, 62);
    ground.setColorAt(0, QColor(0xff, 0xff, 0xff));
    ground.setColorAt(1, QColor(0xc8, 0xdc, 0xf4));
    p.setPen(QPen(QColor(0x2a, 0x4d, 0x80), 2));
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(3, 3, 58, 58), 10, 10);
    for (int i = 0; i < 6; ++i) {
        // Blocks are 8 high but rise by 4, so neighbours overlap by half and the stroke has no
        // gaps. The last one, at i = 5, has its top right corner at (32, 24), where the traced
        // line begins.
        p.fillRect(QRectF(8 + 4 * i, 44 - 4 * i, 4, 8), QColor(0x58, 0x58, 0x58));
    }
    const QPolygonF traced({{32, 24}, {42, 14}, {54, 22}, {50, 50}});
    QPen line(kVectorBlue, 3);
    line.setJoinStyle(Qt::RoundJoin);
    Polyline(p, traced, line);
    for (QPointF at : traced) {
        Node(p, at, 3);
    }
}

// --- the document icon, in a 64 x 64 box ---

// A sheet of paper with its top right corner turned down, holding the application icon's
// motif: a scanned stroke and the polyline traced from it. The strokes are broad, so the
// picture still reads at 16 pixels, the size of a window's title bar.
void PaintDocument(QPainter& p) {
    const QColor edge(0x2a, 0x4d, 0x80);
    QPainterPath sheet;
    sheet.moveTo(8, 3);
    sheet.lineTo(40, 3);
    sheet.lineTo(57, 20);
    sheet.lineTo(57, 61);
    sheet.lineTo(8, 61);
    sheet.closeSubpath();
    // At 16 pixels one pixel stands for 64 / 16 = 4 units, so this outline is still one pixel wide
    // there. The turned-down corner below is drawn with the same pen.
    p.setPen(QPen(edge, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(kPaper);
    p.drawPath(sheet);
    p.setBrush(QColor(0xc8, 0xdc, 0xf4));
    p.drawPolygon(QPolygonF({{40, 3}, {40, 20}, {57, 20}}));
    for (int i = 0; i < 4; ++i) {
        p.fillRect(QRectF(14 + 6 * i, 46 - 6 * i, 6, 10), QColor(0x48, 0x48, 0x48));
    }
    const QPolygonF traced({{36, 36}, {42, 28}, {50, 34}, {48, 54}});
    QPen line(kVectorBlue, 5);
    line.setJoinStyle(Qt::RoundJoin);
    Polyline(p, traced, line);
    // Only the two ends get nodes. A node is 8 units wide here, about the distance between
    // neighbouring points of the line, so nodes at the middle points would hide much of it.
    for (QPointF at : {traced.front(), traced.back()}) {
        Node(p, at, 4);
    }
}

// Paints `paint`, drawn for a box of `logicalSize` units, into a transparent pixmap of
// `devicePixels` pixels.
QPixmap Render(PaintFunction paint, qreal logicalSize, QSize devicePixels) {
    // The image's memory starts undefined, hence the transparent fill. The scale maps the
    // painter's box to the pixels: a 16-unit box in 32 pixels gives a factor of 2. The result
    // carries no device pixel ratio; PaintedIconEngine::paint adds that.
    QImage image(devicePixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(devicePixels.width() / logicalSize, devicePixels.height() / logicalSize);
    paint(p);
    p.end();
    return QPixmap::fromImage(image);
}

// The disabled form: the same picture in grey, faded.
QPixmap Greyed(const QPixmap& pixmap) {
    // The format without premultiplied alpha lets qGray see the true colour at half-transparent
    // edges and allows the new colour to be written without rescaling it by alpha.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Greys are squeezed into the upper half: black becomes 128 and white 128 + 127 = 255.
            // Opaque alpha drops to 255 * 2 / 5 = 102, multiplied first because 2 / 5 alone is 0
            // in integers. Fully transparent pixels stay transparent.
            const int grey = 128 + qGray(row[x]) / 2;
            row[x] = qRgba(grey, grey, grey, qAlpha(row[x]) * 2 / 5);
        }
    }
    return QPixmap::fromImage(image);
}

// An icon that paints its picture at each size it is asked for, in device pixels.
class PaintedIconEngine final : public QIconEngine {
public:
    // logicalSize must be the side of the box that `paint` draws in, 16 or 64 here, as Render
    // divides by it.
    PaintedIconEngine(PaintFunction paint, qreal logicalSize, QString name)
        : m_paint(paint), m_logicalSize(logicalSize), m_name(std::move(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // The rect is in logical pixels. A 16 x 16 rect at ratio 2 asks for a 32 x 32 picture,
        // which is then marked with ratio 2 so that it again covers 16 x 16. Without the mark it
        // would come out twice as large.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap picture = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        picture.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), picture);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        if (size.isEmpty()) {
            return QPixmap();
        }
        // The picture is square: centred in a non-square request.
        const int side = std::min(size.width(), size.height());
        // The shorter side decides: a 40 x 24 request renders 24 x 24 and is framed with 8
        // transparent pixels left and right. Modes other than Disabled share the normal picture,
        // and the on/off state is ignored.
        QPixmap square = Render(m_paint, m_logicalSize, QSize(side, side));
        if (mode == QIcon::Disabled) {
            square = Greyed(square);
        }
        if (side == size.width() && side == size.height()) {
            return square;
        }
        QPixmap framed(size);
        framed.fill(Qt::transparent);
        QPainter p(&framed);
        p.drawPixmap((size.width() - side) / 2, (size.height() - side) / 2, square);
        return framed;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        // These sizes are suggestions, 16, 32 and 64 for a toolbar picture; pixmap paints other
        // sizes just as well.
        const int base = static_cast<int>(m_logicalSize);
        return {QSize(base, base), QSize(2 * base, 2 * base), QSize(4 * base, 4 * base)};
    }
    // The copy belongs to the caller. It needs no deep copying, since the engine holds a function
    // pointer, a number and a name.
    QIconEngine* clone() const override { return new PaintedIconEngine(m_paint, m_logicalSize, m_name); }
    QString key() const override { return QStringLiteral("RastovecPainted"); }
    QString iconName() override { return m_name; }
    bool isNull() override { return false; }

private:
    PaintFunction m_paint;
    qreal m_logicalSize;
    QString m_name;
};

// Falls back from the primary screen to the application and then to 1.0, so it also works with no
// screen or before the application object exists.
qreal ScreenRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : qApp ? qApp->devicePixelRatio() : 1.0;
}

// Zero, negative, NaN and infinite ratios become 1, and 12 becomes 8. PaintPicture and ZoomCursor
// rely on this when they turn sizes multiplied by the ratio into int.
qreal UsableRatio(qreal ratio) { return (ratio > 0 && std::isfinite(ratio)) ? std::min(ratio, 8.0) : 1.0; }

// A picture of `width` x `height` logical pixels painted at `ratio` device pixels per pixel.
template <typename Paint>
QPixmap PaintPicture(int width, int height, qreal ratio, Paint paint) {
    ratio = UsableRatio(ratio);
    // Rounded up so that a fractional ratio cuts nothing off: 101 pixels at 1.25 are 126.25 and
    // take 127.
    QImage image(QSize(static_cast<int>(std::ceil(width * ratio)), static_cast<int>(std::ceil(height * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, which makes the painter work in logical pixels. That is why
    // there is no explicit scale here, unlike in Render.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p);
    p.end();
    return QPixmap::fromImage(image);
}

// --- the splash and product pictures ---

// A small line drawing (a house, a wheel and the ground) in a 48 x 36 grid.
void DrawingPath(QPainterPath& path) {
    path.moveTo(4, 32);
    path.lineTo(4, 14);
    path.lineTo(16, 4);
    path.lineTo(28, 14);
    path.lineTo(28, 32);
    path.closeSubpath();
    path.addEllipse(QPointF(38, 22), 7, 7);
    // A new subpath is needed for the ground; without the move, the line would start from the
    // ellipse.
    path.moveTo(2, 32);
    path.lineTo(46, 32);
}

// The drawing as a scan: its pixels on the grid, each `cell` logical pixels wide, left of
// column `splitColumn`; right of it the same drawing as traced vectors with their nodes.
void PaintScanTurningIntoVectors(QPainter& p, QPointF origin, qreal cell, int splitColumn) {
    QPainterPath path;
    DrawingPath(path);
    QImage scan(48, 36, QImage::Format_RGB32);
    scan.fill(Qt::white);
    {
        // The inner scope ends this painter before the pixels of `scan` are read. It draws without
        // antialiasing, which gives the hard black and white steps of a scan.
        QPainter s(&scan);
        s.setPen(QPen(Qt::black, 2.2));
        s.drawPath(path);
    }
    for (int y = 0; y < scan.height(); ++y) {
        // The smaller of the two limits keeps the read inside the image when the split lies beyond
        // its 48 columns. A split of 22 paints columns 0 to 21.
        for (int x = 0; x < std::min(splitColumn, scan.width()); ++x) {
            if (qGray(scan.pixel(x, y)) < 128) {
                p.fillRect(QRectF(origin.x() + x * cell, origin.y() + y * cell, cell, cell),
                           QColor(0x48, 0x48, 0x48));
            }
        }
    }
    p.save();
    // The clip is set before the translation and scaling, so it is in the caller's coordinates.
    // With origin 8, cell 4 and split 22 it starts at 8 + 88 = 96, exactly where the last scanned
    // column ends.
    p.setClipRect(QRectF(origin.x() + splitColumn * cell, origin.y() - cell, 48 * cell, 38 * cell));
    // Half a cell of shift puts the vectors through the middle of the scanned squares: grid point
    // (28, 14) in the splash lands at (122, 92), the centre of its 4 x 4 cell.
    p.translate(origin + QPointF(cell / 2, cell / 2));
    p.scale(cell, cell);
    // The width is divided by the cell because the scale multiplies it again: 2 / 4 * 4 gives 2
    // logical pixels.
    p.setPen(QPen(kVectorBlue, 2.0 / cell));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // These points are copied by hand from DrawingPath: two house corners, the wheel's sides at 38
    // - 7 and 38 + 7, and the end of the ground. A change to the drawing has to be repeated here.
    for (QPointF at : {QPointF(28, 14), QPointF(28, 32), QPointF(31, 22), QPointF(45, 22), QPointF(46, 32)}) {
        p.setPen(Qt::NoPen);
        p.setBrush(kNodeRed);
        p.drawRect(QRectF(at.x() - 0.6, at.y() - 0.6, 1.2, 1.2));
    }
    p.restore();
}

void Background(QPainter& p, const QRectF& r) {
    QLinearGradient ground(r.topLeft(), r.bottomLeft());
    ground.setColorAt(0, QColor(0xff, 0xff, 0xff));
    ground.setColorAt(1, QColor(0xd6, 0xe4, 0xf6));
    p.fillRect(r, ground);
    p.setPen(QPen(QColor(0x2a, 0x4d, 0x80), 1));
    p.setBrush(Qt::NoBrush);
    // Moved in by half a pixel so that the one-pixel frame lies wholly inside `r` instead of being
    // half cut off at the picture's edge.
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

void Text(QPainter& p, const QRectF& box, int pixelSize, bool bold, const QColor& colour, const QString& text,
          int flags = Qt::AlignLeft | Qt::AlignVCenter) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels, not points, keeps the text in step with the fixed boxes whatever the
    // screen's dots per inch; the image's ratio scales both together.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, flags, text);
}

void PaintSplash(QPainter& p) {
    Background(p, QRectF(0, 0, kSplashWidth, kSplashHeight));
    // The drawing spans 48 * 4 = 192 pixels from x = 8 and so ends at 200, just left of the text,
    // which starts at 205.
    PaintScanTurningIntoVectors(p, QPointF(8, 34), 4, 22);
    const QColor title(0x1c, 0x35, 0x60);
    Text(p, {205, 38, 190, 44}, 36, true, title, QStringLiteral("Rastovec"));
    Text(p, {207, 82, 190, 18}, 12, false, kInk, QStringLiteral("Raster to vector conversion"));
    Text(p, {207, 102, 190, 16}, 11, false, kInk, QStringLiteral("Version %1").arg(QStringLiteral(RASTOVEC_VERSION)));
    p.setPen(QPen(QColor(0x2a, 0x4d, 0x80), 1));
    p.drawLine(QPointF(207, 128.5), QPointF(385, 128.5));
    const QColor pro(0xb0, 0x50, 0x00);
    Text(p, {207, 134, 190, 16}, 11, true, pro, QStringLiteral("Rastovec Professional Edition"));
    Text(p, {207, 150, 190, 16}, 9, false, kInk, QStringLiteral("more speed, more features, more power"));
    Text(p, {207, 166, 190, 16}, 10, false, pro, QStringLiteral("www.rastovec.example/pro"));
}

void PaintProduct(QPainter& p) {
    Background(p, QRectF(0, 0, kProductWidth, kProductHeight));
    // Contour lines of a map, traced: the professional edition's line work.
    p.save();
    p.translate(12, 34);
    for (int ring = 0; ring < 5; ++ring) {
        const qreal r = 14 + 11 * ring;
        QPen contour(ring % 2 ? kVectorBlue : QColor(0x2a, 0x8a, 0x3a), ring == 4 ? 2 : 1.2);
        p.setPen(contour);
        p.setBrush(Qt::NoBrush);
        // The ellipses share the centre (64, 60), with radii 14, 25, 36, 47 and 58 and heights of
        // 0.72 times the width. The largest reaches x = 12 + 64 + 58 = 134, short of the text
        // panel at 150.
        p.drawEllipse(QRectF(64 - r, 60 - r * 0.72, 2 * r, 1.44 * r));
    }
    p.restore();
    // The translucent white lightens the ground under the text, so it must come after the
    // background and before the words. It stops one pixel short of the top, right and bottom edges
    // to leave the frame visible.
    p.fillRect(QRectF(150, 1, kProductWidth - 151, kProductHeight - 2), QColor(255, 255, 255, 170));
    const QColor title(0x1c, 0x35, 0x60);
    Text(p, {158, 22, 146, 40}, 28, true, title, QStringLiteral("Rastovec"));
    Text(p, {160, 58, 146, 30}, 26, true, QColor(0xb0, 0x50, 0x00), QStringLiteral("Pro"));
    Text(p, {160, 96, 146, 16}, 11, false, kInk, QStringLiteral("more speed"));
    Text(p, {160, 112, 146, 16}, 11, false, kInk, QStringLiteral("more features"));
    Text(p, {160, 128, 146, 16}, 11, false, kInk, QStringLiteral("more power"));
}

} // namespace

QIcon ToolbarIcon(int imageIndex) {
    // The table lookup below does no range check of its own, so an index outside it yields an
    // empty icon here. Otherwise the returned QIcon takes ownership of the new engine.
    if (imageIndex < 0 || imageIndex >= kToolbarImageCount) {
        return QIcon();
    }
    return QIcon(new PaintedIconEngine(kToolbarPainters[static_cast<size_t>(imageIndex)], kToolbarIconSize,
                                       QStringLiteral("rastovec-toolbar-%1").arg(imageIndex)));
}

// The 64 is the side of the box PaintApplication draws in; the two must change together.
QIcon ApplicationIcon() { return QIcon(new PaintedIconEngine(PaintApplication, 64, QStringLiteral("rastovec"))); }

QIcon DocumentIcon() {
    return QIcon(new PaintedIconEngine(PaintDocument, 64, QStringLiteral("rastovec-document")));
}

// Uses the primary screen's ratio; a caller painting for another screen passes its own to the
// overload below.
QPixmap SplashPicture() { return SplashPicture(ScreenRatio()); }
QPixmap SplashPicture(qreal devicePixelRatio) {
    return PaintPicture(kSplashWidth, kSplashHeight, devicePixelRatio, PaintSplash);
}

QPixmap ProductPicture() { return ProductPicture(ScreenRatio()); }
QPixmap ProductPicture(qreal devicePixelRatio) {
    return PaintPicture(kProductWidth, kProductHeight, devicePixelRatio, PaintProduct);
}

QCursor ZoomCursor() { return ZoomCursor(ScreenRatio()); }
QCursor ZoomCursor(qreal devicePixelRatio) {
    const qreal ratio = UsableRatio(devicePixelRatio);
    const int side = static_cast<int>(std::ceil(kCursorSize * ratio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Black on a white halo, so the glass shows on dark and light pictures alike. The lens is
    // centred on the hot spot's pixel.
    const QPointF centre(kZoomCursorHotX + 0.5, kZoomCursorHotY + 0.5);
    const QPointF handleStart(centre.x() + 4.2, centre.y() + 4.2);
    const QPointF handleEnd(centre.x() + 11, centre.y() + 11);
    // The white pass must come first: its strokes are 2 wider, so one pixel of white remains on
    // both sides of the black ones. In either pass the filled lens is drawn after the handle and
    // covers its inner end.
    for (const QColor& colour : {QColor(Qt::white), QColor(Qt::black)}) {
        const qreal extra = colour == Qt::white ? 2.0 : 0.0;
        QPen handle(colour, 3 + extra, Qt::SolidLine, Qt::RoundCap);
        p.setPen(handle);
        p.drawLine(handleStart, handleEnd);
        p.setPen(QPen(colour, 1.5 + extra));
        p.setBrush(Qt::white);
        p.drawEllipse(centre, 5, 5);
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(centre.x() - 2.5, centre.y()), QPointF(centre.x() + 2.5, centre.y()));
    p.drawLine(QPointF(centre.x(), centre.y() - 2.5), QPointF(centre.x(), centre.y() + 2.5));
    p.end();
    // The hot spot uses the same constants the lens is centred on, so the point that is clicked
    // stays under the cross.
    return QCursor(QPixmap::fromImage(image), kZoomCursorHotX, kZoomCursorHotY);
}

} // namespace rastovec::desktop
