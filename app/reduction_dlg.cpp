// CReductionDlg: opening, and the exchange and range check of OK.
#include "app/reduction_dlg.h"

#include "core/shell.h"
#include "res/string_ids.h"

#include <charconv>
#include <string_view>

namespace rastovec::app {

namespace {

// An unsigned decimal number with optional blanks around it (the edit takes digits only);
// false for anything else and for values beyond 32 bits.
bool ParseUnsigned(std::string_view text, uint32_t* value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    uint32_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    *value = parsed;
    return true;
}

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
    m_strTolTenthsText = core::FormatText("%u", m_nTolTenths);
    m_bReduceChecked = m_bReduce != 0;
    m_bSmoothChecked = m_bSmooth != 0;
    m_strRemainingText = core::FormatText("%d", m_nRemaining);
    m_strSavedText = core::FormatText("%d", m_nSaved);
}

// Edit 1058 into m_nTolTenths with the range check 1 ... 100.
bool CReductionDlg::ExchangeTolerance() {
    uint32_t tenths = 0;
    if (!ParseUnsigned(m_strTolTenthsText, &tenths)) {
        core::MessageBoxString(res::IDS_PARSE_UINT);
        m_nFocusControl = kIdcTolerance;
        return false;
    }
    if (tenths < kMinTolTenths || tenths > kMaxTolTenths) {
        const std::string low = core::FormatText("%u", kMinTolTenths);
        const std::string high = core::FormatText("%u", kMaxTolTenths);
        const char* format = core::LoadResString(res::IDS_PARSE_INT_RANGE_FMT);
        core::MessageBoxText(core::FormatText(format, low.c_str(), high.c_str()));
        m_nFocusControl = kIdcTolerance;
        return false;
    }
    m_nTolTenths = tenths;
    return true;
}

bool CReductionDlg::OnOK() {
    // The controls are read in the order of the exchange; a refused tolerance stops it there.
    if (!ExchangeTolerance()) return false;
    m_bReduce = m_bReduceChecked ? 1 : 0;
    // The statistics edits are read-only and hold what OnInitDialog put there.
    m_bSmooth = m_bSmoothChecked ? 1 : 0;
    m_app.m_bSmoothPolylines = m_bSmooth;
    m_app.m_bReducePolylines = m_bReduce;
    m_app.m_dReductionTolerance = m_nTolTenths * 0.1;
    m_bAccepted = true;
    return true;
}

vector::CLineOutput MakeDocumentLineOutput(CRastoDoc& doc, const CRastoApp& app) {
    const CRastoApp* settings = &app;
    auto options = [settings] {
        return vector::LineOutputOptions{settings->m_bSmoothPolylines != 0, settings->m_bReducePolylines != 0,
                                         settings->m_dReductionTolerance};
    };
    return vector::CLineOutput(options, doc.m_nLinesRemaining, doc.m_nLinesSaved,
                               [&doc](const vector::PointList& points) { return doc.AddPolyline(points); });
}

}  // namespace rastovec::app
