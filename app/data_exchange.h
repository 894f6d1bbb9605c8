// The dialogs' data exchange: one set of rules for reading a member from an edit box's text
// and writing it back, with one message per kind of refusal.
//
// Reading (every kind but strings): spaces and tabs around the text are ignored; an empty
// text is not a value. Integers are an optional sign and decimal digits only; a '-' is refused
// for the unsigned kinds. Real numbers are decimal only: an optional sign, digits with an
// optional point and fraction (at least one digit), an optional exponent; "inf", "nan" and
// hexadecimal forms are not numbers. A value must fit the member's type (integers within its
// range, reals finite after rounding to it; a real too small for the type reads as zero);
// otherwise it is "not a value of the kind", whose message comes first. Then the range check
// of the field, with its own message naming the bounds.
//
// Writing: integers as "%d" / "%u", floats as "%.6g", doubles as "%.15g" show them in the "C"
// locale, strings as they are. Both ways the decimal point is "." whatever the process's locale.
#pragma once

#include "app/dialog_host.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rastovec::app {

enum class FieldKind {
    Int,     // 32-bit signed; "Please enter an integer."
    UInt,    // 32-bit unsigned; "Please enter a positive integer."
    Byte,    // 8-bit unsigned; "Please enter an integer between 0 and 255."
    Float,   // 32-bit float; "Please enter a number."
    Double,  // 64-bit double; "Please enter a number."
};

// What a field accepts: its kind and, when bRange, the bounds low ... high (inclusive).
struct FieldRule {
    FieldKind kind = FieldKind::Int;
    bool bRange = false;
    double low = 0;
    double high = 0;
};

// Reads text by rule. Returns 0 and sets *value (exact for every integer kind; for a float
// the float's value) when accepted; otherwise the string id of the refusal and *value is
// left alone.
unsigned ReadField(std::string_view text, const FieldRule& rule, double* value);

// The text of a refusal: the kind's message, or the range message with the rule's bounds
// formatted as the field shows them.
std::string RefusalText(unsigned messageId, const FieldRule& rule);

// How a field shows a value of its kind.
std::string FormatField(FieldKind kind, double value);

// One exchange between a dialog's members and its controls, in the order of the calls. In the
// save direction the first refused field shows its message and stops the exchange: that call
// and every later one leave their members alone and return false, and FailedControl names
// the field. In the load direction every call writes its control and returns true.
class DataExchange {
public:
    DataExchange(DialogControls& controls, bool bSaveAndValidate)
        : m_controls(controls), m_bSaveAndValidate(bSaveAndValidate) {}

    bool IsSaving() const { return m_bSaveAndValidate; }
    bool Failed() const { return m_nFailedControl != 0; }
    int FailedControl() const { return m_nFailedControl; }

    bool Int(int controlId, int32_t& value);
    bool Int(int controlId, int32_t& value, int32_t low, int32_t high);
    bool UInt(int controlId, uint32_t& value);
    bool UInt(int controlId, uint32_t& value, uint32_t low, uint32_t high);
    bool Byte(int controlId, uint8_t& value);
    bool Float(int controlId, float& value);
    bool Float(int controlId, float& value, float low, float high);
    bool Double(int controlId, double& value);
    bool Double(int controlId, double& value, double low, double high);
    // The text as it stands, both ways.
    bool Text(int controlId, std::string& value);
    // A check box: 1 when checked, 0 otherwise.
    bool Check(int controlId, int32_t& value);

private:
    // The common step of the numeric kinds: writes or reads controlId by rule.
    bool Number(int controlId, const FieldRule& rule, double* value);

    DialogControls& m_controls;
    bool m_bSaveAndValidate;
    int m_nFailedControl = 0;
};

}  // namespace rastovec::app
