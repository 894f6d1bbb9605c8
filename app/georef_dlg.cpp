// CGeorefDlg: opening from the document or a draft, the control-point buttons, and OK.
#include "app/georef_dlg.h"

#include "app/data_exchange.h"
#include "core/number_text.h"
#include "core/shell.h"
#include "ops/georef_ops.h"
#include "res/string_ids.h"

namespace rastovec::app {

namespace {

// ShowTransform fills these fields by index from its own values array, so the order scale X, scale
// Y, offset X, offset Y, rotation must be the same in both places.
constexpr int kTransformFields[] = {res::IDC_GEOREF_SCALE_X, res::IDC_GEOREF_SCALE_Y, res::IDC_GEOREF_OFFSET_X,
                                    res::IDC_GEOREF_OFFSET_Y, res::IDC_GEOREF_ROTATION};
// Pixel x and y, then map x and y: the Add button reads the fields in this order and passes the
// four numbers on as one control point.
constexpr int kPointFields[] = {res::IDC_GEOREF_PIXEL_X, res::IDC_GEOREF_PIXEL_Y, res::IDC_GEOREF_MAP_X,
                                res::IDC_GEOREF_MAP_Y};

std::string Number(double value) { return FormatField(FieldKind::Double, value); }

}  // namespace

std::string CGeorefDlg::PointEntry(const core::ControlPoint& p, const double* residual,
                                   const core::GeoTransform& fitted) {
    std::string entry = Number(p.x) + ", " + Number(p.y) + " = " + Number(p.X) + ", " + Number(p.Y);
    // To a tenth of a pixel on the map: the rounding noise of a fit far from the origin is no
    // residual.
    if (residual) entry += "   (" + ops::MapCoordinateText(*residual, fitted) + ")";
    return entry;
}

void CGeorefDlg::ShowTransform(const core::GeoTransform& transform) {
    const core::ScaleOffset s = core::ToScaleOffset(transform);
    const double values[] = {s.sx, s.sy, s.ox, s.oy, s.rotation};
    for (size_t i = 0; i < std::size(kTransformFields); ++i) SetItemText(kTransformFields[i], Number(values[i]));
}

std::map<int, std::string> CGeorefDlg::TransformTexts() const {
    std::map<int, std::string> texts;
    for (const int id : kTransformFields) texts[id] = GetItemText(id);
    return texts;
}

// Rebuilds the whole list from m_points, so entry i is point i; the Remove button relies on that
// when it uses the list's index on m_points. When residuals are given there must be one for each
// point. Without them the RMS text is cleared too, since it belongs to a fit.
void CGeorefDlg::ShowPoints(const std::vector<double>* residuals, const core::GeoTransform& fitted) {
    ListResetContent(res::IDC_GEOREF_POINTS);
    for (size_t i = 0; i < m_points.size(); ++i)
        ListAddString(res::IDC_GEOREF_POINTS,
                      PointEntry(m_points[i], residuals ? &(*residuals)[i] : nullptr, fitted));
    if (!residuals) SetItemText(res::IDC_GEOREF_RMS, "");
}

// Residuals are not kept in the draft; OnInitDialog computes them again from the points.
CGeorefDlg::Draft CGeorefDlg::Save() const {
    Draft draft;
    for (const int id : kTransformFields) draft.texts[id] = GetItemText(id);
    for (const int id : kPointFields) draft.texts[id] = GetItemText(id);
    draft.texts[res::IDC_GEOREF_CRS] = GetItemText(res::IDC_GEOREF_CRS);
    draft.texts[res::IDC_GEOREF_RMS] = GetItemText(res::IDC_GEOREF_RMS);
    draft.nNone = IsDlgButtonChecked(res::IDC_GEOREF_NONE);
    draft.points = m_points;
    draft.fitted = m_fitted;
    draft.fittedTexts = m_fittedTexts;
    return draft;
}

void CGeorefDlg::OnInitDialog() {
    if (m_draft) {
        for (const auto& [id, text] : m_draft->texts) SetItemText(id, text);
        CheckDlgButton(res::IDC_GEOREF_NONE, m_draft->nNone);
        m_points = m_draft->points;
        m_fitted = m_draft->fitted;
        m_fittedTexts = m_draft->fittedTexts;
        // ShowPoints(nullptr) below empties the RMS field, so the text just restored from the
        // draft is held here and written back at the end.
        const std::string rms = GetItemText(res::IDC_GEOREF_RMS);
        ShowPoints(nullptr);
        // The residuals shown belong to the fit, which still holds while no point changed.
        if (m_fitted) {
            const core::ControlPointFit fit = core::FitControlPoints(m_points);
            if (fit.status == core::FitStatus::Fitted) ShowPoints(&fit.residuals, fit.transform);
        }
        SetItemText(res::IDC_GEOREF_RMS, rms);
        // The draft is used up: unless another one is set, the next opening starts from m_georef.
        m_draft.reset();
        return;
    }
    ShowTransform(m_georef ? m_georef->transform : core::FromScaleOffset({1.0, -1.0, 0.0, 0.0, 0.0}));
    SetItemText(res::IDC_GEOREF_CRS, m_georef ? m_georef->crs : std::string());
    CheckDlgButton(res::IDC_GEOREF_NONE, m_georef ? 0 : 1);
    ShowPoints(nullptr);
}

void CGeorefDlg::OnClicked(int controlId) {
    switch (controlId) {
    case res::IDC_GEOREF_ADD: {
        double v[4] = {};
        for (size_t i = 0; i < 4; ++i) {
            // The point is added only after all four fields have been read, so a refusal at the
            // third field leaves the list and the typed texts as they were.
            if (!core::ReadDecimalDouble(GetItemText(kPointFields[i]), &v[i])) {
                core::MessageBoxString(res::IDS_GEOREF_POINT_FIELDS);
                SetFocusControl(kPointFields[i]);
                return;
            }
        }
        m_points.push_back({v[0], v[1], v[2], v[3]});
        for (const int id : kPointFields) SetItemText(id, "");
        // The old fit does not cover the new point. The transform fields keep their numbers, but
        // OnOK now builds the transform from those texts.
        m_fitted.reset();
        ShowPoints(nullptr);
        return;
    }
    case res::IDC_GEOREF_REMOVE: {
        const int index = ListGetCaretIndex(res::IDC_GEOREF_POINTS);
        // The index is -1 when no entry has the list's focus; the press then does nothing.
        if (index < 0 || index >= static_cast<int>(m_points.size())) return;
        m_points.erase(m_points.begin() + index);
        m_fitted.reset();
        ShowPoints(nullptr);
        return;
    }
    case res::IDC_GEOREF_FIT: {
        core::ControlPointFit fit;
        const ops::Result fitted = ops::FitControlPoints(m_points, &fit);
        // A refused fit returns before anything is changed, so an earlier fit and its residuals
        // stay in place.
        if (!fitted.Succeeded()) {
            core::MessageBoxText(fitted.message.Text());
            return;
        }
        ShowTransform(fit.transform);
        ShowPoints(&fit.residuals, fit.transform);
        const std::string rms = ops::MapCoordinateText(fit.rms, fit.transform);
        SetItemText(res::IDC_GEOREF_RMS, core::FormattedMessage(res::IDS_GEOREF_RMS_FMT, rms.c_str()).Text());
        // With this check left on, OnOK would return no georeferencing and drop the fit.
        CheckDlgButton(res::IDC_GEOREF_NONE, 0);
        m_fitted = fit.transform;
        // Must come after ShowTransform, because it records the texts the fit put into the fields,
        // for OnOK to compare with.
        m_fittedTexts = TransformTexts();
        return;
    }
    case res::IDC_GEOREF_PICK:
        // The state is saved before the dialog ends. The host returns IDCANCEL here as for a real
        // Cancel, so m_bPickRequested is what tells the two apart.
        m_draft = Save();
        m_bPickRequested = true;
        PressCancel();
        return;
    default:
        return;
    }
}

bool CGeorefDlg::OnOK() {
    // Returns before the number fields are read, so unreadable text in them does not keep the
    // dialog open.
    if (IsDlgButtonChecked(res::IDC_GEOREF_NONE)) {
        m_result.reset();
        return true;
    }
    core::ScaleOffset s;
    DataExchange dx(*this, true);
    dx.Double(res::IDC_GEOREF_SCALE_X, s.sx);
    dx.Double(res::IDC_GEOREF_SCALE_Y, s.sy);
    dx.Double(res::IDC_GEOREF_OFFSET_X, s.ox);
    dx.Double(res::IDC_GEOREF_OFFSET_Y, s.oy);
    dx.Double(res::IDC_GEOREF_ROTATION, s.rotation);
    if (dx.Failed()) {
        SetFocusControl(dx.FailedControl());
        return false;
    }
    core::Georeferencing georef;
    // The comparison is by text, not by value: if the fit left "2" and the user makes it "2.0",
    // the transform is built from the five fields. Putting the old text back brings the fitted
    // transform back into use.
    georef.transform = m_fitted && TransformTexts() == m_fittedTexts ? *m_fitted : core::FromScaleOffset(s);
    georef.crs = GetItemText(res::IDC_GEOREF_CRS);
    // Blanks around a pasted code are no part of it.
    while (!georef.crs.empty() && (georef.crs.back() == ' ' || georef.crs.back() == '\t')) georef.crs.pop_back();
    while (!georef.crs.empty() && (georef.crs.front() == ' ' || georef.crs.front() == '\t')) georef.crs.erase(0, 1);
    const ops::Result checked = ops::CheckGeoreferencing(georef);
    if (!checked.Succeeded()) {
        core::MessageBoxText(checked.message.Text());
        // A singular transform sends the focus to scale X; every other refusal is put down to the
        // CRS field.
        SetFocusControl(checked.message.id == res::IDS_GEOREF_SINGULAR ? res::IDC_GEOREF_SCALE_X : res::IDC_GEOREF_CRS);
        return false;
    }
    // Set only once all checks have passed, so a refused OK leaves m_result untouched.
    m_result = georef;
    return true;
}

}  // namespace rastovec::app
