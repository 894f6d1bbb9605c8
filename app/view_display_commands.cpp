// CRastoView: the view's own display commands — the mapping between the view and the picture,
// the zoom ladder and its commands (Fit to Window, zooming about a point), Redraw, the mouse
// modes with the pixel pen, the show toggles, the filter test, the mouse-move read-out and the
// Data Window.
#include "app/rasto_app.h"
#include "app/rasto_view.h"
#include "core/platform.h"
#include "core/shell.h"
#include "ops/georef_ops.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>

namespace rastovec::app {

namespace {

constexpr int kLadderTop = 16;  // zoom runs from 1/16 to 16

// The denominator t of a zoom 1/t below 1. Rounding keeps the ladder exact: 1 / (1/3.0f) is
// not always exactly 3 in single precision, and truncating would drop a rung.
int Denominator(float zoom) { return static_cast<int>(std::lround(1.0 / static_cast<double>(zoom))); }

// View coordinates (scroll position added) of a window point.
CRastoView::ViewPoint ToView(CRastoView::ViewPoint windowPoint, CRastoView::ViewPoint scroll) {
    return {windowPoint.x + scroll.x, windowPoint.y + scroll.y};
}

// A coordinate into the 32-bit range.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void ShowStatusFormat(int pane, unsigned formatId, int a) {
    if (const char* format = core::LoadResString(formatId)) core::ShowStatusText(pane, format, a);
}

void ShowStatusFormat(int pane, unsigned formatId, int a, int b, int c) {
    if (const char* format = core::LoadResString(formatId)) core::ShowStatusText(pane, format, a, b, c);
}

}  // namespace

// ---- the mapping between the view and the picture -------------------------------------

double CRastoView::ImageScale() const {
    const double zoom = m_fZoom;
    // The window extent of an axis is trunc(size / zoom) (in single precision, as the zoom is
    // kept); an axis whose extent would be 0 (a picture narrower than one zoomed pixel) gives
    // no ratio.
    const auto ratio = [zoom](int32_t size) {
        if (!(zoom > 0)) return 0.0;
        const auto extent = static_cast<int64_t>(static_cast<float>(size) / static_cast<float>(zoom));
        return extent > 0 ? static_cast<double>(size) / static_cast<double>(extent) : 0.0;
    };
    const double rx = ratio(m_document.m_dibImage.GetWidth()), ry = ratio(m_document.m_dibImage.GetHeight());
    if (rx > 0 && ry > 0) return std::min(rx, ry);
    if (rx > 0 || ry > 0) return std::max(rx, ry);
    return zoom > 0 ? zoom : 1.0;
}

CRastoView::ViewPoint CRastoView::ImagePointAt(ViewPoint windowPoint) const {
    const double scale = ImageScale();
    return {Clamp32(ImagePixelAt(int64_t{windowPoint.x} + m_ptScroll.x, scale)),
            Clamp32(ImagePixelAt(int64_t{windowPoint.y} + m_ptScroll.y, scale))};
}

// ---- zoom ladder ----------------------------------------------------------------------

void CRastoView::ZoomInStep() {
    if (m_fZoom >= 1.0f) {
        m_fZoom = std::min(m_fZoom + 1.0f, static_cast<float>(kLadderTop));
        return;
    }
    const int t = m_fZoom > 0.0f ? Denominator(m_fZoom) : 3;
    m_fZoom = 1.0f / static_cast<float>(std::min(t - 1, kLadderTop));
}

void CRastoView::ZoomOutStep() {
    if (m_fZoom > 1.0f) {
        m_fZoom -= 1.0f;
        return;
    }
    // Zoom 1 (and a zoom that is no scale at all, 0 or below) steps to 1/2.
    const int t = (m_fZoom <= 0.0f || m_fZoom == 1.0f) ? 1 : Denominator(m_fZoom);
    m_fZoom = 1.0f / static_cast<float>(std::min(t + 1, kLadderTop));
}

void CRastoView::SetScrollSizesDefault(ViewSize total) {
    // The scroll bars' own defaults: a page is a tenth of the whole, a line a tenth of a page.
    const ViewSize page{total.cx / 10, total.cy / 10};
    m_scrollSizes = {total, page, {page.cx / 10, page.cy / 10}};
}

void CRastoView::OnInitialUpdate() {
    Invalidate();
    SetScrollSizesDefault({m_document.m_dibImage.GetWidth(), m_document.m_dibImage.GetHeight()});
}

void CRastoView::ApplyZoom(int32_t x, int32_t y) {
    // The scroll range is the picture as drawn: at a zoom that does not divide the picture's
    // size the drawing's scale is a little more than the zoom (16.09 for 1,400 pixels at 16),
    // and a range of size × zoom would leave its last columns and rows out of reach.
    const double scale = ImageScale();
    const ViewSize total{Clamp32(ViewStartOf(m_document.m_dibImage.GetWidth(), scale)),
                         Clamp32(ViewStartOf(m_document.m_dibImage.GetHeight(), scale))};
    m_scrollSizes = {total, {total.cx / 2, total.cy / 2}, {total.cx / 10, total.cy / 10}};
    // Where the client area shows the whole picture there is no scrolling; elsewhere the
    // scroll bars keep the position inside their range.
    if (m_szClient.cx < total.cx) m_ptScroll.x = std::clamp(x, 0, total.cx - m_szClient.cx);
    if (m_szClient.cy < total.cy) m_ptScroll.y = std::clamp(y, 0, total.cy - m_szClient.cy);
    Invalidate();
}

void CRastoView::ZoomAbout(ViewPoint windowPoint, int rungs) {
    // The picture point at the middle of the device pixel under the pointer.
    const double before = ImageScale();
    const double px = (static_cast<double>(windowPoint.x) + m_ptScroll.x + 0.5) / before;
    const double py = (static_cast<double>(windowPoint.y) + m_ptScroll.y + 0.5) / before;
    const float old = m_fZoom;
    for (; rungs > 0; --rungs) ZoomInStep();
    for (; rungs < 0; ++rungs) ZoomOutStep();
    if (m_fZoom == old) return;
    // The scroll position that puts that point back at the middle of the same device pixel.
    const double after = ImageScale();
    const auto scroll = [after](double p, int32_t window) { return Clamp32(std::llround(p * after - 0.5 - window)); };
    ApplyZoom(scroll(px, windowPoint.x), scroll(py, windowPoint.y));
}

void CRastoView::OnViewZoomIn() {
    ZoomInStep();
    ZoomInStep();
    ApplyZoom(m_szClient.cx / 2, m_szClient.cy / 2);
}

void CRastoView::OnViewZoomOut() {
    ZoomOutStep();
    ZoomOutStep();
    ApplyZoom(m_szClient.cx / 2, m_szClient.cy / 2);
}

void CRastoView::OnViewZoomReset() {
    m_fZoom = 1.0f;
    SetScrollSizesDefault({m_document.m_dibImage.GetWidth(), m_document.m_dibImage.GetHeight()});
    Invalidate();
}

void CRastoView::OnViewZoomFit() {
    const int32_t w = m_document.m_dibImage.GetWidth(), h = m_document.m_dibImage.GetHeight();
    if (w <= 0 || h <= 0 || m_szClient.cx <= 0 || m_szClient.cy <= 0) return;
    // Down the ladder from its top: the first rung whose drawn picture (the scroll range) fits.
    const auto fits = [&] {
        const double scale = ImageScale();
        return ViewStartOf(w, scale) <= m_szClient.cx && ViewStartOf(h, scale) <= m_szClient.cy;
    };
    m_fZoom = static_cast<float>(kLadderTop);
    while (!fits() && m_fZoom > 1.0f / static_cast<float>(kLadderTop)) ZoomOutStep();
    m_ptScroll = {0, 0};
    ApplyZoom(0, 0);
}

void CRastoView::OnViewRedraw() { Invalidate(); }

// ---- mouse modes ----------------------------------------------------------------------

void CRastoView::OnViewZoomMode() {
    m_bZoomMode = !m_bZoomMode;
    m_bPenMode = 0;
    m_brushTool = BrushTool::None;
    if (m_bZoomMode) m_linePick = LinePick::None;
}

void CRastoView::OnEditWithPen() {
    m_bPenMode = 1;
    m_bZoomMode = 0;
    m_brushTool = BrushTool::None;
    m_linePick = LinePick::None;
    core::ShowStatusString(0, res::IDS_PEN_CLICK_ON_IMAGE);
}

void CRastoView::OnLButtonDown(ViewPoint windowPoint) {
    if (m_bGeorefPick) {
        OnGeorefPick(windowPoint);
    } else if (m_brushTool != BrushTool::None) {
        BeginStroke(windowPoint);
    } else if (m_bPenMode) {
        OnPenClick(windowPoint);
    } else if (m_bZoomMode) {
        const ViewPoint at = ToView(windowPoint, m_ptScroll);  // at the old zoom
        ZoomInStep();
        ApplyZoom(at.x, at.y);
    } else if (m_bSelectMode) {
        OnSelectionClick(windowPoint);
    } else if (m_linePick != LinePick::None) {
        OnLinePickClick(windowPoint);
    }
}

void CRastoView::OnRButtonUp(ViewPoint windowPoint) {
    if (m_bGeorefPick) {
        m_bGeorefPick = false;
        OnVectorGeoreference();
    } else if (m_bPenMode) {
        m_bPenMode = 0;
        ShowStatusFormat(0, res::IDS_EDIT_IMAGE_MODE_FMT, 0);
    } else if (m_bZoomMode) {
        const ViewPoint at = ToView(windowPoint, m_ptScroll);
        ZoomOutStep();
        ApplyZoom(at.x, at.y);
    } else if (m_bSelectMode) {
        OnSelectionRightButtonUp();
    } else if (m_linePick != LinePick::None) {
        OnLinePickRightButtonUp();
    }
}

void CRastoView::OnPenClick(ViewPoint windowPoint) {
    ShowStatusFormat(0, res::IDS_EDIT_IMAGE_MODE_FMT, 0);
    // The pixel drawn under the cursor, by the drawing's own mapping.
    const ViewPoint pixel = ImagePointAt(windowPoint);
    const int32_t ix = pixel.x, iy = pixel.y;
    // The picture counts columns and rows from 1, the click from 0: ix + 1, iy + 1 is the
    // pixel under the cursor, so the clicked pixel turns black (the top row and left column
    // can be edited too). Outside the picture, or without black in its colour table, nothing
    // changes and the read-back stays 0, 0, 0.
    core::DibImage& image = m_document.m_dibImage;
    const bool inside = ix >= 0 && iy >= 0 && ix < image.GetWidth() && iy < image.GetHeight();
    // Each click is a step of its own, holding the one row it changes.
    if (inside && !m_document.BeginStep(res::ID_EDIT_WITH_PEN, StepParts::Picture, {iy + 1, 1})) return;
    if (inside) image.SetPixel(ix + 1, iy + 1, 0, 0, 0);
    if (inside) m_document.EndStep(true, StepParts::Picture);
    uint8_t red = 0, green = 0, blue = 0;
    if (inside) image.GetPixel(ix + 1, iy + 1, &red, &green, &blue);
    if (inside && onPictureRowChanged) onPictureRowChanged(iy);
    // Six image pixels around the edited one.
    InvalidateRect(WindowRectOfPixels(ix - 3, iy - 3, ix + 3, iy + 3));
    m_document.UpdateAllViews(this, 0);
    m_document.SetModifiedFlag(true);
    ShowStatusFormat(0, res::IDS_PEN_NEW_VALUE_FMT, red, green, blue);
}

CRastoView::ViewRect CRastoView::WindowRectOfPixels(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    const double scale = ImageScale();
    const auto start = [scale](int32_t v, int32_t scroll) { return Clamp32(ViewStartOf(v, scale) - scroll); };
    return {start(left, m_ptScroll.x), start(top, m_ptScroll.y), start(right, m_ptScroll.x), start(bottom, m_ptScroll.y)};
}

void CRastoView::OnMouseMove(ViewPoint windowPoint, uint32_t screenColour) {
    const ViewPoint pixel = ImagePointAt(windowPoint);
    // A georeferenced picture shows where the pixel's centre lies on the map.
    if (const std::optional<core::Georeferencing>& georef = m_document.m_georef) {
        const core::MapPoint at = core::Apply(georef->transform, pixel.x, pixel.y);
        core::ShowStatusText(1, "X %s, Y %s", ops::MapCoordinateText(at.x, georef->transform).c_str(),
                             ops::MapCoordinateText(at.y, georef->transform).c_str());
    } else {
        core::ShowStatusText(1, "X %d, Y %d", pixel.x, pixel.y);
    }
    ShowStatusFormat(0, res::IDS_PIXEL_COLOUR_FMT, static_cast<int>(screenColour & 0xFF),
                     static_cast<int>((screenColour >> 8) & 0xFF), static_cast<int>((screenColour >> 16) & 0xFF));
}

// ---- show toggles and the filter ------------------------------------------------------

void CRastoView::OnViewShowEndNodes() {
    m_bShowEndNodes = !m_bShowEndNodes;
    Invalidate();
}

void CRastoView::OnViewShowLineIds() {
    m_bShowLineIds = !m_bShowLineIds;
    Invalidate();
}

void CRastoView::OnViewShowLineWidths() {
    m_bShowLineWidths = !m_bShowLineWidths;
    Invalidate();
}

void CRastoView::OnUpdateViewShowLineWidths(CommandUi& ui) { ui.bChecked = m_bShowLineWidths != 0; }

void CRastoView::OnViewShowLineColour() {
    m_bShowLineColour = !m_bShowLineColour;
    Invalidate();
}

void CRastoView::OnUpdateViewShowLineColour(CommandUi& ui) { ui.bChecked = m_bShowLineColour != 0; }

void CRastoView::OnViewShowImage() {
    m_bShowImage = !m_bShowImage;
    Invalidate();
}

void CRastoView::OnViewShowVectors() {
    m_bShowVectors = !m_bShowVectors;
    Invalidate();
}

void CRastoView::OnViewFilterMode() {
    m_bFilterMode = !m_bFilterMode;
    Invalidate();
}

void CRastoView::OnUpdateViewZoomMode(CommandUi& ui) { ui.bChecked = m_bZoomMode != 0; }
void CRastoView::OnUpdateViewShowEndNodes(CommandUi& ui) { ui.bChecked = m_bShowEndNodes != 0; }
void CRastoView::OnUpdateViewShowLineIds(CommandUi& ui) { ui.bChecked = m_bShowLineIds != 0; }
void CRastoView::OnUpdateViewShowImage(CommandUi& ui) { ui.bChecked = m_bShowImage != 0; }
void CRastoView::OnUpdateViewShowVectors(CommandUi& ui) { ui.bChecked = m_bShowVectors != 0; }
void CRastoView::OnUpdateViewFilterMode(CommandUi& ui) { ui.bChecked = m_bFilterMode != 0; }

bool CRastoView::IsShown(int32_t id) const {
    if (!m_bFilterMode) return true;
    return std::find(m_showIds.begin(), m_showIds.end(), static_cast<uint32_t>(id)) != m_showIds.end();
}

CRastoView::LineMarks::LineMarks(const CRastoView& view)
    : m_selected(view.m_selectedIds), m_shown(view.m_showIds), m_bFilter(view.m_bFilterMode != 0) {
    std::sort(m_selected.begin(), m_selected.end());
    std::sort(m_shown.begin(), m_shown.end());
}

bool CRastoView::LineMarks::IsSelected(int32_t id) const {
    return std::binary_search(m_selected.begin(), m_selected.end(), id);
}

bool CRastoView::LineMarks::IsShown(int32_t id) const {
    return !m_bFilter || std::binary_search(m_shown.begin(), m_shown.end(), static_cast<uint32_t>(id));
}

// ---- Data Window ----------------------------------------------------------------------

std::string DataWindowPath(const std::string& documentPath) {
    // Only a dot of the file name starts its extension: "/maps/v1.2/sheet" has none, and its
    // text file is "/maps/v1.2/sheet.TXT", not "/maps/v1.TXT".
    const size_t nameStart = documentPath.find_last_of('/') + 1;  // 0 when there is no "/"
    const size_t dot = documentPath.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot > nameStart;  // ".profile" is a name
    return (hasExtension ? documentPath.substr(0, dot) : documentPath) + ".TXT";
}

std::string FindDataWindowFile(const std::string& textPath) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path wanted(textPath);
    if (fs::is_regular_file(wanted, error)) return textPath;
    // Another spelling of the extension, in practice the ".txt" Save Vector As writes; the
    // lower-case one first, then any other in name order, so the choice does not depend on
    // the order the folder lists its files in.
    fs::path lower = wanted;
    lower.replace_extension(".txt");
    if (fs::is_regular_file(lower, error)) return lower.string();
    const std::string stem = wanted.stem().string();
    const auto isText = [](const std::string& extension) {
        return extension.size() == 4 && extension[0] == '.' &&
               std::equal(extension.begin() + 1, extension.end(), "txt",
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    std::vector<std::string> found;
    const fs::path folder = wanted.has_parent_path() ? wanted.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path name = it->path().filename();
        if (name.stem().string() == stem && isText(name.extension().string()) && it->is_regular_file(error))
            found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

void CRastoView::OnWindowDataWindow() {
    // The editor gets the file name as one argument of its own: blanks, quotes or shell
    // characters in the name stay part of the name. Nothing is reported when it fails to
    // start; a text file that is not there is, instead of an editor showing nothing.
    const std::string textPath = DataWindowPath(m_document.GetPathName());
    const std::string existing = FindDataWindowFile(textPath);
    if (existing.empty()) {
        if (const char* format = core::LoadResString(res::IDS_CANNOT_OPEN_FILE_FOR_LOADING_FMT))
            core::MessageBoxText(core::FormatText(format, textPath.c_str()));
        return;
    }
    core::GetPlatform().StartProcess({AfxGetApp()->m_strTextEditor, existing});
}

}  // namespace rastovec::app
