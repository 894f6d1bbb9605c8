// Numbers in vector files as the C library writes and reads them ("%d", "%.3f", atoi, atof),
// but always with "." as the decimal point: the desktop's toolkit may switch the process to
// the user's locale, and a German locale must not turn 10.5 into "10,5" or read "1.5" as 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rastovec::vectorio {

// Appends value as printf's "%.<precision>f" does in the "C" locale (six decimals for "%f"),
// including "-0.000" for a negative zero and "inf"/"nan" for those values. Three decimals, the
// DXF coordinates, take a quicker exact path of integer arithmetic.
void AppendFixed(std::string& out, double value, int precision = 6);
// Appends value as "%d" does.
void AppendInt(std::string& out, int64_t value);
// Appends text left-justified in a field of width characters ("%-10s"); longer text is kept whole.
void AppendLeft(std::string& out, std::string_view text, int width);

// atof as the "C" locale reads a decimal number: skips leading white space, takes an optional
// sign and the longest prefix of the form digits, optional point, digits (at least one digit in
// all), optional exponent ("e" or "E", optional sign, digits), and ignores the rest; 0 when the
// text starts with no such number. Only this form is read: "inf" and "nan" give 0, and
// "0x1p3" gives 0 (its leading "0"). Too large a number gives infinity (with its sign), too
// small a one 0, as strtod does; callers that need a finite value test for it.
double ParseCDouble(std::string_view text);
// Whether ParseCDouble finds a number at the start of text (after white space and a sign),
// which tells a written 0 from text that is no number.
bool StartsWithCDouble(std::string_view text);
// atoi: skips leading white space, takes an optional sign and the longest run of decimal
// digits; 0 when there is none. Like the C library on this platform, the value is first held
// in 64 bits (saturating) and then cut to 32 bits.
int32_t ParseCInt(std::string_view text);

}  // namespace rastovec::vectorio
