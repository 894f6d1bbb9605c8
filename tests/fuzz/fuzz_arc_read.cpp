// libFuzzer target: any bytes given to the ARC reader are read or refused, never a crash; every
// point read is finite, and the locale-free number readers agree with the C library's strtod
// and strtol (this process runs in the "C" locale) on every line of the input.
#include "core/binary_file.h"
#include "vectorio/arc_reader.h"
#include "vectorio/c_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace rastovec;

void Check(bool condition) {
    if (!condition) std::abort();
}

// What atof reads of text when only the decimal form counts: the C library also reads "inf",
// "nan" and hexadecimal numbers, so the reference sees the text only up to the first character
// that cannot belong to a decimal number (a "0x1p3" is then "0", as the reader takes it).
double ReferenceDouble(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::strchr(" \t\n\v\f\r", text[i]) && text[i] != '\0') ++i;
    while (i < text.size() && text[i] != '\0' && std::strchr("0123456789.eE+-", text[i])) ++i;
    const std::string decimal(text.substr(0, i));
    return std::strtod(decimal.c_str(), nullptr);
}

// atoi as this platform's C library computes it: strtol's saturated 64-bit value cut to 32 bits.
int32_t ReferenceInt(std::string_view text) {
    const std::string copy(text);
    return static_cast<int32_t>(static_cast<uint32_t>(std::strtol(copy.c_str(), nullptr, 10)));
}

void CheckNumbers(std::string_view text) {
    const double ours = vectorio::ParseCDouble(text);
    const double theirs = ReferenceDouble(text);
    Check(ours == theirs && std::signbit(ours) == std::signbit(theirs));
    Check(vectorio::ParseCInt(text) == ReferenceInt(text));
}

// Each line, and the part of it after its first ",", as the reader would parse them.
void CheckEveryLine(std::string_view input) {
    while (!input.empty()) {
        const size_t end = std::min(input.find('\n'), input.size());
        const std::string_view line = input.substr(0, end);
        CheckNumbers(line);
        const size_t comma = line.find(',');
        if (comma != std::string_view::npos) CheckNumbers(line.substr(comma + 1));
        input.remove_prefix(std::min(end + 1, input.size()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    core::MemoryFile file(data, size);
    vector::PolylineArray polylines;
    int64_t badLine = 0;
    vectorio::ArcLineError why = vectorio::ArcLineError::None;
    const bool read = vectorio::ReadArcRecords(file, polylines, &badLine, &why);
    Check(read == (why == vectorio::ArcLineError::None) && (read || badLine >= 1));
    for (const auto& p : polylines) {
        for (const auto& v : p->Vertices()) Check(std::isfinite(v.x) && std::isfinite(v.y));
        p->GetBeginDirection();
        p->GetEndDirection();
    }
    CheckEveryLine(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
