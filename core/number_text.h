// Numbers as the user sees and types them (dialog fields, message and status texts): written
// and read with "." as the decimal point whatever the process's locale says. The desktop's
// toolkit switches the C library to the user's locale at start-up, and under a German one
// printf would show 1.5 as "1,5", which the point-only reading then refuses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rastovec::core {

// value as printf's "%d" (or "%u", "%lld") writes it.
std::string FormatInteger(int64_t value);

// value as printf's "%.<precision>g" writes it in the "C" locale: precision significant digits
// (0 counts as 1), trailing zeros and a trailing point dropped, an exponent of at least two
// digits where the number is very large or small ("1e-05", "1.23457e+06"), "-0" for a
// negative zero, "inf", "-inf", "nan" and "-nan" for those values. precision is at least 0.
std::string FormatGeneral(double value, int precision);

// Reads the whole of text as [sign] decimal digits: *negative tells a leading '-' (also for
// zero), *magnitude the digits' value. False, leaving both alone, for any other text (blanks
// included) or digits beyond 64 bits.
bool ReadDecimalInteger(std::string_view text, bool* negative, uint64_t* magnitude);

// Reads the whole of text as a decimal real number: [sign] digits [. digits] [e [sign]
// digits], at least one digit before the exponent; "inf", "nan", hexadecimal forms, blanks and
// a comma are not part of it. The value is rounded to the type; a value too large for it is
// refused, one too small reads as zero with its sign. False leaves *value alone.
bool ReadDecimalFloat(std::string_view text, float* value);
bool ReadDecimalDouble(std::string_view text, double* value);

}  // namespace rastovec::core
