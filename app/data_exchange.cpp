// The dialogs' data exchange: reading and showing fields, the refusal messages, and the
// exchange of members with a dialog's controls.
#include "app/data_exchange.h"

#include "core/number_text.h"
#include "core/shell.h"
#include "res/string_ids.h"

namespace rastovec::app {

namespace {

// Turns field text into checked numbers and back, and carries dialog members through that
// conversion in either direction. Each numeric call of DataExchange passes its member as a double
// with a FieldRule to Number, which either formats it into the control or has ReadField parse and
// check the control's text. A double holds every 32-bit integer and every finite float exactly, so
// one path serves all kinds. The first refusal is remembered in m_nFailedControl, and later saving
// calls see it and leave their members alone.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only narrows the view, copying nothing; text of blanks alone ends up empty and is then refused
// by the parsers.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsReal(FieldKind kind) { return kind == FieldKind::Float || kind == FieldKind::Double; }

unsigned NotOfKindMessage(FieldKind kind) {
    switch (kind) {
        case FieldKind::Int: return res::IDS_PARSE_INT;
        case FieldKind::UInt: return res::IDS_PARSE_UINT;
        case FieldKind::Byte: return res::IDS_PARSE_BYTE;
        default: return res::IDS_PARSE_REAL;
    }
}

// Sign and decimal digits within the kind's own range.
bool ReadInteger(std::string_view text, FieldKind kind, double* value) {
    bool negative = false;
    uint64_t magnitude = 0;
    if (!core::ReadDecimalInteger(text, &negative, &magnitude)) return false;
    if (negative && kind != FieldKind::Int) return false;
    // The negative side reaches one further: for Int, "-2147483648" is accepted and "2147483648"
    // refused.
    const uint64_t limit = kind == FieldKind::Int  ? (negative ? 2147483648u : 2147483647u)
                           : kind == FieldKind::UInt ? 4294967295u
                                                     : 255u;
    // Compared before the sign is applied, while the magnitude is still an exact integer. Zero is
    // then stored as plain 0.0, so "-0" gives no negative zero.
    if (magnitude > limit) return false;
    *value = magnitude == 0 ? 0.0 : negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
    return true;
}

bool ReadReal(std::string_view text, FieldKind kind, double* value) {
    // Parsed as a float and then widened, so the range check sees the very value the member will
    // receive.
    if (kind == FieldKind::Float) {
        float parsed = 0;
        if (!core::ReadDecimalFloat(text, &parsed)) return false;
        *value = static_cast<double>(parsed);
        return true;
    }
    return core::ReadDecimalDouble(text, value);
}

}  // namespace

unsigned ReadField(std::string_view text, const FieldRule& rule, double* value) {
    text = Trim(text);
    double parsed = 0;
    const bool read = IsReal(rule.kind) ? ReadReal(text, rule.kind, &parsed) : ReadInteger(text, rule.kind, &parsed);
    // The kind is judged before the range: "300" in a Byte field gets the kind's message, but in
    // an Int field limited to 0 ... 255 it gets the range message.
    if (!read) return NotOfKindMessage(rule.kind);
    if (rule.bRange) {
        // A float field compares its float value with the bounds as floats.
        const bool isFloat = rule.kind == FieldKind::Float;
        // Without narrowing the bounds, a high bound of 0.1 would refuse a typed "0.1", whose
        // float value is about 0.1000000015.
        const double low = isFloat ? static_cast<float>(rule.low) : rule.low;
        const double high = isFloat ? static_cast<float>(rule.high) : rule.high;
        // Written as a negated test so that a NaN, for which every comparison is false, would be
        // refused too.
        if (!(parsed >= low && parsed <= high))
            return IsReal(rule.kind) ? res::IDS_PARSE_REAL_RANGE_FMT : res::IDS_PARSE_INT_RANGE_FMT;
    }
    *value = parsed;
    return 0;
}

std::string RefusalText(unsigned messageId, const FieldRule& rule) {
    const char* text = core::LoadResString(messageId);
    // If the string cannot be loaded, the message id itself is shown as a number.
    if (!text) return std::to_string(messageId);
    if (messageId != res::IDS_PARSE_INT_RANGE_FMT && messageId != res::IDS_PARSE_REAL_RANGE_FMT) return text;
    // The range messages take both bounds as strings, low first, so one format serves integers and
    // reals.
    const std::string low = FormatField(rule.kind, rule.low);
    const std::string high = FormatField(rule.kind, rule.high);
    return core::FormatText(text, low.c_str(), high.c_str());
}

// The integer casts need a value within the kind's range, as one read by ReadField or widened from
// a member is.
std::string FormatField(FieldKind kind, double value) {
    switch (kind) {
        case FieldKind::Int: return core::FormatInteger(static_cast<int32_t>(value));
        case FieldKind::UInt:
        case FieldKind::Byte: return core::FormatInteger(static_cast<uint32_t>(value));
        // Six digits can lose precision: a float of 1.234567 shows as "1.23457", and saving that
        // untouched field stores 1.23457.
        case FieldKind::Float: return core::FormatGeneral(static_cast<double>(static_cast<float>(value)), 6);
        case FieldKind::Double: return core::FormatGeneral(value, 15);
    }
    return {};
}

// ---- the exchange ---------------------------------------------------------------------

bool DataExchange::Number(int controlId, const FieldRule& rule, double* value) {
    // Showing applies no range check, so a member outside its bounds is displayed as it is and
    // refused only on saving.
    if (!m_bSaveAndValidate) {
        m_controls.SetItemText(controlId, FormatField(rule.kind, *value));
        return true;
    }
    if (Failed()) return false;
    const unsigned refusal = ReadField(m_controls.GetItemText(controlId), rule, value);
    if (refusal == 0) return true;
    core::MessageBoxText(RefusalText(refusal, rule));
    // Failed() tests this for nonzero, so stopping the exchange relies on control ids other than
    // 0.
    m_nFailedControl = controlId;
    return false;
}

bool DataExchange::Int(int controlId, int32_t& value) {
    // Starts from the member because showing formats v; the assignment after Number then puts the
    // same value back. The other converting overloads work the same way.
    double v = value;
    if (!Number(controlId, FieldRule{FieldKind::Int}, &v)) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool DataExchange::Int(int controlId, int32_t& value, int32_t low, int32_t high) {
    double v = value;
    // The explicit casts are needed because brace initialization rejects a narrowing int32_t to
    // double; the float bounds further down widen without one.
    if (!Number(controlId, FieldRule{FieldKind::Int, true, double(low), double(high)}, &v)) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool DataExchange::UInt(int controlId, uint32_t& value) {
    double v = value;
    if (!Number(controlId, FieldRule{FieldKind::UInt}, &v)) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

bool DataExchange::UInt(int controlId, uint32_t& value, uint32_t low, uint32_t high) {
    double v = value;
    if (!Number(controlId, FieldRule{FieldKind::UInt, true, double(low), double(high)}, &v)) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

bool DataExchange::Byte(int controlId, uint8_t& value) {
    double v = value;
    if (!Number(controlId, FieldRule{FieldKind::Byte}, &v)) return false;
    // Fits without a range rule, since ReadInteger refuses a Byte above 255.
    value = static_cast<uint8_t>(v);
    return true;
}

bool DataExchange::Float(int controlId, float& value) {
    double v = value;
    if (!Number(controlId, FieldRule{FieldKind::Float}, &v)) return false;
    value = static_cast<float>(v);
    return true;
}

bool DataExchange::Float(int controlId, float& value, float low, float high) {
    double v = value;
    if (!Number(controlId, FieldRule{FieldKind::Float, true, low, high}, &v)) return false;
    value = static_cast<float>(v);
    return true;
}

bool DataExchange::Double(int controlId, double& value) {
    // Needs no temporary: on refusal ReadField leaves the member untouched.
    return Number(controlId, FieldRule{FieldKind::Double}, &value);
}

bool DataExchange::Double(int controlId, double& value, double low, double high) {
    return Number(controlId, FieldRule{FieldKind::Double, true, low, high}, &value);
}

bool DataExchange::Text(int controlId, std::string& value) {
    if (!m_bSaveAndValidate) {
        m_controls.SetItemText(controlId, value);
        return true;
    }
    // Text itself is never refused, but an earlier refused field still keeps this member from
    // being overwritten.
    if (Failed()) return false;
    value = m_controls.GetItemText(controlId);
    return true;
}

bool DataExchange::Check(int controlId, int32_t& value) {
    if (!m_bSaveAndValidate) {
        m_controls.CheckDlgButton(controlId, value);
        return true;
    }
    if (Failed()) return false;
    value = m_controls.IsDlgButtonChecked(controlId);
    return true;
}

}  // namespace rastovec::app
