// The dialogs' data exchange: one table of texts read by every kind of field, the refusal
// texts, how fields are shown, and an exchange that stops at its first refused field.
#include "app/data_exchange.h"
#include "core/headless_platform.h"
#include "res/string_ids.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rastovec::app {
namespace {

using Event = core::HeadlessPlatform::EventType;
using K = FieldKind;

// These ids double as ReadField's return value: 0 means the text was accepted, another number is
// the string resource that explains the refusal.
constexpr unsigned kInt = res::IDS_PARSE_INT;
constexpr unsigned kUInt = res::IDS_PARSE_UINT;
constexpr unsigned kByte = res::IDS_PARSE_BYTE;
constexpr unsigned kReal = res::IDS_PARSE_REAL;
// The two range ids name format texts. RefusalText fills in the bounds of the rule, so the id on
// its own is not yet a finished message.
constexpr unsigned kIntRange = res::IDS_PARSE_INT_RANGE_FMT;
constexpr unsigned kRealRange = res::IDS_PARSE_REAL_RANGE_FMT;

// One row of the table: a text, the rule it is read under, and either the value stored or the id
// of the refusal. The unused half of a row is filled with 0.
struct FieldCase {
    const char* text;
    FieldKind kind;
    // While this is false the bounds are ignored: "5" is accepted in a row whose low and high are
    // both 0.
    bool bRange;
    // Both ends belong to the range: "1" passes with low 1, and "360" passes with high 360.
    double low, high;
    bool accepted;
    // A double holds each 32-bit integer exactly, signed or unsigned, so one type serves all kinds
    // and can be compared without a tolerance. Float rows expect the value after rounding to
    // float: "0.1" gives 0.1f widened to double, about 0.10000000149, not the double 0.1.
    double value;        // when accepted
    unsigned messageId;  // when refused
};

// clang-format off
const FieldCase kCases[] = {
    // integers: blanks, sign, digits only, the type's own range
    {"5",            K::Int,  false, 0, 0, true,  5, 0},
    {" \t-12\t ",    K::Int,  false, 0, 0, true,  -12, 0},
    {"+7",           K::Int,  false, 0, 0, true,  7, 0},
    {"007",          K::Int,  false, 0, 0, true,  7, 0},
    {"2147483647",   K::Int,  false, 0, 0, true,  2147483647, 0},
    {"-2147483648",  K::Int,  false, 0, 0, true,  -2147483648.0, 0},
    {"2147483648",   K::Int,  false, 0, 0, false, 0, kInt},
    {"99999999999999999999999", K::Int, false, 0, 0, false, 0, kInt},
    {"",             K::Int,  false, 0, 0, false, 0, kInt},
    {"   ",          K::Int,  false, 0, 0, false, 0, kInt},
    {"1 2",          K::Int,  false, 0, 0, false, 0, kInt},
    {"- 1",          K::Int,  false, 0, 0, false, 0, kInt},
    {"+-1",          K::Int,  false, 0, 0, false, 0, kInt},
    {"3.0",          K::Int,  false, 0, 0, false, 0, kInt},
    {"0x10",         K::Int,  false, 0, 0, false, 0, kInt},
    {"1e3",          K::Int,  false, 0, 0, false, 0, kInt},
    {"\n5",          K::Int,  false, 0, 0, false, 0, kInt},  // only spaces and tabs are blanks
    {"0",            K::Int,  true,  1, 2147483647, false, 0, kIntRange},
    {"1",            K::Int,  true,  1, 2147483647, true,  1, 0},
    {"-5",           K::Int,  true,  1, 2147483647, false, 0, kIntRange},
    {"x",            K::Int,  true,  1, 2147483647, false, 0, kInt},  // kind before range
    // unsigned: no minus sign, not even for zero
    {"4294967295",   K::UInt, false, 0, 0, true,  4294967295.0, 0},
    {"4294967296",   K::UInt, false, 0, 0, false, 0, kUInt},
    {"-3",           K::UInt, false, 0, 0, false, 0, kUInt},
    {"-0",           K::UInt, false, 0, 0, false, 0, kUInt},
    {"+12",          K::UInt, true,  1, 100, true, 12, 0},
    {"101",          K::UInt, true,  1, 100, false, 0, kIntRange},
    // bytes
    {"255",          K::Byte, false, 0, 0, true,  255, 0},
    {"\t42 ",        K::Byte, false, 0, 0, true,  42, 0},
    {"256",          K::Byte, false, 0, 0, false, 0, kByte},
    {"-1",           K::Byte, false, 0, 0, false, 0, kByte},
    {"4.0",          K::Byte, false, 0, 0, false, 0, kByte},
    // floats: decimal form only, finite as a float
    {"4",            K::Float, false, 0, 0, true, 4, 0},
    {" 2.5 ",        K::Float, false, 0, 0, true, 2.5, 0},
    {"+.5",          K::Float, false, 0, 0, true, 0.5, 0},
    {"3.",           K::Float, false, 0, 0, true, 3, 0},
    {"2.5E-1",       K::Float, false, 0, 0, true, 0.25, 0},
    {"-1e+1",        K::Float, false, 0, 0, true, -10, 0},
    {"0.1",          K::Float, false, 0, 0, true, static_cast<double>(0.1f), 0},
    {"1e-60",        K::Float, false, 0, 0, true, 0, 0},  // too small for a float: zero
    {"3.4028235e38", K::Float, false, 0, 0, true, static_cast<double>(3.4028235e38f), 0},
    {"1e39",         K::Float, false, 0, 0, false, 0, kReal},
    {"1e300",        K::Float, false, 0, 0, false, 0, kReal},
    {".",            K::Float, false, 0, 0, false, 0, kReal},
    {"e5",           K::Float, false, 0, 0, false, 0, kReal},
    {"1e",           K::Float, false, 0, 0, false, 0, kReal},
    {"1e+",          K::Float, false, 0, 0, false, 0, kReal},
    {"inf",          K::Float, false, 0, 0, false, 0, kReal},
    {"-infinity",    K::Float, false, 0, 0, false, 0, kReal},
    {"nan",          K::Float, false, 0, 0, false, 0, kReal},
    {"0x1p3",        K::Float, false, 0, 0, false, 0, kReal},
    {"4,5",          K::Float, false, 0, 0, false, 0, kReal},
    {"12 degrees",   K::Float, false, 0, 0, false, 0, kReal},
    {"",             K::Float, false, 0, 0, false, 0, kReal},
    {"360",          K::Float, true,  0, 360, true, 360, 0},
    {"360.00001",    K::Float, true,  0, 360, true, 360, 0},  // rounds to 360 as a float
    {"360.5",        K::Float, true,  0, 360, false, 0, kRealRange},
    {"-0.5",         K::Float, true,  0, 360, false, 0, kRealRange},
    // doubles: the same form, finite as a double
    {"1e300",        K::Double, false, 0, 0, true, 1e300, 0},
    {"0.1",          K::Double, false, 0, 0, true, 0.1, 0},
    {"1e309",        K::Double, false, 0, 0, false, 0, kReal},
    {"-1e-400",      K::Double, false, 0, 0, true, 0, 0},
    {"0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
                     K::Double, false, 0, 0, true, 0, 0},
    {"1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
                     K::Double, false, 0, 0, false, 0, kReal},
    {"nan",          K::Double, false, 0, 0, false, 0, kReal},
    {"2.5",          K::Double, true,  0, 2, false, 0, kRealRange},
};
// clang-format on

TEST(DataExchange, EveryKindReadsTextByTheSameRules) {
    // The rows are independent of each other, so a new case can go anywhere in the table. EXPECT
    // rather than ASSERT lets the loop go on after a bad row and report the others too.
    for (const FieldCase& c : kCases) {
        const FieldRule rule{c.kind, c.bRange, c.low, c.high};
        // No row expects -99, so a value that was left alone can be told from a stored 0, which
        // "1e-60" and "-1e-400" really produce.
        double value = -99;
        const unsigned refusal = ReadField(c.text, rule, &value);
        // The quotes make blanks and the empty text visible in a failure report, which otherwise
        // would not tell which row of the loop it came from.
        const std::string what = std::string("\"") + c.text + "\" kind " + std::to_string(int(c.kind));
        if (c.accepted) {
            EXPECT_EQ(refusal, 0u) << what;
            // The comparison uses ==, under which negative zero equals 0, so the row "-1e-400"
            // holds whichever zero the reader returns.
            EXPECT_EQ(value, c.value) << what;
        } else {
            // The id also fixes the order of the checks. "x" with a range from 1 expects the plain
            // integer text, since a text that is no integer has no value to hold against the
            // bounds, while "-5" under the same rule expects the range text.
            EXPECT_EQ(refusal, c.messageId) << what;
            EXPECT_EQ(value, -99) << what << ": a refused text leaves the value alone";
        }
    }
}

TEST(DataExchange, RefusalTextsNameTheBoundsAsTheFieldShowsThem) {
    // Declared before the ScopedPlatform that refers to it, so it is destroyed after it.
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    // Each row pairs a rule with a text which that rule refuses. The first four cover the plain
    // texts of the kinds, the last four the range texts.
    const struct {
        FieldRule rule;
        const char* text;
        const char* message;
    } cases[] = {
        {{K::Int, false, 0, 0}, "abc", "Please enter an integer."},
        {{K::UInt, false, 0, 0}, "-1", "Please enter a positive integer."},
        {{K::Byte, false, 0, 0}, "256", "Please enter an integer between 0 and 255."},
        {{K::Float, false, 0, 0}, "inf", "Please enter a number."},
        {{K::Int, true, 1, 2147483647}, "0", "Please enter an integer between 1 and 2147483647."},
        {{K::UInt, true, 1, 100}, "101", "Please enter an integer between 1 and 100."},
        {{K::Float, true, 0, 360}, "361", "Please enter a number between 0 and 360."},
        {{K::Double, true, 0.5, 0.75}, "1", "Please enter a number between 0.5 and 0.75."},
    };
    // The path a dialog takes: ReadField gives the id, then RefusalText turns the id and the same
    // rule into the message. For "361" under 0 to 360 the bounds come out as "0" and "360",
    // without a decimal point.
    for (const auto& c : cases) {
        double value = 0;
        const unsigned refusal = ReadField(c.text, c.rule, &value);
        // Stops here if the text was accepted, because 0 is not the id of a refusal and the
        // message comparison would mean nothing.
        ASSERT_NE(refusal, 0u) << c.text;
        EXPECT_EQ(RefusalText(refusal, c.rule), c.message) << c.text;
    }
}

// FormatField takes a double for all kinds, so the kind has to say how many digits are worth
// showing: six significant digits for a float, fifteen for a double.
TEST(DataExchange, FieldsShowIntegersWholeAndRealsWithTheirDigits) {
    // Both ends of the 32-bit ranges are shown in full; six significant digits would have turned
    // them into exponent form.
    EXPECT_EQ(FormatField(K::Int, -2147483648.0), "-2147483648");
    EXPECT_EQ(FormatField(K::UInt, 4294967295.0), "4294967295");
    EXPECT_EQ(FormatField(K::Byte, 7), "7");
    EXPECT_EQ(FormatField(K::Float, 4.0f), "4");
    // 0.1f arrives widened, as about 0.10000000149. Six digits hide the rounding error; shown with
    // the fifteen digits of a double it would read 0.100000001490116.
    EXPECT_EQ(FormatField(K::Float, 0.1f), "0.1");
    // Seven digits before the point are one more than six significant digits can show, so the text
    // changes to exponent form and the last digit is rounded away.
    EXPECT_EQ(FormatField(K::Float, 1234567.0f), "1.23457e+06");
    EXPECT_EQ(FormatField(K::Double, 0.1), "0.1");
    EXPECT_EQ(FormatField(K::Double, 1.0 / 3), "0.333333333333333");
    // What a field shows reads back as the same value.
    for (const float f : {0.1f, 2.5f, 1e-7f, 3.0e38f}) {
        // The four values need at most two digits, so the six shown lose nothing. A value such as
        // 1234567 would not fit here: its text 1.23457e+06 reads back as 1234570.
        double value = 0;
        // A rule given just its kind has no range; otherwise 3.0e38 would be refused.
        ASSERT_EQ(ReadField(FormatField(K::Float, f), FieldRule{K::Float}, &value), 0u) << f;
        // The tolerance is a millionth of the value itself, so 1e-7 and 3.0e38 are held to the
        // same measure.
        EXPECT_NEAR(value, f, std::fabs(f) * 1e-6) << f;
    }
}

// Controls and members of a small dialog: an int, a byte, a float with a range, a check box.
struct Members {
    // The starting values differ from what the test types later, so a member that was not written
    // can be recognised.
    int32_t n = 3;
    uint8_t b = 200;
    float f = 1.5f;
    int32_t check = 1;
    // One function serves both directions; the DataExchange passed in decides whether members go
    // to controls or come back. The order of the calls is the order in which fields are checked,
    // and so decides which refusal is reported.
    void Exchange(DataExchange& dx) {
        dx.Int(10, n);
        dx.Byte(11, b);
        dx.Float(12, f, 0.0f, 10.0f);
        dx.Check(13, check);
    }
};

TEST(DataExchange, SavingStopsAtTheFirstRefusedFieldWithOneMessage) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    DialogControls controls;
    Members m;
    // The second argument is the direction: false writes the members into the controls, true reads
    // the controls into the members.
    DataExchange load(controls, false);
    m.Exchange(load);
    EXPECT_EQ(controls.GetItemText(10), "3");
    EXPECT_EQ(controls.GetItemText(11), "200");
    EXPECT_EQ(controls.GetItemText(12), "1.5");
    EXPECT_EQ(controls.IsDlgButtonChecked(13), 1);

    // The blanks around the digit are accepted and dropped, so this field succeeds ahead of the
    // one that fails.
    controls.SetItemText(10, " 8 ");
    controls.SetItemText(11, "300");
    // Above the range of 0 to 10, so this field would be refused as well if the exchange got this
    // far.
    controls.SetItemText(12, "11");
    controls.CheckDlgButton(13, 0);
    // A new object, because the direction is fixed at construction and the failure is kept with
    // the exchange that met it.
    DataExchange save(controls, true);
    m.Exchange(save);
    EXPECT_TRUE(save.Failed());
    EXPECT_EQ(save.FailedControl(), 11);
    // A failed exchange is not rolled back: fields before the refused one already hold their new
    // values. Code that must keep the old ones has to copy them first, or commit elsewhere after
    // success.
    EXPECT_EQ(m.n, 8);        // exchanged before the refusal
    EXPECT_EQ(m.b, 200);      // refused
    EXPECT_EQ(m.f, 1.5f);     // not reached: its own refusal is not shown
    EXPECT_EQ(m.check, 1);    // not reached
    EXPECT_EQ(platform.TextsOf(Event::MessageBox),
              std::vector<std::string>{"Please enter an integer between 0 and 255."});
}

}  // namespace
}  // namespace rastovec::app
