// CGeorefDlg: the model of the Georeference (Scaling/Offset) dialog (template 215): scale X
// and Y, offset X and Y and rotation of the pixel-to-map transform, the CRS, and a table of
// control points (pixel x, y = map x, y) from which Fit computes the least-squares transform,
// each point's residual and the RMS. Pick ends the dialog to take the pixel side of the point
// being entered from a click on the view; the view then opens it again as it was (Draft).
#pragma once

#include "app/dialog_host.h"
#include "core/georef.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rastovec::app {

class CGeorefDlg : public DialogModel {
public:
    static constexpr int kTemplateId = res::IDD_GEOREFERENCE;

    // What the dialog shows while it is closed for a pick: every edit's text, the check, the
    // points and the last fit.
    struct Draft {
        std::map<int, std::string> texts;
        int nNone = 0;
        std::vector<core::ControlPoint> points;
        std::optional<core::GeoTransform> fitted;
        std::map<int, std::string> fittedTexts;  // the transform fields as the fit filled them
    };

    int DialogId() const override { return kTemplateId; }

    // Opening: the draft when there is one, else the fields from m_georef (ToScaleOffset; a
    // document in pixels shows 1, -1, 0, 0, 0 and the check "No georeferencing" set).
    void OnInitDialog() override;
    // Add: the four point fields as a new control point (refused with a message unless all
    // four are numbers); Remove: the point whose entry has the list's focus; Fit: the
    // least-squares transform into the fields, the residual after each entry and the RMS
    // (refused with a message for fewer than three points or points on one line); Pick: keeps
    // the draft, sets m_bPickRequested and ends the dialog (Cancel).
    void OnClicked(int controlId) override;
    // OK: "No georeferencing" checked gives m_result none. Else the five numbers (each checked
    // by the exchange), the transform they make, or the fitted one exactly while its fields
    // are as the fit left them, and the CRS: refused with a message (dialog stays open) for a
    // transform that cannot be inverted or a CRS that is not known.
    bool OnOK() override;

    // In: the document's georeferencing; a draft to come back to after a pick.
    std::optional<core::Georeferencing> m_georef;
    std::optional<Draft> m_draft;
    // Out: the georeferencing OK accepted (none: pixels), and whether Pick closed the dialog
    // (m_draft then holds its state).
    std::optional<core::Georeferencing> m_result;
    bool m_bPickRequested = false;

    // The list entry of a control point, with its residual once fitted (in map units, to a
    // tenth of a pixel of the fitted transform).
    static std::string PointEntry(const core::ControlPoint& point, const double* residual,
                                  const core::GeoTransform& fitted);

private:
    Draft Save() const;
    void ShowPoints(const std::vector<double>* residuals, const core::GeoTransform& fitted = {});
    std::map<int, std::string> TransformTexts() const;
    void ShowTransform(const core::GeoTransform& transform);

    std::vector<core::ControlPoint> m_points;
    std::optional<core::GeoTransform> m_fitted;
    std::map<int, std::string> m_fittedTexts;
};

}  // namespace rastovec::app
