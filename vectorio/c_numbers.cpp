// Locale-free number text with the C library's formatting and atof/atoi reading rules.
#include "vectorio/c_numbers.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace rastovec::vectorio {

namespace {

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Appends v as "%.3f" does, by exact integer arithmetic: a finite normal v is M * 2^E with M
// below 2^53, so v * 1000 = 1000 M * 2^E, and 1000 M stays below 2^63. That product shifted
// right by -E, with its remainder compared against half the divisor (a tie goes to the even
// neighbour), is the exact value of v rounded to thousandths the way printf rounds it. Zero,
// subnormal, non-finite values and magnitudes of 2^40 or more are left to the general
// path (false). The writers print most coordinates this way, so it is worth the special care.
bool AppendThousandths(std::string& out, double v) {
    const auto bits = std::bit_cast<uint64_t>(v);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const int exponent = biased - 1075;  // v = M * 2^exponent
    if (biased == 0 || exponent >= 40 - 52) return false;
    const uint64_t product = ((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52)) * 1000;
    uint64_t q = 0;  // stays 0 below 2^-64: v * 1000 < 2^63 * 2^-64 is under one half
    if (exponent > -64) {
        const int shift = -exponent;  // at least 13
        q = product >> shift;
        const uint64_t rest = product & ((uint64_t{1} << shift) - 1);
        const uint64_t half = uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (q & 1))) ++q;
    }
    std::array<char, 32> buffer;
    char* p = buffer.data();
    if (bits >> 63) *p++ = '-';
    p = std::to_chars(p, buffer.data() + buffer.size(), q / 1000).ptr;
    const auto frac = static_cast<unsigned>(q % 1000);
    *p++ = '.';
    *p++ = static_cast<char>('0' + frac / 100);
    *p++ = static_cast<char>('0' + frac / 10 % 10);
    *p++ = static_cast<char>('0' + frac % 10);
    out.append(buffer.data(), p);
    return true;
}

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

// The length of the decimal number at the start of s (no sign): digits with at most one point
// and at least one digit, then an exponent ("e" or "E", an optional sign, digits) when digits
// follow the "e"; 0 when s starts with none. Nothing else counts: no "inf", "nan" or "0x".
size_t DecimalLength(std::string_view s) {
    size_t i = 0, digits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && IsDigit(s[i]); ++i) ++digits;
    if (digits == 0) return 0;
    size_t e = i;
    if (e < s.size() && (s[e] == 'e' || s[e] == 'E')) {
        ++e;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
        if (e < s.size() && IsDigit(s[e])) {
            while (e < s.size() && IsDigit(s[e])) ++e;
            i = e;
        }
    }
    return i;
}

// For a decimal number text that from_chars found out of range: whether it is too large
// (rather than too small). The order of magnitude is where the first non-zero digit stands
// relative to the point, moved by the exponent.
bool MagnitudeIsLarge(std::string_view s) {
    int64_t before = 0, zerosAfter = 0;
    bool point = false, nonzero = false;
    size_t i = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!IsDigit(c)) break;
        if (!nonzero && c == '0') {
            if (point) ++zerosAfter;
            continue;
        }
        nonzero = true;
        if (!point) ++before;
    }
    if (!nonzero) return false;
    int64_t exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) exponent = ReadExponent(s.substr(i + 1));
    const int64_t scale = before > 0 ? before : -zerosAfter;
    return scale + exponent > 0;
}

}  // namespace

void AppendFixed(std::string& out, double value, int precision) {
    if (precision == 3 && AppendThousandths(out, value)) return;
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
    const std::string_view number = s.substr(0, DecimalLength(s));
    if (number.empty()) return 0.0;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                           std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        value = MagnitudeIsLarge(number) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

bool StartsWithCDouble(std::string_view text) {
    std::string_view s = SkipSpace(text);
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    return DecimalLength(s) > 0;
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
