// Numbers as the user sees and types them: std::to_chars and std::from_chars, which never look
// at the locale, in the forms printf shows and the dialogs accept.
#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace rastovec::core {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipDigits(std::string_view text, size_t i) {
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i;
}

// The decimal form: [sign] digits [. digits] [e [sign] digits], at least one mantissa digit.
// Gives the power of ten of the first significant digit plus the exponent, which tells an
// overflow from an underflow when the conversion reports the value out of range.
bool ScanReal(std::string_view text, long long* magnitudeExponent) {
    size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    const size_t intBegin = i;
    const size_t intEnd = SkipDigits(text, i);
    size_t fracBegin = intEnd, fracEnd = intEnd;
    if (intEnd < text.size() && text[intEnd] == '.') {
        fracBegin = intEnd + 1;
        fracEnd = SkipDigits(text, fracBegin);
    }
    if (intEnd == intBegin && fracEnd == fracBegin) return false;
    i = fracEnd;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t k = i + 1;
        const bool negativeExponent = k < text.size() && text[k] == '-';
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        const size_t expEnd = SkipDigits(text, k);
        if (expEnd == k) return false;
        const auto [end, error] = std::from_chars(text.data() + k, text.data() + expEnd, exponent);
        if (error != std::errc()) exponent = 1000000;  // far beyond any type either way
        if (negativeExponent) exponent = -exponent;
        i = expEnd;
    }
    if (i != text.size()) return false;
    size_t first = intBegin;
    while (first < intEnd && text[first] == '0') ++first;
    long long lead = 0;
    if (first < intEnd) {
        lead = static_cast<long long>(intEnd - first) - 1;
    } else {
        size_t f = fracBegin;
        while (f < fracEnd && text[f] == '0') ++f;
        lead = -static_cast<long long>(f - fracBegin) - 1;
    }
    *magnitudeExponent = lead + exponent;
    return true;
}

template <typename Real>
bool ReadReal(std::string_view text, Real* value) {
    long long magnitudeExponent = 0;
    if (!ScanReal(text, &magnitudeExponent)) return false;
    // from_chars takes no plus sign.
    const bool negative = text.front() == '-';
    if (text.front() == '+') text.remove_prefix(1);
    Real parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error == std::errc::result_out_of_range) {
        if (magnitudeExponent > 0) return false;  // too large for the type
        parsed = negative ? -Real(0) : Real(0);   // too small: reads as zero
    } else if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed)) {
        return false;
    }
    *value = parsed;
    return true;
}

}  // namespace

std::string FormatInteger(int64_t value) {
    char text[24];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

std::string FormatGeneral(double value, int precision) {
    if (precision < 0) precision = 0;
    // precision digits, a sign, a point and an exponent of at most "e-324".
    std::string text(static_cast<size_t>(precision) + 16, '\0');
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::general, precision);
    text.resize(error == std::errc() ? static_cast<size_t>(end - text.data()) : 0);
    return text;
}

bool ReadDecimalInteger(std::string_view text, bool* negative, uint64_t* magnitude) {
    bool minus = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        minus = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || SkipDigits(text, 0) != text.size()) return false;
    uint64_t digits = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), digits);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    *negative = minus;
    *magnitude = digits;
    return true;
}

bool ReadDecimalFloat(std::string_view text, float* value) { return ReadReal(text, value); }

bool ReadDecimalDouble(std::string_view text, double* value) { return ReadReal(text, value); }

}  // namespace rastovec::core
