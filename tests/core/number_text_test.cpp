// Numbers as the user sees and types them: the texts printf gives in the "C" locale, the same
// under a locale whose decimal separator is a comma, the decimal forms read back, and no format
// of the string table left to printf a real number.
#include "core/number_text.h"
#include "res/string_table.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace rastovec::core {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

struct GeneralCase {
    double value;
    int precision;
    const char* text;
};

// clang-format off
const GeneralCase kGeneralCases[] = {
    // a float field's value, as shown with six digits
    {1.5,                            6,  "1.5"},
    {0.75,                           6,  "0.75"},
    {0.5,                            6,  "0.5"},
    {360,                            6,  "360"},
    {static_cast<double>(0.1f),      6,  "0.1"},
    {static_cast<double>(2.3f),      6,  "2.3"},
    {-2.25,                          6,  "-2.25"},
    {0,                              6,  "0"},
    {-0.0,                           6,  "-0"},
    {100000,                         6,  "100000"},
    {1e6,                            6,  "1e+06"},
    {1234567,                        6,  "1.23457e+06"},
    {0.0001,                         6,  "0.0001"},
    {0.00001,                        6,  "1e-05"},
    {0.000123456789,                 6,  "0.000123457"},
    {static_cast<double>(3.4028235e38f), 6, "3.40282e+38"},
    {999999.5,                       6,  "1e+06"},
    // a double field's value, with fifteen
    {0.1,                            15, "0.1"},
    {1.0 / 3,                        15, "0.333333333333333"},
    {2.0 / 3,                        15, "0.666666666666667"},
    {123456789012345678.0,           15, "1.23456789012346e+17"},
    {1e300,                          15, "1e+300"},
    {5e-324,                         15, "4.94065645841247e-324"},
    {-1.7976931348623157e308,        15, "-1.79769313486232e+308"},
    // rounding to the last digit, ties to the even one as the binary value lies
    {2.5,                            1,  "2"},
    {0.125,                          2,  "0.12"},
    {0.375,                          2,  "0.38"},
    {0.5,                            0,  "0.5"},
    {15,                             0,  "2e+01"},
    // not numbers
    {kInf,                           6,  "inf"},
    {-kInf,                          6,  "-inf"},
    {kNan,                           6,  "nan"},
    {-kNan,                          6,  "-nan"},
};
// clang-format on

std::string Printf(double value, int precision) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    return text;
}

// Switches the numeric locale for the scope and back to the one before.
class NumericLocale {
public:
    explicit NumericLocale(const char* name) : m_before(std::setlocale(LC_NUMERIC, nullptr)) {
        m_switched = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, m_before.c_str()); }
    bool Switched() const { return m_switched; }

private:
    std::string m_before;
    bool m_switched = false;
};

void ExpectTheGeneralTable() {
    for (const GeneralCase& c : kGeneralCases)
        EXPECT_EQ(FormatGeneral(c.value, c.precision), c.text) << c.value << " with " << c.precision;
}

TEST(NumberText, GeneralFormShowsTheDigitsOfTheTable) { ExpectTheGeneralTable(); }

// Values spread over the whole double range (bit patterns of a fixed sequence) and every
// precision a field can use: the text is printf's in the "C" locale, digit for digit.
TEST(NumberText, GeneralFormIsPrintfsInTheCLocale) {
    NumericLocale c("C");
    ASSERT_TRUE(c.Switched());
    for (const GeneralCase& g : kGeneralCases) EXPECT_EQ(FormatGeneral(g.value, g.precision), Printf(g.value, g.precision));
    uint64_t bits = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 20000; ++i) {
        bits = bits * 6364136223846793005u + 1442695040888963407u;
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        const float single = static_cast<float>(value);
        const int precision = 1 + i % 17;
        ASSERT_EQ(FormatGeneral(value, precision), Printf(value, precision)) << i;
        ASSERT_EQ(FormatGeneral(static_cast<double>(single), 6), Printf(static_cast<double>(single), 6)) << i;
    }
}

TEST(NumberText, IntegersAreDecimalDigitsWithTheirSign) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {-12, "-12"}, {2147483647, "2147483647"}, {-2147483648LL, "-2147483648"},
        {4294967295LL, "4294967295"}, {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {std::numeric_limits<int64_t>::max(), "9223372036854775807"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatInteger(value), text);
}

struct ReadCase {
    const char* text;
    bool floatRead;
    float floatValue;
    bool doubleRead;
    double doubleValue;
};

// clang-format off
const ReadCase kReadCases[] = {
    {"1.5",        true,  1.5f,    true,  1.5},
    {"+.5",        true,  0.5f,    true,  0.5},
    {"3.",         true,  3.0f,    true,  3.0},
    {"-2.5E-1",    true,  -0.25f,  true,  -0.25},
    {"0.1",        true,  0.1f,    true,  0.1},
    {"1e39",       false, 0,       true,  1e39},
    {"1e-60",      true,  0.0f,    true,  1e-60},
    {"1e-400",     true,  0.0f,    true,  0.0},
    {"1e400",      false, 0,       false, 0},
    {"1,5",        false, 0,       false, 0},
    {" 1.5",       false, 0,       false, 0},
    {"1.5 ",       false, 0,       false, 0},
    {"",           false, 0,       false, 0},
    {".",          false, 0,       false, 0},
    {"e5",         false, 0,       false, 0},
    {"1e",         false, 0,       false, 0},
    {"inf",        false, 0,       false, 0},
    {"nan",        false, 0,       false, 0},
    {"0x1p3",      false, 0,       false, 0},
    {"+-1",        false, 0,       false, 0},
};
// clang-format on

void ExpectTheReadTable() {
    for (const ReadCase& c : kReadCases) {
        float f = -99.0f;
        double d = -99.0;
        EXPECT_EQ(ReadDecimalFloat(c.text, &f), c.floatRead) << c.text;
        EXPECT_EQ(f, c.floatRead ? c.floatValue : -99.0f) << c.text;
        EXPECT_EQ(ReadDecimalDouble(c.text, &d), c.doubleRead) << c.text;
        EXPECT_EQ(d, c.doubleRead ? c.doubleValue : -99.0) << c.text;
    }
}

TEST(NumberText, RealsAreReadInTheDecimalFormOnly) {
    ExpectTheReadTable();
    float f = 1;
    ASSERT_TRUE(ReadDecimalFloat("-1e-60", &f));
    EXPECT_TRUE(f == 0 && std::signbit(f));  // too small: zero, with its sign
}

TEST(NumberText, IntegersAreReadAsSignAndDigits) {
    const struct {
        const char* text;
        bool read;
        bool negative;
        uint64_t magnitude;
    } cases[] = {{"42", true, false, 42},   {"+7", true, false, 7},   {"-0", true, true, 0},
                 {"-12", true, true, 12},   {"18446744073709551615", true, false, 18446744073709551615u},
                 {"18446744073709551616", false, false, 0}, {"", false, false, 0}, {"-", false, false, 0},
                 {" 1", false, false, 0},   {"1.0", false, false, 0}, {"1e3", false, false, 0}};
    for (const auto& c : cases) {
        bool negative = false;
        uint64_t magnitude = 99;
        EXPECT_EQ(ReadDecimalInteger(c.text, &negative, &magnitude), c.read) << c.text;
        EXPECT_EQ(negative, c.negative) << c.text;
        EXPECT_EQ(magnitude, c.read ? c.magnitude : 99u) << c.text;
    }
}

// The locale the desktop's toolkit may switch to: printf writes a comma there, the number
// texts keep the point both ways.
TEST(NumberText, ACommaLocaleChangesNothing) {
    NumericLocale german("de_DE.UTF-8");
    if (!german.Switched()) GTEST_SKIP() << "no de_DE.UTF-8 locale on this system";
    ASSERT_EQ(Printf(1.5, 6), "1,5");  // the locale is in effect
    ExpectTheGeneralTable();
    ExpectTheReadTable();
    EXPECT_EQ(FormatInteger(-1234567), "-1234567");
}

// FormatText and ShowStatusText hand their formats to printf, which writes the locale's
// decimal separator for a real number: no format of the string table asks for one, so every
// number in a message or status text goes through the number texts first (or is an integer).
TEST(NumberText, NoStringTableFormatHasARealConversion) {
    int conversions = 0;
    for (const res::StringEntry& entry : res::AllStrings()) {
        const std::string text = entry.text;
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
            size_t k = at + 1;
            if (k < text.size() && text[k] == '%') {
                at = k;
                continue;
            }
            while (k < text.size() && std::strchr("-+ #0123456789.*hlLqjzt", text[k])) ++k;
            ASSERT_LT(k, text.size()) << entry.id << ": a '%' without a conversion";
            EXPECT_EQ(std::strchr("fFeEgGaA", text[k]), nullptr) << entry.id << ": " << text;
            ++conversions;
        }
    }
    EXPECT_GT(conversions, 10);  // the table's integer and text formats were seen
}

}  // namespace
}  // namespace rastovec::core
