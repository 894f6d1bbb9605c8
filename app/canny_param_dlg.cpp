// CCannyParamDlg: the Canny parameters' exchange with their edit boxes.
#include "app/canny_param_dlg.h"

#include "core/shell.h"
#include "res/string_ids.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace rastovec::app {

namespace {
const std::string kNoText;

size_t SkipBlanks(const std::string& text, size_t i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i;
}

size_t SkipDigits(const std::string& text, size_t i) {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i;
}

// The span [begin, end) of the text without the blanks around it; false when nothing is left.
bool Token(const std::string& text, size_t* begin, size_t* end) {
    *begin = SkipBlanks(text, 0);
    size_t e = text.size();
    while (e > *begin && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    *end = e;
    return *end > *begin;
}

// Index into the edit texts, or -1.
int EditIndex(int controlId) {
    return controlId >= kIdcCannySigma && controlId <= kIdcCannyHigh ? controlId - kIdcCannySigma : -1;
}
}  // namespace

bool ParseIntField(const std::string& text, int32_t* value) {
    size_t begin, end;
    if (!Token(text, &begin, &end)) return false;
    size_t i = begin;
    if (text[i] == '+' || text[i] == '-') ++i;
    if (SkipDigits(text, i) != end || i == end) return false;
    // from_chars takes a minus sign but no plus sign.
    const char* first = text.data() + begin + (text[begin] == '+' ? 1 : 0);
    int32_t parsed = 0;
    const auto [ptr, ec] = std::from_chars(first, text.data() + end, parsed);
    if (ec != std::errc() || ptr != text.data() + end) return false;
    *value = parsed;
    return true;
}

bool ParseFloatField(const std::string& text, float* value) {
    size_t begin, end;
    if (!Token(text, &begin, &end)) return false;
    size_t i = begin;
    if (text[i] == '+' || text[i] == '-') ++i;
    const size_t intEnd = SkipDigits(text, i);
    size_t j = intEnd;
    size_t fracDigits = 0;
    if (j < end && text[j] == '.') {
        const size_t fracEnd = SkipDigits(text, j + 1);
        fracDigits = fracEnd - (j + 1);
        j = fracEnd;
    }
    if (intEnd == i && fracDigits == 0) return false;  // no digit at all
    if (j < end && (text[j] == 'e' || text[j] == 'E')) {
        size_t k = j + 1;
        if (k < end && (text[k] == '+' || text[k] == '-')) ++k;
        const size_t expEnd = SkipDigits(text, k);
        if (expEnd == k) return false;
        j = expEnd;
    }
    if (j != end) return false;
    // from_chars reads the decimal point whatever the locale says, but takes no plus sign.
    const char* first = text.data() + begin + (text[begin] == '+' ? 1 : 0);
    double parsed = 0.0;
    const auto [ptr, ec] = std::from_chars(first, text.data() + end, parsed);
    if (ec != std::errc() || ptr != text.data() + end) return false;
    const float stored = static_cast<float>(parsed);
    if (!std::isfinite(stored)) return false;
    *value = stored;
    return true;
}

std::string FormatFloatField(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", std::numeric_limits<float>::digits10, static_cast<double>(value));
    return buffer;
}

void CCannyParamDlg::OnInitDialog() { UpdateData(false); }

bool CCannyParamDlg::UpdateData(bool bSaveAndValidate) {
    m_nFocusControl = 0;
    if (!bSaveAndValidate) {
        SetItemText(kIdcCannyHigh, std::to_string(m_nHigh));
        SetItemText(kIdcCannyLow, std::to_string(m_nLow));
        SetItemText(kIdcCannySigma, FormatFloatField(m_fSigma));
        return true;
    }
    const auto fail = [this](int controlId, unsigned messageId) {
        core::MessageBoxString(messageId);
        m_nFocusControl = controlId;
        return false;
    };
    if (!ParseIntField(GetItemText(kIdcCannyHigh), &m_nHigh)) return fail(kIdcCannyHigh, res::IDS_PARSE_INT);
    if (!ParseIntField(GetItemText(kIdcCannyLow), &m_nLow)) return fail(kIdcCannyLow, res::IDS_PARSE_INT);
    if (!ParseFloatField(GetItemText(kIdcCannySigma), &m_fSigma)) return fail(kIdcCannySigma, res::IDS_PARSE_REAL);
    return true;
}

const std::string& CCannyParamDlg::GetItemText(int controlId) const {
    const int index = EditIndex(controlId);
    return index < 0 ? kNoText : m_strEdit[static_cast<size_t>(index)];
}

void CCannyParamDlg::SetItemText(int controlId, std::string text) {
    const int index = EditIndex(controlId);
    if (index >= 0) m_strEdit[static_cast<size_t>(index)] = std::move(text);
}

}  // namespace rastovec::app
