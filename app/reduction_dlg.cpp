// CReductionDlg: opening, and the exchange and range check of OK.
#include "app/reduction_dlg.h"

#include "app/data_exchange.h"
#include "app/rasto_view.h"
#include "enhance/grey_threshold.h"

namespace rastovec::app {

namespace {

// The tolerance times 10, truncated. A tolerance the dialog could never have stored (set by
// the batch tool, say) is held to what the field can show rather than overflowing it.
uint32_t TruncatedTenths(double tolerance) {
    const double tenths = tolerance * 10;
    if (!(tenths > 0)) return 0;
    if (tenths >= 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(tenths);
}

}  // namespace

void CReductionDlg::OnInitDialog() {
    m_bSmooth = m_app.m_bSmoothPolylines;
    m_bReduce = m_app.m_bReducePolylines;
    m_nTolTenths = TruncatedTenths(m_app.m_dReductionTolerance);
    if (m_pDocument) {
        m_nRemaining = m_pDocument->m_nLinesRemaining;
        m_nSaved = m_pDocument->m_nLinesSaved;
    }
    UpdateData(false);
}

void CReductionDlg::DoDataExchange(DataExchange& dx) {
    dx.UInt(kIdcTolerance, m_nTolTenths, kMinTolTenths, kMaxTolTenths);
    dx.Check(kIdcReduce, m_bReduce);
    // The statistics edits are read-only and hold what opening put there.
    dx.Int(kIdcRemaining, m_nRemaining);
    dx.Int(kIdcSaved, m_nSaved);
    dx.Check(kIdcSmooth, m_bSmooth);
}

bool CReductionDlg::OnOK() {
    if (!UpdateData(true)) return false;
    m_app.m_bSmoothPolylines = m_bSmooth;
    m_app.m_bReducePolylines = m_bReduce;
    m_app.m_dReductionTolerance = m_nTolTenths * 0.1;
    return true;
}

ops::TraceSettings TraceSettingsOf(const CRastoApp& app) {
    ops::TraceSettings settings{app.m_bSmoothPolylines != 0, app.m_bReducePolylines != 0, app.m_dReductionTolerance};
    settings.bLineWidths = app.m_bLineWidths;
    settings.dArcTolerance = app.m_dArcTolerance;
    settings.bCleanJunctions = app.m_bCleanJunctions;
    settings.dPruneSpurs = app.m_dPruneSpurs;
    settings.dJoinAngle = app.m_dJoinAngle;
    settings.dBridgeGaps = app.m_dBridgeGaps;
    settings.nColourLayers = app.m_nColourLayers;
    settings.widthLayers = app.m_widthLayers;
    return settings;
}

ops::TraceSettings TraceSettingsOf(const CRastoApp& app, const CRastoView& view) {
    ops::TraceSettings settings = TraceSettingsOf(app);
    if (view.m_dwLowerBound != 0 || view.m_dwUpperBound != 0xFFFFFF) {
        // The view packs red in the lowest byte, the layers red in the highest.
        const auto rgb = [](uint32_t packed) {
            return uint32_t{enhance::PackedRed(packed)} << 16 | uint32_t{enhance::PackedGreen(packed)} << 8 |
                   enhance::PackedBlue(packed);
        };
        settings.colourRange = vector::ColourRange{rgb(view.m_dwLowerBound), rgb(view.m_dwUpperBound)};
    }
    return settings;
}

}  // namespace rastovec::app
