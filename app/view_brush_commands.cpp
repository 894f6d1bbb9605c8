// CRastoView: Pen Brush (32840) and Eraser (32839), round brushes dragged over the picture.
#include "app/brush_dlg.h"
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace rastovec::app {

void CRastoView::ChooseBrush(BrushTool tool, unsigned commandId) {
    (void)commandId;
    CRastoApp& app = *AfxGetApp();
    CBrushDlg dialog;
    dialog.m_nDiameter = std::clamp(app.m_nBrushDiameter, CBrushDlg::kMinDiameter, CBrushDlg::kMaxDiameter);
    if (GetDialogHost().DoModal(dialog) != IDOK) return;  // the tool as it was
    app.m_nBrushDiameter = dialog.m_nDiameter;
    EndStroke();
    m_brushTool = tool;
    m_linePick = LinePick::None;
    m_bPenMode = 0;
    m_bZoomMode = 0;
    m_bSelectMode = 0;
}

void CRastoView::OnImagePenBrush() { ChooseBrush(BrushTool::Ink, res::ID_IMAGE_PEN_BRUSH); }
void CRastoView::OnImageEraser() { ChooseBrush(BrushTool::Background, res::ID_IMAGE_ERASER); }
void CRastoView::OnUpdateImagePenBrush(CommandUi& ui) {
    ui.bEnabled = true;
    ui.bChecked = m_brushTool == BrushTool::Ink;
}
void CRastoView::OnUpdateImageEraser(CommandUi& ui) {
    ui.bEnabled = true;
    ui.bChecked = m_brushTool == BrushTool::Background;
}

double CRastoView::BrushScreenDiameter() const { return AfxGetApp()->m_nBrushDiameter * ImageScale(); }

namespace {

// The picture point (continuous, 0 at the picture's left and top edges) under a window point:
// the middle of the device pixel the pointer is on.
std::pair<double, double> PicturePoint(const CRastoView& view, CRastoView::ViewPoint windowPoint) {
    const double scale = view.ImageScale();
    return {(windowPoint.x + view.m_ptScroll.x + 0.5) / scale, (windowPoint.y + view.m_ptScroll.y + 0.5) / scale};
}

}  // namespace

void CRastoView::BeginStroke(ViewPoint windowPoint) {
    EndStroke();
    if (m_document.m_dibImage.IsEmpty()) return;
    const auto [x, y] = PicturePoint(*this, windowPoint);
    m_stroke.bActive = true;
    m_stroke.x = x;
    m_stroke.y = y;
    PaintStroke(x, y);
}

void CRastoView::OnLButtonDrag(ViewPoint windowPoint) {
    if (!m_stroke.bActive) return;
    const auto [x, y] = PicturePoint(*this, windowPoint);
    PaintStroke(x, y);
}

void CRastoView::OnLButtonUp(ViewPoint windowPoint) {
    if (!m_stroke.bActive) return;
    OnLButtonDrag(windowPoint);
    EndStroke();
}

// Paints the capsule from the last point to (x, y): every pixel whose centre is within half
// the diameter of the segment between them.
void CRastoView::PaintStroke(double x, double y) {
    core::DibImage& image = m_document.m_dibImage;
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    const double r = AfxGetApp()->m_nBrushDiameter / 2.0;
    const double x0 = m_stroke.x, y0 = m_stroke.y;
    m_stroke.x = x;
    m_stroke.y = y;
    const int32_t left = std::max(0, static_cast<int32_t>(std::floor(std::min(x0, x) - r)));
    const int32_t right = std::min(w - 1, static_cast<int32_t>(std::ceil(std::max(x0, x) + r)));
    const int32_t top = std::max(0, static_cast<int32_t>(std::floor(std::min(y0, y) - r)));
    const int32_t bottom = std::min(h - 1, static_cast<int32_t>(std::ceil(std::max(y0, y) + r)));
    if (left > right || top > bottom) return;
    const double dx = x - x0, dy = y - y0, length2 = dx * dx + dy * dy;
    const uint8_t value = m_brushTool == BrushTool::Ink ? 0 : 255;
    const size_t stride = static_cast<size_t>(image.GetStride());
    for (int32_t py = top; py <= bottom; ++py) {
        bool rowChanged = false;
        for (int32_t px = left; px <= right; ++px) {
            // The centre's distance to the segment.
            const double cx = px + 0.5, cy = py + 0.5;
            double t = length2 > 0 ? ((cx - x0) * dx + (cy - y0) * dy) / length2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = cx - (x0 + t * dx), ey = cy - (y0 + t * dy);
            if (ex * ex + ey * ey > r * r) continue;
            uint8_t red = 0, green = 0, blue = 0;
            image.GetPixel(px + 1, py + 1, &red, &green, &blue);
            if (red == value && green == value && blue == value) continue;
            // The row as it was, before the stroke first changes it.
            const auto [it, fresh] = m_stroke.before.try_emplace(py + 1);
            if (fresh) {
                const uint8_t* bits = image.RowBits(py + 1);
                it->second.assign(bits, bits + stride);
            }
            if (image.SetPixel(px + 1, py + 1, value, value, value)) rowChanged = true;
        }
        if (rowChanged && onPictureRowChanged) onPictureRowChanged(py);
    }
    // The touched rectangle here, and the other windows.
    InvalidateRect(WindowRectOfPixels(left, top, right + 1, bottom + 1));
    m_document.UpdateAllViews(this, 0);
}

void CRastoView::EndStroke() {
    if (!m_stroke.bActive) return;
    m_stroke.bActive = false;
    if (m_stroke.before.empty()) return;  // nothing changed: no step
    // One step holding the rows from the first to the last one touched as they were: those
    // the stroke changed from their saved bytes, the others as they still are.
    core::DibImage& image = m_document.m_dibImage;
    const size_t stride = static_cast<size_t>(image.GetStride());
    const int32_t first = m_stroke.before.begin()->first, last = m_stroke.before.rbegin()->first;
    std::vector<uint8_t> before;
    try {
        before.resize(static_cast<size_t>(last - first + 1) * stride);
        for (int32_t row = first; row <= last; ++row) {
            const auto it = m_stroke.before.find(row);
            const uint8_t* bytes = it != m_stroke.before.end() ? it->second.data() : image.RowBits(row);
            std::memcpy(before.data() + static_cast<size_t>(row - first) * stride, bytes, stride);
        }
    } catch (const std::bad_alloc&) {
        before.clear();
    }
    m_stroke.before.clear();
    const unsigned command = m_brushTool == BrushTool::Background ? res::ID_IMAGE_ERASER : res::ID_IMAGE_PEN_BRUSH;
    if (!before.empty()) m_document.m_history.BeginRows(command, {first, last - first + 1}, std::move(before));
    m_document.EndStep(true, StepParts::Picture);
    m_document.SetModifiedFlag(true);
}

}  // namespace rastovec::app
