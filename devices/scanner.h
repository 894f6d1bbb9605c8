// Scanners through SANE: the devices there are, the settings a device offers (its resolutions
// and its colour, grey and line-art modes, found among the device's own mode names), and a scan
// into a picture with progress and Cancel. Nothing of SANE shows here; every failure comes back
// as a string-table message that says what went wrong in the user's words.
//
// Each call starts SANE, does its work and ends SANE again, so no state is kept between calls
// and a scanner plugged in meanwhile is seen. SANE keeps state of its own for the whole process:
// the calls must not run on two threads at once (they hold a lock for their whole run).
#pragma once

#include "core/dib_image.h"
#include "core/message.h"
#include "core/progress_sink.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rastovec::devices {

struct ScannerDevice {
    std::string name;    // what opens it, e.g. "test:0" or "epson2:net:192.0.2.7"
    std::string vendor;
    std::string model;
    std::string type;    // "flatbed scanner", "virtual device", ...
};

enum class ScanMode {
    Colour,   // a 24-bit picture
    Grey,     // an 8-bit picture with the grey palette (entry i the grey i)
    LineArt,  // a 1-bit picture, entry 0 black and entry 1 white
};

// The resolutions a device takes, in dots per inch: a range from lowest to highest in steps of
// `step` (1 when any value is taken), or a list of values (values not empty).
struct ResolutionLimits {
    int lowest = 0;
    int highest = 0;
    int step = 1;
    std::vector<int> values;  // the device's list, lowest first; empty for a range
    int current = 0;          // what the device is set to now
    bool Takes(int dpi) const;
};

// What a device offers.
struct ScannerLimits {
    std::vector<ScanMode> modes;  // in the order colour, grey, line art, those it has
    std::optional<ResolutionLimits> resolution;  // none when the device has no resolution setting
    std::optional<ScanMode> currentMode;         // the mode the device is set to, when it is one of them
};

struct ScanSettings {
    int resolution = 0;               // dots per inch; 0 keeps the device's own setting
    std::optional<ScanMode> mode;     // none keeps the device's own mode
    // Further device options by their SANE names, set after mode and resolution, in order:
    // a number, yes/no for a switch, a text for a choice ("test-picture" = "Solid white").
    std::vector<std::pair<std::string, std::string>> options;
};

enum class ScanOutcome { Done, Cancelled, Failed };

// Whether SANE can be loaded at all; otherwise false with IDS_SCANNER_NO_SANE in error (the
// loader's reason as its reason).
bool SaneAvailable(core::Message& error);

// Every device SANE finds, local and on the network. False with a message when SANE cannot be
// loaded or started, or when it finds no device at all (IDS_SCANNER_NO_DEVICES).
bool ListScanners(std::vector<ScannerDevice>& devices, core::Message& error);

// What the named device offers. False with a message when SANE fails, the device is unknown
// (IDS_SCANNER_UNKNOWN_DEVICE_FMT) or cannot be opened (busy, denied, input/output error).
bool ReadScannerLimits(const std::string& device, ScannerLimits& limits, core::Message& error);

// Scans one page from the named device into image. Progress: a display titled
// IDS_PROGRESS_SCANNER with range 0 ... 100 (percent of the page, when the device says how long
// the page is), status IDS_SCANNER_READING, and a checkpoint after every block read; a Cancel
// there stops the device and gives Cancelled with IDS_SCANNER_CANCELLED. Done: image holds the
// page in the form the device sent it: 1-bit grey samples a line-art picture, other grey
// samples a grey one, colour (in one pass or one colour per pass) a 24-bit one, 16-bit samples
// brought to 8; the header records the resolution scanned at. Failed: image empty and error
// says why (a setting the device does not take, a device that is busy, jammed, out of paper,
// an input/output error, a picture too large for memory). The display, once opened, is closed
// on every way out; a setting the device refuses fails before it opens.
ScanOutcome Scan(const std::string& device, const ScanSettings& settings, core::DibImage& image,
                 core::ProgressSink& progress, core::Message& error);

// The name of a mode as the dialogs and messages show it ("Colour", "Grey", "Line art"), and
// as the batch tool spells it ("color", "gray", "lineart").
const char* ModeTitle(ScanMode mode);
const char* ModeKeyword(ScanMode mode);
std::optional<ScanMode> ModeFromKeyword(const std::string& keyword);

}  // namespace rastovec::devices
