// CStraightDlg: opening, and the exchange and range check of OK.
#include "app/straight_dlg.h"

#include "core/shell.h"
#include "res/string_ids.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string_view>

namespace rastovec::app {

namespace {

// Floats are shown with as many digits as a float holds.
std::string FormatFloat(float value) { return core::FormatText("%.*g", 6, static_cast<double>(value)); }

// A decimal number with optional blanks around it and an optional sign; false for anything
// else, and for NaN, which would slip through every range check.
bool ParseNumber(std::string_view text, double* value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || std::isnan(parsed)) return false;
    *value = parsed;
    return true;
}

}  // namespace

void CStraightDlg::OnInitDialog() {
    m_nCheckedRadio = m_app.m_nStraightMode == 1 ? kIdcForced : kIdcProgramDecide;
    m_strToleranceText = FormatFloat(m_fTolerance);
}

bool CStraightDlg::OnOK() {
    if (m_nCheckedRadio == kIdcForced)
        m_app.m_nStraightMode = 1;
    else if (m_nCheckedRadio == kIdcProgramDecide)
        m_app.m_nStraightMode = 2;
    double parsed = 0.0;
    if (!ParseNumber(m_strToleranceText, &parsed)) {
        core::MessageBoxString(res::IDS_PARSE_REAL);
        return false;
    }
    // The edit holds a float; a number beyond the float range is out of range all the same.
    const bool representable = std::fabs(parsed) <= static_cast<double>(FLT_MAX);
    if (representable) m_fTolerance = static_cast<float>(parsed);
    if (!representable || !(m_fTolerance >= kMinTolerance && m_fTolerance <= kMaxTolerance)) {
        const std::string low = FormatFloat(kMinTolerance);
        const std::string high = FormatFloat(kMaxTolerance);
        core::MessageBoxText(core::FormatText(core::LoadResString(res::IDS_PARSE_REAL_RANGE_FMT), low.c_str(), high.c_str()));
        return false;
    }
    return true;
}

}  // namespace rastovec::app
