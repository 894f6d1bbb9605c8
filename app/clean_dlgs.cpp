// The clean-up dialogs' exchanges and range checks.
#include "app/clean_dlgs.h"

#include "app/data_exchange.h"
#include "core/message.h"
#include "core/number_text.h"
#include "core/shell.h"
#include "res/string_ids.h"
#include "vector/line_layer.h"

#include <cmath>
#include <string>

namespace rastovec::app {

namespace {
// Moves the clean-up and tracing settings between the dialogs' members and their controls. Numbers
// go through DoDataExchange, which the UpdateData calls run to show or save them; check marks,
// radio buttons and the width list stay outside that exchange and are handled in OnInitDialog and
// OnOK. Exchange calls chained with && stop at the first refused field, while fields accepted
// before it have already been stored.
constexpr int32_t kMostPixels = 100000000;
}

void CDespeckleDlg::DoDataExchange(DataExchange& dx) {
    // Showing a field returns true, so && reaches both fields then; when saving, a refused speck
    // size leaves m_nHoles as it was.
    dx.Int(res::IDC_CLEAN_SPECKS, m_nSpecks, 1, kMostPixels) && dx.Int(res::IDC_CLEAN_HOLES, m_nHoles, 0, kMostPixels);
}

void CPruneDlg::DoDataExchange(DataExchange& dx) { dx.Int(res::IDC_CLEAN_PRUNE, m_nLength, 1, 1000000); }

void CFillHolesDlg::DoDataExchange(DataExchange& dx) { dx.Int(res::IDC_CLEAN_AREA, m_nArea, 1, 1000000000); }

void CEdgesDlg::DoDataExchange(DataExchange& dx) { dx.Int(res::IDC_EDGE_THRESHOLD, m_nThreshold, 0, 255); }

void CDeskewDlg::OnInitDialog() {
    // The number as the fields write numbers, whatever the user's locale.
    const std::string found = core::FormatGeneral(std::round(m_fFound * 100.0) / 100.0, 6);
    SetItemText(res::IDC_DESKEW_FOUND, core::FormattedMessage(res::IDS_DESKEW_FOUND_FMT, found.c_str()).Text());
    UpdateData(false);
}

void CDeskewDlg::DoDataExchange(DataExchange& dx) { dx.Float(res::IDC_DESKEW_ANGLE, m_fAngle, -45.0f, 45.0f); }

void CCustomThinDlg::OnInitDialog() {
    CheckDlgButton(res::IDC_CHAIN_DESPECKLE, m_chain.bDespeckle);
    CheckDlgButton(res::IDC_CHAIN_FILL, m_chain.bFillHoles);
    CheckDlgButton(res::IDC_CHAIN_SNAP, m_chain.bSnapEdges);
    CheckRadioButton(res::IDC_CHAIN_ZHANG_SUEN, res::IDC_CHAIN_STENTIFORD,
                     m_chain.bStentiford ? res::IDC_CHAIN_STENTIFORD : res::IDC_CHAIN_ZHANG_SUEN);
    CheckDlgButton(res::IDC_CHAIN_PRUNE, m_chain.bPrune);
    UpdateData(false);
}

void CCustomThinDlg::DoDataExchange(DataExchange& dx) {
    dx.Int(res::IDC_CHAIN_SPECKS, m_chain.nSpecks, 1, kMostPixels) &&
        dx.Int(res::IDC_CHAIN_HOLES, m_chain.nHoles, 0, kMostPixels) &&
        dx.Int(res::IDC_CHAIN_AREA, m_chain.nArea, 1, 1000000000) &&
        dx.Int(res::IDC_CHAIN_LENGTH, m_chain.nLength, 1, 1000000);
}

// The marks are stored before the numbers are checked, so after a refused number m_chain already
// holds the new marks while the dialog stays open.
bool CCustomThinDlg::OnOK() {
    m_chain.bDespeckle = IsDlgButtonChecked(res::IDC_CHAIN_DESPECKLE) != 0;
    m_chain.bFillHoles = IsDlgButtonChecked(res::IDC_CHAIN_FILL) != 0;
    m_chain.bSnapEdges = IsDlgButtonChecked(res::IDC_CHAIN_SNAP) != 0;
    // Derived from the Zhang-Suen button alone: anything but that button checked means Stentiford.
    m_chain.bStentiford = IsDlgButtonChecked(res::IDC_CHAIN_ZHANG_SUEN) == 0;
    m_chain.bPrune = IsDlgButtonChecked(res::IDC_CHAIN_PRUNE) != 0;
    return UpdateData(true);
}

void CTracingOptionsDlg::OnInitDialog() {
    CheckDlgButton(res::IDC_TRACE_WIDTHS, m_bLineWidths);
    CheckDlgButton(res::IDC_TRACE_JUNCTIONS, m_bCleanJunctions);
    CheckDlgButton(res::IDC_TRACE_COLOUR_LAYERS, m_bColourLayers);
    SetItemText(res::IDC_TRACE_WIDTH_CLASSES, vector::WidthBoundsText(m_widthLayers));
    UpdateData(false);
}

void CTracingOptionsDlg::DoDataExchange(DataExchange& dx) {
    dx.Float(res::IDC_TRACE_ARCS, m_fArcTolerance, 0.0f, 100.0f) &&
        dx.Float(res::IDC_TRACE_SPURS, m_fPruneSpurs, 0.0f, 100.0f) &&
        dx.Float(res::IDC_TRACE_JOIN, m_fJoinAngle, 0.0f, 180.0f) &&
        dx.Float(res::IDC_TRACE_GAPS, m_fBridgeGaps, 0.0f, 1000.0f) &&
        dx.Int(res::IDC_TRACE_COLOUR_CLASSES, m_nColourClasses, 1, vector::kMaxColourClasses);
}

bool CTracingOptionsDlg::OnOK() {
    // The width classes first: a field that is refused keeps the dialog open, as the numbers'
    // refusals do.
    const std::string widths = GetItemText(res::IDC_TRACE_WIDTH_CLASSES);
    // Parsed into a local, so m_widthLayers keeps its old bounds if this field or a later number
    // is refused.
    std::vector<double> bounds;
    // A field that is empty or holds only spaces and tabs skips the parser and leaves bounds
    // empty, which means no layers by width.
    if (widths.find_first_not_of(" \t") != std::string::npos && !vector::ParseWidthBounds(widths, bounds)) {
        core::MessageBoxString(res::IDS_TRACE_BAD_WIDTH_CLASSES);
        SetFocusControl(res::IDC_TRACE_WIDTH_CLASSES);
        return false;
    }
    // The marks and bounds below are stored only once every number has passed; numbers accepted
    // before a refused one are already in their members.
    if (!UpdateData(true)) return false;
    m_bLineWidths = IsDlgButtonChecked(res::IDC_TRACE_WIDTHS) != 0;
    m_bCleanJunctions = IsDlgButtonChecked(res::IDC_TRACE_JUNCTIONS) != 0;
    m_bColourLayers = IsDlgButtonChecked(res::IDC_TRACE_COLOUR_LAYERS) != 0;
    m_widthLayers = std::move(bounds);
    return true;
}

}  // namespace rastovec::app
