// Locale-free number text with the C library's formatting and atof/atoi reading rules.
#include "vectorio/c_numbers.h"

#include <array>
#include <charconv>
#include <limits>
#include <system_error>

namespace rastovec::vectorio {

namespace {

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string_view SkipSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    return text.substr(i);
}

// Reads a signed decimal exponent, saturating far beyond any double's range.
int64_t ReadExponent(std::string_view s) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t e = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i)
        if (e < 1'000'000'000) e = e * 10 + (s[i] - '0');
    return negative ? -e : e;
}

// For a number text that from_chars found out of range: whether it is too large (rather than
// too small). The order of magnitude is where the first non-zero digit stands relative to the
// radix point, moved by the exponent (decimal digits and "e", or hexadecimal digits and "p").
bool MagnitudeIsLarge(std::string_view s, bool hex) {
    int64_t before = 0, zerosAfter = 0;
    bool point = false, nonzero = false;
    size_t i = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!(hex ? IsHexDigit(c) : IsDigit(c))) break;
        if (!nonzero && c == '0') {
            if (point) ++zerosAfter;
            continue;
        }
        nonzero = true;
        if (!point) ++before;
    }
    if (!nonzero) return false;
    int64_t exponent = 0;
    if (i < s.size() && (hex ? (s[i] == 'p' || s[i] == 'P') : (s[i] == 'e' || s[i] == 'E')))
        exponent = ReadExponent(s.substr(i + 1));
    const int64_t scale = before > 0 ? before : -zerosAfter;
    return (hex ? scale * 4 : scale) + exponent > 0;
}

// Reads an unsigned number at the start of s into value; false when s starts with none.
bool ReadMagnitude(std::string_view s, std::chars_format format, double& value) {
    const char* first = s.data();
    const char* last = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, format);
    if (ec == std::errc()) return true;
    if (ec == std::errc::result_out_of_range) {
        const bool hex = format == std::chars_format::hex;
        value = MagnitudeIsLarge(std::string_view(first, static_cast<size_t>(ptr - first)), hex)
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
        return true;
    }
    return false;
}

}  // namespace

void AppendFixed(std::string& out, double value, int precision) {
    std::array<char, 400> buffer;
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, precision);
    if (result.ec == std::errc()) {
        out.append(buffer.data(), result.ptr);
        return;
    }
    // Only a precision far beyond what the formats use gets here.
    std::string big(static_cast<size_t>(precision) + 400, '\0');
    result = std::to_chars(big.data(), big.data() + big.size(), value, std::chars_format::fixed, precision);
    out.append(big.data(), result.ptr);
}

void AppendInt(std::string& out, int64_t value) {
    std::array<char, 24> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

void AppendLeft(std::string& out, std::string_view text, int width) {
    out.append(text);
    if (static_cast<int>(text.size()) < width) out.append(static_cast<size_t>(width) - text.size(), ' ');
}

double ParseCDouble(std::string_view text) {
    std::string_view s = SkipSpace(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // from_chars takes a minus sign of its own; a second sign is no number for atof.
    if (s.empty() || s[0] == '+' || s[0] == '-') return 0.0;
    double value = 0.0;
    const bool hexPrefix = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    if (!(hexPrefix && ReadMagnitude(s.substr(2), std::chars_format::hex, value)) &&
        !ReadMagnitude(s, std::chars_format::general, value))
        return 0.0;
    return negative ? -value : value;
}

int32_t ParseCInt(std::string_view text) {
    std::string_view s = SkipSpace(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t v = 0;
    for (size_t i = 0; i < s.size() && IsDigit(s[i]); ++i) {
        const auto d = static_cast<uint64_t>(s[i] - '0');
        v = v > (limit - d) / 10 ? limit : v * 10 + d;
    }
    // Two's complement negation in unsigned arithmetic, then the modular cut to 32 bits.
    const uint64_t bits = negative ? ~v + 1 : v;
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

}  // namespace rastovec::vectorio
