// Number text of the vector files: the fixed-point output must match printf in the "C" locale
// digit for digit, and the readers must take exactly what atof (of the decimal form) and atoi take.
#include "vectorio/c_numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <regex>
#include <string>

namespace rastovec::vectorio {
namespace {

// Gives the reference text. The longest result, the largest double with %f, has a sign, 309
// digits, the point and six decimals, 317 characters, so 512 bytes hold every format used here.
std::string Printf(const char* format, double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string Fixed(double value, int precision) {
    std::string out;
    AppendFixed(out, value, precision);
    return out;
}

TEST(CNumbersFixed, MatchesPrintfOnChosenValues) {
    // 0.125 is an exact tie at two places and rounds to the even digit, 0.12, while 0.375 gives
    // 0.38; 1.005 is stored slightly below its decimal value and gives 1.00. The smallest and
    // largest doubles and both infinities mark the ends of the range.
    const double values[] = {0.0, -0.0, 0.125, 0.375, 2.5, -2.5, 1.005, 1.006, 0.0005, 9.9995, 123456789.125,
                             1e20, -1e-7, 5e-324, 1.7976931348623157e308, 3.14159, 53.28427124746190,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double v : values) {
        EXPECT_EQ(Fixed(v, 2), Printf("%.2f", v)) << v;
        EXPECT_EQ(Fixed(v, 3), Printf("%.3f", v)) << v;
        EXPECT_EQ(Fixed(v, 6), Printf("%f", v)) << v;
    }
}

TEST(CNumbersFixed, NegativeZeroKeepsItsSign) {
    // -0.0 compares equal to 0.0, so a sign found with value < 0 would be lost; printf takes it
    // from the sign bit.
    EXPECT_EQ(Fixed(-0.0, 3), "-0.000");
    EXPECT_EQ(Fixed(-0.0, 6), "-0.000000");
    EXPECT_EQ(Fixed(0.0, 3), "0.000");
}

TEST(CNumbersFixed, MatchesPrintfOnRandomValues) {
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> exponent(-12, 12);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    for (int i = 0; i < 600; ++i) {
        // Every third value sits on a multiple of 1/1024 near a rounding halfway point.
        double v = mantissa(random) * std::pow(10.0, exponent(random));
        // Division by 1024 is exact in binary, so true ties can occur, such as 0.0625 = 64/1024 at
        // three places, which random mantissas would hardly ever hit.
        if (i % 3 == 0) v = std::round(v * 1024.0) / 1024.0;
        ASSERT_EQ(Fixed(v, 2), Printf("%.2f", v)) << v;
        ASSERT_EQ(Fixed(v, 3), Printf("%.3f", v)) << v;
        ASSERT_EQ(Fixed(v, 6), Printf("%f", v)) << v;
    }
}

TEST(CNumbersFixed, StaysWithPointInACommaLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, since the string setlocale returns may be overwritten by the next call.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
        GTEST_SKIP() << "no German locale installed";
    const std::string written = Fixed(10.5, 3);
    const double read = ParseCDouble("1.5");
    // The locale goes back before the checks, so neither they nor later tests run with the decimal
    // comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(written, "10.500");
    EXPECT_EQ(read, 1.5);
}

TEST(CNumbersText, IntAndLeftJustifiedFields) {
    std::string out;
    // Fields join without a separator, hence "-420". "LINE" gets six blanks to reach width 10, and
    // a text longer than its width is kept whole.
    AppendInt(out, -42);
    AppendInt(out, 0);
    AppendLeft(out, "LINE", 10);
    AppendLeft(out, "TOOLONGFORIT", 5);
    EXPECT_EQ(out, "-420LINE      TOOLONGFORIT");
}

// Both NaN, or the same bits (so -0.0 differs from 0.0).
bool SameDouble(double a, double b) {
    // NaN is unequal even to itself, and two NaNs may differ in their bits, so this case is
    // settled first.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// What strtod makes of the decimal number at the start of text (white space, sign, digits with
// an optional point, an optional exponent), found by a pattern independent of the parser.
double DecimalStrtod(const std::string& text) {
    static const std::regex decimal(R"(^[ \t\n\v\f\r]*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
    std::smatch match;
    // Text without a match, such as "inf" or "nan", counts as 0.0. Otherwise only the matched part
    // reaches strtod, which would read the full "0x10" as 16 but here gets "0". "-0x10" becomes
    // "-0", so -0.0 is expected, and "1e+" shrinks to "1".
    if (!std::regex_search(text, match, decimal)) return 0.0;
    return std::strtod(match.str(0).c_str(), nullptr);
}

TEST(CNumbersParse, DoubleTakesWhatStrtodTakesOfTheDecimalForm) {
    const char* cases[] = {"1.5e2", "  -3.25abc", "\t\n\v\f\r7", "+.5", ".", "-.e1", "1e", "1e+", "1E5x", "+-1",
                           "- 1", "abc", "", "0x10", "0X1P-3", "0x", "0x.8", "0x.p1", "0x1p", "inf", "-Infinity",
                           "infinit", "nan", "NAN(123)", "1e400", "-1e400", "1e-400", "-1e-400", "4.9e-324",
                           "0x1p99999", "0x1p-99999", "123456789012345678901234567890", "0.000000000000000000001e-300",
                           "1,5", "5.", "00012.50", "1e-5000000000000", "9e999999999999999999", "-0x10"};
    for (const char* text : cases) EXPECT_TRUE(SameDouble(ParseCDouble(text), DecimalStrtod(text))) << '"' << text << '"';
}

TEST(CNumbersParse, DoubleMatchesStrtodOfTheDecimalFormOnRandomText) {
    std::mt19937 random(7);
    // The letters of 0x, p, inf and nan are in the mix so that random text can form the spellings
    // strtod takes but the parser must not.
    const std::string alphabet = " +-.0123456789eExXpPaAfFinINtyY,(";
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    for (int i = 0; i < 800; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
        const double read = ParseCDouble(text);
        ASSERT_FALSE(std::isnan(read)) << '"' << text << '"';
        ASSERT_TRUE(SameDouble(read, DecimalStrtod(text))) << '"' << text << '"';
    }
}

TEST(CNumbersParse, IntTakesWhatAtoiTakes) {
    const char* cases[] = {"12abc", "  -7", "+15", "--3", "", "abc", " \t42 ", "1.9", "2147483647", "2147483648",
                           "-2147483649", "4294967297", "9223372036854775807", "9223372036854775808",
                           "-9223372036854775809", "99999999999999999999999", "END", ",5"};
    // With a 64-bit long, the cast keeps the low 32 bits: 4294967297 gives 1 and 2147483648 gives
    // -2147483648. Past the range of long, strtol clamps first, so 9223372036854775808 gives -1
    // and -9223372036854775809 gives 0.
    for (const char* text : cases)
        EXPECT_EQ(ParseCInt(text), static_cast<int32_t>(std::strtol(text, nullptr, 10))) << '"' << text << '"';
}

TEST(CNumbersParse, IntMatchesAtoiOnRandomText) {
    std::mt19937 random(11);
    const std::string alphabet = " +-0123456789x.";
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 24);
    for (int i = 0; i < 800; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
        ASSERT_EQ(ParseCInt(text), static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10))) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace rastovec::vectorio
