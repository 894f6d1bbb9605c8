// ReadVectorFile: reads polylines back from an ARC file. One item per line (a line without its
// CR LF or LF; the last line counts without a line end):
//
//   END          exactly, closes the current polyline (none when it has no points)
//   left,right   a "," that is not the first character: the point (atof(left), atof(right)),
//                each read in the decimal form only (see ParseCDouble); nothing after the
//                first ",", or a number too large for a double, makes the whole file malformed
//   anything     else sets the current ID with atoi; the ID carries over to later polylines
//
// A coordinate line may carry a third column, the polyline's elevation ("x,y,z": what follows
// the second ","): the first coordinate line of a polyline that has a number there gives the
// polyline that Z. Text there that is no number (or no finite one) gives none and is no error,
// so the point reads as before.
//
// The current ID starts at 0; points that no END closed are dropped at the end of the file.
// Polylines are built with the IDs from the file, so their vertices are in the reverse of the
// file's order.
#pragma once

#include "core/binary_file.h"
#include "core/message.h"
#include "vector/polyline.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rastovec::vectorio {

enum class ArcReadStatus {
    Read,         // the file was read to its end
    NotArc,       // the extension is not .ARC: nothing was read, which counts as success
    EmptyPath,    // nothing was shown
    NoExtension,  // "File extension not sepecified" was shown
    CannotOpen,   // "Unable to open file for Loading:" with the path was shown
    Cancelled,    // the wait for a FIFO's writer was cancelled (core::SetOpenCancelDescriptor);
                  // nothing was shown
    Malformed,    // a coordinate line with nothing after its ","
    OutOfRange,   // a coordinate too large for a double (it would read as infinite)
};

// Why a line stopped the reading.
enum class ArcLineError {
    None,
    NothingAfterComma,  // a coordinate line with nothing after its ","
    NotFinite,          // a coordinate that reads as infinite (an overflowing exponent)
};

struct ArcReadReport {
    ArcReadStatus status = ArcReadStatus::EmptyPath;
    int64_t nLine = 0;  // for Malformed and OutOfRange: the 1-based number of the offending line
    std::string error;  // for CannotOpen: the system's reason; for OutOfRange: the line and why
};

// Parses ARC lines from file and appends the polylines to out. False at a coordinate line with
// nothing after its "," or with a coordinate that is not finite (*badLine gets its 1-based
// number, *why the reason); out then still holds what came before it, for the caller to drop.
// Every point appended is finite.
bool ReadArcRecords(core::BinaryFile& file, vector::PolylineArray& out, int64_t* badLine = nullptr,
                    ArcLineError* why = nullptr);

// Reads the ARC file at path and appends its polylines to out. Returns 1 when the file was read
// to its end or is not an ARC file (upper-cased extension other than ".ARC": opened, nothing
// read), 0 on an error; after an error out holds nothing read from this file, so the caller's
// polylines stay as they were before the read. "File extension not sepecified" and "Unable to
// open file for Loading:" (with the path) are reported to messages.
int ReadVectorFile(const std::string& path, vector::PolylineArray& out, core::MessageSink& messages,
                   ArcReadReport* report = nullptr);

}  // namespace rastovec::vectorio
