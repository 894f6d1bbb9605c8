// CRastoView: the vectorise command, the polyline reduction option and the vector information.
#include "app/rasto_view.h"

#include "app/clean_dlgs.h"
#include "app/command_router.h"
#include "app/dialog_host.h"
#include "app/rasto_app.h"
#include "app/reduction_dlg.h"
#include "core/platform.h"
#include "core/shell.h"
#include "core/window_progress.h"
#include "res/string_ids.h"
#include "ops/line_ops.h"
#include "vector/line_layer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace rastovec::app {

void CRastoView::OnVectorise() {
    // Tracing pumps events at its checkpoints: no other command may start meanwhile.
    CommandBusyScope busy;
    CRastoDoc& doc = GetDocument();
    m_selectedIds.clear();
    if (!doc.BeginStep(res::ID_VECTOR_VECTORISE, StepParts::Vectors)) return;
    const size_t linesBefore = doc.m_polylines.size();
    const int32_t lastIdBefore = doc.m_nLastFeatureId;
    {
        // The progress window lives to the end of the command: after a crowded pixel it stays
        // open until it is destroyed here.
        core::WindowProgress progress;
        core::WaitCursor wait;
        core::ShowStatusString(0, res::IDS_PROCESSING);
        // The picture before a thinning the undo list still holds gives the lines their widths
        // and colours, as one-touch's own copy does.
        const ops::Result traced = ops::Vectorise(doc.m_dibImage, doc, TraceSettingsOf(*AfxGetApp(), *this), progress,
                                                  doc.m_history.PictureBeforeThinning());
        // A failed run may have left some of its lines: that too is a step.
        doc.EndStep(traced.Succeeded() || doc.m_polylines.size() != linesBefore || doc.m_nLastFeatureId != lastIdBefore,
                    StepParts::Vectors);
        m_nLastResult = traced.Code();
        m_bLastCrowded = traced.bCrowded;
        if (m_nLastResult) {
            core::ShowStatusString(0, res::IDS_UPDATING_DISPLAY);
            InvalidateAllViews();
            core::ShowStatusString(0, res::IDS_VECTORISATION_DONE);
        } else {
            core::ShowStatusString(0, res::IDS_VECTORISATION_FAILED);
        }
    }
}

void CRastoView::OnVectorTracingOptions() {
    CRastoApp& app = *AfxGetApp();
    CTracingOptionsDlg dialog;
    dialog.m_bLineWidths = app.m_bLineWidths;
    dialog.m_fArcTolerance = static_cast<float>(app.m_dArcTolerance);
    dialog.m_bCleanJunctions = app.m_bCleanJunctions;
    dialog.m_fPruneSpurs = static_cast<float>(app.m_dPruneSpurs);
    dialog.m_fJoinAngle = static_cast<float>(app.m_dJoinAngle);
    dialog.m_fBridgeGaps = static_cast<float>(app.m_dBridgeGaps);
    dialog.m_bColourLayers = app.m_nColourLayers > 0;
    if (app.m_nColourLayers > 0) dialog.m_nColourClasses = app.m_nColourLayers;
    dialog.m_widthLayers = app.m_widthLayers;
    if (GetDialogHost().DoModal(dialog) != IDOK) return;
    app.m_bLineWidths = dialog.m_bLineWidths;
    app.m_dArcTolerance = dialog.m_fArcTolerance;
    app.m_bCleanJunctions = dialog.m_bCleanJunctions;
    app.m_dPruneSpurs = dialog.m_fPruneSpurs;
    app.m_dJoinAngle = dialog.m_fJoinAngle;
    app.m_dBridgeGaps = dialog.m_fBridgeGaps;
    app.m_nColourLayers = dialog.m_bColourLayers ? dialog.m_nColourClasses : 0;
    app.m_widthLayers = dialog.m_widthLayers;
}

void CRastoView::OnVectorReductionOption() {
    // The dialog's OK writes the settings; the result is not needed here.
    CReductionDlg dialog(*AfxGetApp(), &GetDocument());
    GetDialogHost().DoModal(dialog);
}

void CRastoView::OnVectorInformation() {
    const vector::PolylineArray& lines = GetDocument().m_polylines;
    std::string text = core::FormatText(core::LoadResString(res::IDS_VECTOR_POLYLINE_COUNT_FMT), static_cast<int>(lines.size()));
    // With lines on layers, the count of each layer in the layers' order and of the lines on
    // none; without, the count alone as always.
    const std::vector<vector::LayerRef> layers = vector::LayersOf(lines);
    if (!layers.empty()) {
        std::vector<int> counts(layers.size(), 0);
        int none = 0;
        for (const auto& line : lines) {
            const auto at = std::find_if(layers.begin(), layers.end(), [&](const vector::LayerRef& layer) {
                return line->m_pLayer && layer->name == line->m_pLayer->name;
            });
            if (at == layers.end()) ++none;
            else ++counts[static_cast<size_t>(at - layers.begin())];
        }
        for (size_t i = 0; i < layers.size(); ++i)
            text += "\n" + core::FormatText(core::LoadResString(res::IDS_VECTOR_LAYER_COUNT_FMT), layers[i]->name.c_str(),
                                            counts[i]);
        if (none > 0) text += "\n" + core::FormatText(core::LoadResString(res::IDS_VECTOR_NO_LAYER_COUNT_FMT), none);
    }
    core::MessageBoxText(text);
}

}  // namespace rastovec::app
