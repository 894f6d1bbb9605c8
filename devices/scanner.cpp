// Scanners through SANE: sessions, device options, the scan loop and the pictures it makes.
#include "devices/scanner.h"

#include "core/shell.h"
#include "devices/sane_library.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace rastovec::devices {

namespace {

// SANE keeps its state for the whole process: one call at a time.
std::mutex& SaneMutex() {
    // A function-local static is built at its first use, and safely so with several threads.
    // ListScanners, ReadScannerLimits and Scan hold it from before init until after exit, so one
    // session's exit cannot end SANE under another.
    static std::mutex mutex;
    return mutex;
}

std::string Lower(std::string text) {
    // tolower is undefined for negative values, so a char above 127 goes through unsigned char
    // first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The message of a SANE status that ended a call on the device, in the user's words; the
// status's own text is the reason.
core::Message StatusMessage(const sane::Api& api, SANE_Status status, const std::string& device) {
    const char* c = device.c_str();
    core::Message message;
    // Statuses with a text of their own name the trouble directly; the others put SANE's own text
    // into the general message. Cancelled and out of memory do not name the device.
    switch (status) {
    case SANE_STATUS_CANCELLED: message = core::MessageOf(res::IDS_SCANNER_CANCELLED); break;
    case SANE_STATUS_DEVICE_BUSY: message = core::FormattedMessage(res::IDS_SCANNER_DEVICE_BUSY_FMT, c); break;
    case SANE_STATUS_JAMMED: message = core::FormattedMessage(res::IDS_SCANNER_JAMMED_FMT, c); break;
    case SANE_STATUS_NO_DOCS: message = core::FormattedMessage(res::IDS_SCANNER_NO_DOCUMENTS_FMT, c); break;
    case SANE_STATUS_COVER_OPEN: message = core::FormattedMessage(res::IDS_SCANNER_COVER_OPEN_FMT, c); break;
    case SANE_STATUS_IO_ERROR: message = core::FormattedMessage(res::IDS_SCANNER_IO_ERROR_FMT, c); break;
    case SANE_STATUS_NO_MEM: message = core::MessageOf(res::IDS_SCANNER_NO_MEMORY); break;
    case SANE_STATUS_ACCESS_DENIED: message = core::FormattedMessage(res::IDS_SCANNER_ACCESS_DENIED_FMT, c); break;
    default: {
        const char* reason = api.strstatus(status);
        message = core::FormattedMessage(res::IDS_SCANNER_DEVICE_FAILED_FMT, c, reason ? reason : "?");
        break;
    }
    }
    // Set after the switch because each case replaces the whole message. strstatus may give null,
    // which must not reach a std::string.
    const char* reason = api.strstatus(status);
    message.reason = reason ? reason : "";
    return message;
}

// One run of SANE: started by Start, ended with the object.
class Session {
public:
    Session() = default;
    // A copy would call exit a second time for a single init, so there is none.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        // Only an init that succeeded is paired with an exit; after a failed Start there is
        // nothing to end.
        if (m_bStarted) m_pApi->exit();
    }

    // Loads the library, then initialises it. Api() dereferences the pointer set here, so it may
    // be called only after Start has returned true.
    bool Start(core::Message& error) {
        std::string why;
        m_pApi = sane::LoadApi(&why);
        if (!m_pApi) {
            error = core::MessageOf(res::IDS_SCANNER_NO_SANE);
            error.reason = why;
            return false;
        }
        SANE_Int version = 0;
        // No authorisation callback is given, so SANE has no way to ask for a user name or
        // password. The version is received but not looked at.
        const SANE_Status status = m_pApi->init(&version, nullptr);
        if (status != SANE_STATUS_GOOD) {
            const char* reason = m_pApi->strstatus(status);
            error = core::FormattedMessage(res::IDS_SCANNER_SANE_FAILED_FMT, reason ? reason : "?");
            error.reason = reason ? reason : "";
            return false;
        }
        m_bStarted = true;
        return true;
    }
    const sane::Api& Api() const { return *m_pApi; }

private:
    const sane::Api* m_pApi = nullptr;
    bool m_bStarted = false;
};

// An open device, closed with the object (after a cancel, which ends any scan still going).
class OpenDevice {
public:
    // The Api is kept by reference and must outlive the device. Callers declare the Session first,
    // so that the device is closed before the session's exit runs.
    OpenDevice(const sane::Api& api, std::string name) : m_api(api), m_name(std::move(name)) {}
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;
    ~OpenDevice() {
        if (m_handle) {
            m_api.cancel(m_handle);
            m_api.close(m_handle);
        }
    }

    // Asks for the device list first, only to word a failure better, then opens the device by
    // name. A listing that fails is no error here: the name then merely counts as not listed.
    bool Open(core::Message& error) {
        // A name SANE does not list may still open (a network scanner given by its address);
        // one that neither is listed nor opens is unknown rather than broken.
        bool listed = false;
        // The list and its strings belong to SANE; they are only read here, never freed. A null
        // entry ends it.
        const SANE_Device** list = nullptr;
        if (m_api.get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list)
            for (size_t i = 0; list[i]; ++i) listed = listed || (list[i]->name && m_name == list[i]->name);
        if (m_name.empty()) {
            // SANE would open its first device for an empty name: never a choice made here.
            error = core::FormattedMessage(res::IDS_SCANNER_UNKNOWN_DEVICE_FMT, "");
            return false;
        }
        const SANE_Status status = m_api.open(m_name.c_str(), &m_handle);
        if (status == SANE_STATUS_GOOD && m_handle) return true;
        // A failed open may have left something in the handle; null keeps the destructor from
        // cancelling and closing it.
        m_handle = nullptr;
        // These statuses tell of a device that is there but cannot be used now. An I/O error says
        // so only for a listed name; for an unlisted one it may just mean that nothing answers
        // there, so it is reported as unknown.
        const bool says = status == SANE_STATUS_DEVICE_BUSY || status == SANE_STATUS_ACCESS_DENIED ||
                          status == SANE_STATUS_NO_MEM || status == SANE_STATUS_COVER_OPEN ||
                          (listed && status == SANE_STATUS_IO_ERROR);
        if (says) {
            error = StatusMessage(m_api, status, m_name);
        } else {
            error = core::FormattedMessage(res::IDS_SCANNER_UNKNOWN_DEVICE_FMT, m_name.c_str());
            const char* reason = m_api.strstatus(status);
            error.reason = reason ? reason : "";
        }
        return false;
    }

    SANE_Handle Handle() const { return m_handle; }
    const sane::Api& Api() const { return m_api; }
    const std::string& Name() const { return m_name; }

    // The option called name, or -1 with its descriptor null.
    SANE_Int Find(const char* name, const SANE_Option_Descriptor** descriptor) const {
        *descriptor = nullptr;
        // Option 0 holds the number of options, itself included, so the search runs from 1 to
        // count - 1.
        SANE_Int count = 0;
        if (m_api.control_option(m_handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
            return -1;
        for (SANE_Int i = 1; i < count; ++i) {
            const SANE_Option_Descriptor* d = m_api.get_option_descriptor(m_handle, i);
            // Groups are headings without a value, and some options have no name. Inactive options
            // are found too, so whoever uses the result checks its capabilities.
            if (d && d->name && d->type != SANE_TYPE_GROUP && std::strcmp(d->name, name) == 0) {
                *descriptor = d;
                return i;
            }
        }
        return -1;
    }

    // The option's value as a word (the first of an array), or nullopt.
    std::optional<SANE_Word> Word(SANE_Int index, const SANE_Option_Descriptor& d) const {
        if (d.type != SANE_TYPE_INT && d.type != SANE_TYPE_FIXED && d.type != SANE_TYPE_BOOL) return std::nullopt;
        // An inactive option has no value to ask for, and a size below one word would leave
        // words[0] without a full value.
        if (!SANE_OPTION_IS_ACTIVE(d.cap) || d.size < static_cast<SANE_Int>(sizeof(SANE_Word))) return std::nullopt;
        // The device writes d.size bytes. The extra word covers a size that is no multiple of a
        // word: 6 bytes with 4-byte words give 6 / 4 + 1 = 2 words, which is 8 bytes.
        std::vector<SANE_Word> words(static_cast<size_t>(d.size) / sizeof(SANE_Word) + 1);
        if (m_api.control_option(m_handle, index, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD)
            return std::nullopt;
        return words[0];
    }

    std::optional<std::string> Text(SANE_Int index, const SANE_Option_Descriptor& d) const {
        if (d.type != SANE_TYPE_STRING || !SANE_OPTION_IS_ACTIVE(d.cap) || d.size <= 0) return std::nullopt;
        // The extra zero ends the text even when the device fills all d.size bytes without ending
        // it itself.
        std::vector<char> text(static_cast<size_t>(d.size) + 1, '\0');
        if (m_api.control_option(m_handle, index, SANE_ACTION_GET_VALUE, text.data(), nullptr) != SANE_STATUS_GOOD)
            return std::nullopt;
        return std::string(text.data());
    }

    // Sets the option to `value` (a word, or a text for a string option; every element of an
    // array); false with a message when the device refuses it. shown is the value as the user
    // gave it, for the message.
    bool Set(SANE_Int index, const SANE_Option_Descriptor& d, const void* value, const std::string& shown,
             core::Message& error) {
        // Asked before the value is touched, so an option that is switched off or read-only is
        // refused without a call to the device.
        if (!SANE_OPTION_IS_ACTIVE(d.cap) || !SANE_OPTION_IS_SETTABLE(d.cap)) {
            error = core::FormattedMessage(res::IDS_SCANNER_BAD_OPTION_VALUE_FMT, m_name.c_str(), shown.c_str(), d.name);
            return false;
        }
        std::vector<SANE_Word> words;
        std::vector<char> text;
        void* data = nullptr;
        if (d.type == SANE_TYPE_STRING) {
            const char* given = static_cast<const char*>(value);
            // The option's size counts the ending zero: a size of 8 takes texts of up to 7
            // characters. A longer one is refused rather than cut.
            if (std::strlen(given) + 1 > static_cast<size_t>(d.size)) {
                error = core::FormattedMessage(res::IDS_SCANNER_BAD_OPTION_VALUE_FMT, m_name.c_str(), shown.c_str(), d.name);
                return false;
            }
            // The buffer has the option's full size, not the text's, because the device may use
            // all of it. It is also a copy, as SANE may write the value it really took back into
            // it.
            text.assign(static_cast<size_t>(d.size), '\0');
            std::memcpy(text.data(), given, std::strlen(given));
            data = text.data();
        } else if (d.type != SANE_TYPE_BUTTON) {
            // The one given word is repeated for every element: an option of 16 bytes gets four
            // equal words. At least one word is made even when the size is smaller. A button gets
            // here with a null value, which is why it is left out.
            words.assign(std::max<size_t>(1, static_cast<size_t>(d.size) / sizeof(SANE_Word)),
                         *static_cast<const SANE_Word*>(value));
            data = words.data();
        }
        // SANE reports here that it rounded the value or that other options changed. A rounded
        // value counts as set; code that needs the real value or a current descriptor asks the
        // device again.
        SANE_Int info = 0;
        const SANE_Status status = m_api.control_option(m_handle, index, SANE_ACTION_SET_VALUE, data, &info);
        if (status == SANE_STATUS_GOOD) return true;
        // Invalid means that this value was refused, so the message names the option and the
        // value; any other status concerns the device itself.
        if (status == SANE_STATUS_INVAL) {
            error = core::FormattedMessage(res::IDS_SCANNER_BAD_OPTION_VALUE_FMT, m_name.c_str(), shown.c_str(), d.name);
            const char* reason = m_api.strstatus(status);
            error.reason = reason ? reason : "";
        } else {
            error = StatusMessage(m_api, status, m_name);
        }
        return false;
    }

private:
    const sane::Api& m_api;
    std::string m_name;
    SANE_Handle m_handle = nullptr;
};

// Fixed-point words carry 16 bits of fraction: the word 19660800 is 19660800 / 65536 = 300.
// Integers are taken as they are.
double WordAsNumber(SANE_Word word, SANE_Value_Type type) {
    return type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : static_cast<double>(word);
}

// The inverse of WordAsNumber. The caller must have checked the range, since a fixed-point word
// holds only numbers below 32768 in size and the conversion does not test it.
SANE_Word NumberAsWord(double number, SANE_Value_Type type) {
    return type == SANE_TYPE_FIXED ? SANE_FIX(number) : static_cast<SANE_Word>(std::lround(number));
}

// The values of a word-list constraint (its first word is the count).
std::vector<double> ListValues(const SANE_Option_Descriptor& d) {
    std::vector<double> values;
    if (d.constraint_type != SANE_CONSTRAINT_WORD_LIST || !d.constraint.word_list) return values;
    // The count is not part of the values: a list of 3, 75, 150, 300 gives 75, 150 and 300. Any
    // other kind of constraint gives an empty result, so callers cannot tell "no list" from "an
    // empty list".
    for (SANE_Int i = 1; i <= d.constraint.word_list[0]; ++i) values.push_back(WordAsNumber(d.constraint.word_list[i], d.type));
    return values;
}

// Which of our modes a device's mode name stands for. Devices name their modes freely
// ("Color", "24bit Color", "Gray", "True Gray", "Lineart", "Binary", "Black & White");
// "Halftone" (dots made by the device) is none of them.
std::optional<ScanMode> ModeOfName(const std::string& name) {
    const std::string n = Lower(name);
    // Tested first because such a name may also contain a colour or grey word, as "Gray Halftone"
    // would, and must not be taken for that mode.
    if (Contains(n, "halftone") || Contains(n, "dither")) return std::nullopt;
    if (Contains(n, "color") || Contains(n, "colour")) return ScanMode::Colour;
    if (Contains(n, "gray") || Contains(n, "grey")) return ScanMode::Grey;
    // Only looked at when no colour or grey word was found. The parts are in lower case because
    // the name was lowered above.
    if (Contains(n, "lineart") || Contains(n, "line art") || Contains(n, "binary") || Contains(n, "black & white") ||
        Contains(n, "black and white") || Contains(n, "black/white"))
        return ScanMode::LineArt;
    return std::nullopt;
}

// How the device gets into each of our modes: its mode name, and the sample depth to ask for
// (0: leave it). A device without a line-art mode of its own scans line art as grey with
// 1-bit samples when it offers them.
struct ModeChoice {
    std::string name;
    int depth = 0;
};

struct DeviceModes {
    // A mode missing here is one the device does not offer; ApplySettings refuses it and
    // ReadScannerLimits leaves it out.
    std::map<ScanMode, ModeChoice> choices;
    // Empty when the device's mode cannot be read or is none of ours.
    std::optional<ScanMode> current;
};

// Walks the device's mode names, maps each with ModeOfName and pairs it with a sample depth, then
// works out which mode is set now. Nothing on the device is changed.
DeviceModes ReadModes(const OpenDevice& device) {
    DeviceModes modes;
    const SANE_Option_Descriptor* mode = nullptr;
    const SANE_Int modeIndex = device.Find(SANE_NAME_SCAN_MODE, &mode);
    // Without a list of names there is nothing to map, so the result stays empty and any mode
    // asked for later is refused.
    if (modeIndex < 0 || mode->type != SANE_TYPE_STRING || mode->constraint_type != SANE_CONSTRAINT_STRING_LIST ||
        !mode->constraint.string_list)
        return modes;
    const SANE_Option_Descriptor* depth = nullptr;
    const SANE_Int depthIndex = device.Find(SANE_NAME_BIT_DEPTH, &depth);
    std::vector<double> depths;
    // A depth that cannot be set is no choice, so the list then stays empty and each mode gets
    // depth 0, which leaves the depth alone.
    if (depthIndex >= 0 && SANE_OPTION_IS_SETTABLE(depth->cap)) depths = ListValues(*depth);
    const auto offers = [&depths](int bits) { return std::find(depths.begin(), depths.end(), bits) != depths.end(); };
    for (size_t i = 0; mode->constraint.string_list[i]; ++i) {
        const std::string name = mode->constraint.string_list[i];
        const std::optional<ScanMode> ours = ModeOfName(name);
        // The first name for a mode wins: with "Color" before "24bit Color" the plain "Color" is
        // used.
        if (!ours || modes.choices.count(*ours)) continue;
        // Line art wants 1 bit, grey and colour 8, which is all the finished picture keeps per
        // sample. With depths 8 and 16 colour asks for 8; with 16 alone it gets 0 and the device
        // keeps its own depth.
        modes.choices[*ours] = ModeChoice{name, *ours == ScanMode::LineArt ? (offers(1) ? 1 : 0) : (offers(8) ? 8 : 0)};
    }
    // Made after the loop, so that a line-art mode of the device's own comes first wherever it
    // stands in the list.
    if (!modes.choices.count(ScanMode::LineArt) && modes.choices.count(ScanMode::Grey) && offers(1))
        modes.choices[ScanMode::LineArt] = ModeChoice{modes.choices[ScanMode::Grey].name, 1};
    if (const std::optional<std::string> now = device.Text(modeIndex, *mode)) {
        modes.current = ModeOfName(*now);
        // The reverse of the substitution above: grey at 1 bit per sample is what this code calls
        // line art, so it is reported as that.
        if (modes.current == ScanMode::Grey && depthIndex >= 0) {
            const std::optional<SANE_Word> bits = device.Word(depthIndex, *depth);
            if (bits && *bits == 1) modes.current = ScanMode::LineArt;
        }
    }
    return modes;
}

std::optional<ResolutionLimits> ReadResolution(const OpenDevice& device, SANE_Int* index = nullptr,
                                               const SANE_Option_Descriptor** descriptor = nullptr) {
    const SANE_Option_Descriptor* d = nullptr;
    const SANE_Int i = device.Find(SANE_NAME_SCAN_RESOLUTION, &d);
    // Handed out before the checks, so the caller gets -1 and null when the option does not exist.
    // ApplySettings uses them to set the option without a second search.
    if (index) *index = i;
    if (descriptor) *descriptor = d;
    if (i < 0 || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || !SANE_OPTION_IS_ACTIVE(d->cap))
        return std::nullopt;
    ResolutionLimits limits;
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        const SANE_Range& r = *d->constraint.range;
        // Rounded inwards so that whole numbers stay within the device's range: 75.5 to 1200.7
        // becomes 76 to 1200.
        limits.lowest = static_cast<int>(std::ceil(WordAsNumber(r.min, d->type)));
        limits.highest = static_cast<int>(std::floor(WordAsNumber(r.max, d->type)));
        // A quant of 0 means no fixed step and becomes 1, as does one that rounds to 0.
        limits.step = std::max(1, static_cast<int>(std::lround(WordAsNumber(r.quant, d->type))));
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        for (double v : ListValues(*d)) limits.values.push_back(static_cast<int>(std::lround(v)));
        // Sorting puts the lowest and highest at the ends and equal values side by side, which
        // unique needs. Fixed-point values may become equal through the rounding.
        std::sort(limits.values.begin(), limits.values.end());
        limits.values.erase(std::unique(limits.values.begin(), limits.values.end()), limits.values.end());
        // An empty list must not get out as limits: Takes would read it as a range.
        if (limits.values.empty()) return std::nullopt;
        limits.lowest = limits.values.front();
        limits.highest = limits.values.back();
    } else {
        // No constraint given: anything positive that a word holds.
        limits.lowest = 1;
        // A signed word with 16 bits of fraction has room for whole numbers up to 32767.
        limits.highest = d->type == SANE_TYPE_FIXED ? 32767 : INT_MAX;
    }
    // A value that cannot be read is no failure; the limits are still returned, with current as it
    // was.
    if (const std::optional<SANE_Word> now = device.Word(i, *d))
        limits.current = static_cast<int>(std::lround(WordAsNumber(*now, d->type)));
    return limits;
}

// Sets a device option from its text form, as its type reads it.
bool SetOptionText(OpenDevice& device, const std::string& name, const std::string& value, core::Message& error) {
    const SANE_Option_Descriptor* d = nullptr;
    const SANE_Int index = device.Find(name.c_str(), &d);
    // Past this check the descriptor is not null, which refuse relies on when it names the option.
    if (index < 0) {
        error = core::FormattedMessage(res::IDS_SCANNER_UNKNOWN_OPTION_FMT, device.Name().c_str(), name.c_str());
        return false;
    }
    const auto refuse = [&] {
        error = core::FormattedMessage(res::IDS_SCANNER_BAD_OPTION_VALUE_FMT, device.Name().c_str(), value.c_str(), d->name);
        return false;
    };
    switch (d->type) {
    case SANE_TYPE_BOOL: {
        const std::string v = Lower(value);
        SANE_Word word;
        if (v == "yes" || v == "true" || v == "on" || v == "1") word = SANE_TRUE;
        else if (v == "no" || v == "false" || v == "off" || v == "0") word = SANE_FALSE;
        else return refuse();
        return device.Set(index, *d, &word, value, error);
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        double number = 0;
        const char* end = value.data() + value.size();
        // from_chars ignores the locale and skips no spaces, so "1.5" reads the same everywhere.
        // Comparing ptr with the end refuses "300dpi" and "300 ", where only the front is a
        // number.
        const auto [ptr, ec] = std::from_chars(value.data(), end, number);
        // from_chars also accepts "inf" and "nan", hence the finite test. The bounds keep the
        // conversion to a 32-bit word from overflowing: 2e9 lies below 2147483647, and fixed-point
        // holds less than 32768.
        if (ec != std::errc() || ptr != end || !std::isfinite(number) || std::fabs(number) > 2e9 ||
            (d->type == SANE_TYPE_FIXED && std::fabs(number) >= 32768))
            return refuse();
        // An integer option refuses 1.5 rather than rounding it; "3e2" is whole and passes as 300.
        if (d->type == SANE_TYPE_INT && number != std::floor(number)) return refuse();
        const SANE_Word word = NumberAsWord(number, d->type);
        return device.Set(index, *d, &word, value, error);
    }
    case SANE_TYPE_STRING: return device.Set(index, *d, value.c_str(), value, error);
    // Pressing a button takes no value; the text given serves only for a message.
    case SANE_TYPE_BUTTON: return device.Set(index, *d, nullptr, value, error);
    default: return refuse();
    }
}

// Gives the list as the message shows it: 75, 150 and 300 become "75, 150, 300".
std::string JoinValues(const std::vector<int>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + std::to_string(values[i]);
    return text;
}

// Puts the device into the settings' mode and resolution, then sets the further options.
bool ApplySettings(OpenDevice& device, const ScanSettings& settings, core::Message& error) {
    const char* name = device.Name().c_str();
    // The order matters: the mode may change which depths and resolutions the device offers, so it
    // is set first. The further options come last and can override both. Without a mode the device
    // keeps the one it has.
    if (settings.mode) {
        const DeviceModes modes = ReadModes(device);
        const auto found = modes.choices.find(*settings.mode);
        if (found == modes.choices.end()) {
            error = core::FormattedMessage(res::IDS_SCANNER_MODE_NOT_OFFERED_FMT, name, ModeTitle(*settings.mode));
            return false;
        }
        // Done through the option's name rather than an index from ReadModes, so the option is
        // looked up and checked again.
        if (!SetOptionText(device, SANE_NAME_SCAN_MODE, found->second.name, error)) return false;
        if (found->second.depth) {
            // The mode may have changed which depths the device offers: ask only for one it has.
            const SANE_Option_Descriptor* depth = nullptr;
            // Looked up again after the mode change, since the earlier descriptor's list may no
            // longer hold. A depth that is gone is skipped without an error, and the device's own
            // depth stays.
            const SANE_Int depthIndex = device.Find(SANE_NAME_BIT_DEPTH, &depth);
            const std::vector<double> depths = depthIndex >= 0 ? ListValues(*depth) : std::vector<double>{};
            if (depthIndex >= 0 && SANE_OPTION_IS_ACTIVE(depth->cap) && SANE_OPTION_IS_SETTABLE(depth->cap) &&
                std::find(depths.begin(), depths.end(), found->second.depth) != depths.end()) {
                const SANE_Word word = found->second.depth;
                if (!device.Set(depthIndex, *depth, &word, std::to_string(word), error)) return false;
            }
        }
    }
    // Zero or less means that the device keeps its resolution.
    if (settings.resolution > 0) {
        SANE_Int index = -1;
        const SANE_Option_Descriptor* d = nullptr;
        // Read only now, so that the limits are those of the mode just set.
        const std::optional<ResolutionLimits> limits = ReadResolution(device, &index, &d);
        if (!limits) {
            error = core::FormattedMessage(res::IDS_SCANNER_UNKNOWN_OPTION_FMT, name, SANE_NAME_SCAN_RESOLUTION);
            return false;
        }
        // Checked here, before the device could refuse or quietly round it, so the message can say
        // which resolutions it does take.
        if (!limits->Takes(settings.resolution)) {
            if (limits->values.empty())
                error = core::FormattedMessage(res::IDS_SCANNER_RESOLUTION_RANGE_FMT, name, limits->lowest, limits->highest,
                                               limits->step, settings.resolution);
            else
                error = core::FormattedMessage(res::IDS_SCANNER_RESOLUTION_LIST_FMT, name,
                                               JoinValues(limits->values).c_str(), settings.resolution);
            return false;
        }
        const SANE_Word word = NumberAsWord(settings.resolution, d->type);
        if (!device.Set(index, *d, &word, std::to_string(settings.resolution), error)) return false;
    }
    // In the order given, up to the first that fails; those set before it stay set.
    for (const auto& [option, value] : settings.options)
        if (!SetOptionText(device, option, value, error)) return false;
    return true;
}

// One frame as the device sent it.
struct Frame {
    SANE_Parameters parameters{};
    std::vector<uint8_t> data;
};

// Sample `index` of a row of `depth`-bit samples, brought to 0 ... 255 (16-bit samples come
// in the machine's own byte order; 1-bit samples are 0 or 255).
uint8_t Sample(const uint8_t* row, int depth, size_t index) {
    if (depth == 8) return row[index];
    if (depth == 16) {
        // Scales with rounding to the nearest: 65535 gives 255, 129 gives 65662 / 65535 = 1, and
        // 128 still gives 0. The product stays far below the 32-bit limit. The memcpy is there
        // because the row need not be aligned for 16-bit reads.
        uint16_t v;
        std::memcpy(&v, row + 2 * index, 2);
        return static_cast<uint8_t>((v * 255u + 32767u) / 65535u);
    }
    // The leftmost sample is in the highest bit: index 10 is in byte 1, at bit 7 - 2 = 5.
    return ((row[index >> 3] >> (7 - (index & 7))) & 1u) ? 255 : 0;
}

size_t RowBytes(const SANE_Parameters& p) {
    // The least a row needs, rounded up to whole bytes: 1001 grey samples of 1 bit take (1001 + 7)
    // / 8 = 126. A red, green or blue frame has one sample per pixel.
    const size_t samples = static_cast<size_t>(p.pixels_per_line) * (p.format == SANE_FRAME_RGB ? 3 : 1);
    return (samples * static_cast<size_t>(p.depth) + 7) / 8;
}

bool FormOk(const SANE_Parameters& p) {
    const bool format = p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB || p.format == SANE_FRAME_RED ||
                        p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE;
    // The sign checks stand before the casts to size_t, which would turn a negative count into a
    // huge one. Rows may be longer than needed, as devices pad them, but never shorter;
    // BuildPicture relies on this and divides by bytes_per_line.
    return format && (p.depth == 1 || p.depth == 8 || p.depth == 16) && p.pixels_per_line > 0 &&
           p.bytes_per_line > 0 && static_cast<size_t>(p.bytes_per_line) >= RowBytes(p);
}

// The picture the frames make: one grey or colour frame, or a red, a green and a blue one.
// False with a message when they do not make one.
bool BuildPicture(const std::vector<Frame>& frames, const std::string& device, core::DibImage& image,
                  core::Message& error) {
    const auto bad = [&] {
        error = core::FormattedMessage(res::IDS_SCANNER_BAD_PICTURE_FMT, device.c_str());
        return false;
    };
    // There must be at least one frame, each passed by FormOk; Scan sees to both.
    const SANE_Parameters& first = frames.front().parameters;
    const size_t width = static_cast<size_t>(first.pixels_per_line);
    const size_t bpl = static_cast<size_t>(first.bytes_per_line);
    size_t rows = SIZE_MAX;
    for (const Frame& f : frames) {
        // One width, row length and depth serve for all frames below, so frames that differ cannot
        // be combined.
        if (f.parameters.pixels_per_line != first.pixels_per_line || f.parameters.bytes_per_line != first.bytes_per_line ||
            f.parameters.depth != first.depth)
            return bad();
        // Only whole rows count: 2550 bytes at 1000 a row make 2, and the rest is dropped. A
        // negative line count means that the device did not know the length beforehand, so what
        // came decides.
        size_t have = f.data.size() / bpl;
        // A page shorter than announced keeps the rows that came; one longer keeps those announced.
        if (f.parameters.lines >= 0) have = std::min(have, static_cast<size_t>(f.parameters.lines));
        // The shortest frame decides, so that every row has all its colours.
        rows = std::min(rows, have);
    }
    if (rows == 0 || rows == SIZE_MAX || width > INT32_MAX || rows > INT32_MAX) return bad();
    const bool separate = first.format != SANE_FRAME_GRAY && first.format != SANE_FRAME_RGB;
    if (separate && frames.size() != 3) return bad();
    const int depth = first.depth;
    const bool colour = separate || first.format == SANE_FRAME_RGB;
    // 16-bit samples are brought down to 8: the picture has 24 bits for colour, 8 for grey and 1
    // for line art.
    const uint16_t bits = colour ? 24 : depth == 1 ? 1 : 8;
    if (!image.Create(static_cast<int32_t>(width), static_cast<int32_t>(rows), bits)) {
        image.Clear();
        error = core::MessageOf(res::IDS_SCANNER_PICTURE_TOO_LARGE);
        return false;
    }
    if (bits == 1) {
        image.SetColorTableEntry(0, 0, 0, 0);
        image.SetColorTableEntry(1, 255, 255, 255);
    } else if (bits == 8) {
        // A grey ramp, so that a pixel's value is also its brightness.
        for (int i = 0; i < 256; ++i) image.SetColorTableEntry(i, static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
    }
    // Where each of red, green and blue comes from in the separate frames.
    const Frame* plane[3] = {nullptr, nullptr, nullptr};
    if (separate) {
        for (const Frame& f : frames) {
            const int c = f.parameters.format == SANE_FRAME_RED ? 0 : f.parameters.format == SANE_FRAME_GREEN ? 1
                          : f.parameters.format == SANE_FRAME_BLUE ? 2 : -1;
            // With exactly three frames and no colour twice, all three planes are set after the
            // loop, so none is null when the rows are filled.
            if (c < 0 || plane[c]) return bad();
            plane[c] = &f;
        }
    }
    for (size_t y = 0; y < rows; ++y) {
        // RowBits counts rows from 1, the frames' data from 0.
        uint8_t* out = image.RowBits(static_cast<int32_t>(y + 1));
        const uint8_t* in = frames.front().data.data() + y * bpl;
        if (bits == 1) {
            // SANE's 1-bit grey is line art with 1 for black; the picture's entry 0 is black.
            const size_t bytes = (width + 7) / 8;
            for (size_t b = 0; b < bytes; ++b) out[b] = static_cast<uint8_t>(~in[b]);
            // The inversion also turned the padding after the last pixel, so it is cleared: for a
            // width of 10 the mask is 0xFF << 6, cut to 0xC0, which keeps the two pixels of the
            // second byte.
            if (width % 8) out[bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
        } else if (bits == 8) {
            for (size_t x = 0; x < width; ++x) out[x] = Sample(in, depth, x);
        } else if (separate) {
            // The picture stores blue, green, red, so red (c = 0) goes to byte 2 of the pixel and
            // blue (c = 2) to byte 0.
            for (size_t x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) out[3 * x + (2 - c)] = Sample(plane[c]->data.data() + y * bpl, depth, x);
        } else {
            for (size_t x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) out[3 * x + (2 - c)] = Sample(in, depth, 3 * x + static_cast<size_t>(c));
        }
    }
    return true;
}

}  // namespace

bool ResolutionLimits::Takes(int dpi) const {
    // A list, when there is one, decides alone; lowest, highest and step then serve only for
    // display.
    if (!values.empty()) return std::find(values.begin(), values.end(), dpi) != values.end();
    // Steps count from the lowest value, not from zero: from 50 in steps of 25, 75 is taken and 80
    // is not, as 30 % 25 = 5. The max keeps a step of 0 from dividing by zero.
    return dpi >= lowest && dpi <= highest && (dpi - lowest) % std::max(1, step) == 0;
}

const char* ModeTitle(ScanMode mode) {
    const unsigned id = mode == ScanMode::Colour ? res::IDS_SCANNER_MODE_COLOUR
                        : mode == ScanMode::Grey ? res::IDS_SCANNER_MODE_GREY
                                                 : res::IDS_SCANNER_MODE_LINEART;
    const char* text = core::LoadResString(id);
    return text ? text : "";
}

const char* ModeKeyword(ScanMode mode) {
    // Each keyword given here is one that ModeFromKeyword reads back as the same mode.
    return mode == ScanMode::Colour ? "color" : mode == ScanMode::Grey ? "gray" : "lineart";
}

std::optional<ScanMode> ModeFromKeyword(const std::string& keyword) {
    // Upper and lower case are alike, but the whole word must match, unlike in ModeOfName, which
    // looks for parts of a device's name.
    const std::string k = Lower(keyword);
    if (k == "color" || k == "colour") return ScanMode::Colour;
    if (k == "gray" || k == "grey") return ScanMode::Grey;
    if (k == "lineart" || k == "line-art") return ScanMode::LineArt;
    return std::nullopt;
}

bool SaneAvailable(core::Message& error) {
    std::string why;
    // Only loads the library and starts no session, so it neither needs SaneMutex nor waits for a
    // scan that is running.
    if (sane::LoadApi(&why)) return true;
    error = core::MessageOf(res::IDS_SCANNER_NO_SANE);
    error.reason = why;
    return false;
}

bool ListScanners(std::vector<ScannerDevice>& devices, core::Message& error) {
    // Taken before the Session is made, so it is released only after the session's exit.
    const std::lock_guard lock(SaneMutex());
    devices.clear();
    Session session;
    if (!session.Start(error)) return false;
    const SANE_Device** list = nullptr;
    const SANE_Status status = session.Api().get_devices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD) {
        error = StatusMessage(session.Api(), status, "");
        return false;
    }
    // The strings are copied because SANE's list does not outlast the session; a null one becomes
    // empty.
    const auto text = [](const char* s) { return std::string(s ? s : ""); };
    for (size_t i = 0; list && list[i]; ++i)
        devices.push_back({text(list[i]->name), text(list[i]->vendor), text(list[i]->model), text(list[i]->type)});
    // No scanner at all is reported as a failure with its own message, so a true result means at
    // least one device.
    if (devices.empty()) {
        error = core::MessageOf(res::IDS_SCANNER_NO_DEVICES);
        return false;
    }
    return true;
}

bool ReadScannerLimits(const std::string& name, ScannerLimits& limits, core::Message& error) {
    const std::lock_guard lock(SaneMutex());
    limits = {};
    Session session;
    if (!session.Start(error)) return false;
    OpenDevice device(session.Api(), name);
    if (!device.Open(error)) return false;
    const DeviceModes modes = ReadModes(device);
    // Asked in a fixed order, so the modes come out the same way whatever order the device lists
    // them in.
    for (ScanMode mode : {ScanMode::Colour, ScanMode::Grey, ScanMode::LineArt})
        if (modes.choices.count(mode)) limits.modes.push_back(mode);
    limits.currentMode = modes.current;
    // May stay empty for a device without a usable resolution option; that alone does not fail the
    // call.
    limits.resolution = ReadResolution(device);
    return true;
}

ScanOutcome Scan(const std::string& name, const ScanSettings& settings, core::DibImage& image,
                 core::ProgressSink& progress, core::Message& error) {
    const std::lock_guard lock(SaneMutex());
    image.Clear();
    Session session;
    if (!session.Start(error)) return ScanOutcome::Failed;
    OpenDevice device(session.Api(), name);
    if (!device.Open(error)) return ScanOutcome::Failed;
    if (!ApplySettings(device, settings, error)) return ScanOutcome::Failed;
    const sane::Api& api = session.Api();
    const SANE_Handle handle = device.Handle();

    const core::ProgressScope scope(progress, res::IDS_PROGRESS_SCANNER, 0, 100, res::IDS_SCANNER_READING);
    const auto cancelled = [&] {
        // The device stops; what it still had in flight is read and dropped, as SANE asks.
        api.cancel(handle);
        std::vector<SANE_Byte> sink(4096);
        // Normally the first read after a cancel already ends the loop. The limit, 100000 reads of
        // 4096 bytes, keeps a device that goes on sending from holding the program forever.
        for (int i = 0; i < 100000; ++i) {
            SANE_Int got = 0;
            if (api.read(handle, sink.data(), static_cast<SANE_Int>(sink.size()), &got) != SANE_STATUS_GOOD) break;
        }
        image.Clear();
        error = core::MessageOf(res::IDS_SCANNER_CANCELLED);
        return ScanOutcome::Cancelled;
    };
    std::vector<Frame> frames;
    std::vector<SANE_Byte> buffer(64 * 1024);
    // One pass per frame. A device that sends red, green and blue separately is started again for
    // each, without a cancel between, until it marks a frame as the last.
    for (;;) {
        SANE_Status status = api.start(handle);
        if (status != SANE_STATUS_GOOD) {
            error = StatusMessage(api, status, name);
            return status == SANE_STATUS_CANCELLED ? ScanOutcome::Cancelled : ScanOutcome::Failed;
        }
        Frame frame;
        // Asked after start, when the values describe the frame that is coming and are no longer
        // an estimate.
        status = api.get_parameters(handle, &frame.parameters);
        if (status != SANE_STATUS_GOOD) {
            error = StatusMessage(api, status, name);
            return ScanOutcome::Failed;
        }
        const SANE_Parameters& p = frame.parameters;
        // A fourth frame is refused, as is a whole grey or colour picture after another frame, so
        // a device that never marks its last frame cannot keep the loop going.
        if (!FormOk(p) || frames.size() >= 3 ||
            (!frames.empty() && (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB))) {
            error = core::FormattedMessage(res::IDS_SCANNER_BAD_PICTURE_FMT, name.c_str());
            return ScanOutcome::Failed;
        }
        const bool separate = p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB;
        const size_t framesInAll = separate ? 3 : 1;
        // Zero when the length is unknown; then no memory is reserved and the progress does not
        // move until the end. The product is taken in 64 bits because it can exceed an int.
        const uint64_t expected =
            p.lines > 0 ? static_cast<uint64_t>(p.bytes_per_line) * static_cast<uint64_t>(p.lines) : 0;
        try {
            if (expected) frame.data.reserve(static_cast<size_t>(expected));
            for (;;) {
                SANE_Int got = 0;
                status = api.read(handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &got);
                // The normal end of a frame; what was read so far is complete.
                if (status == SANE_STATUS_EOF) break;
                if (status != SANE_STATUS_GOOD) {
                    error = StatusMessage(api, status, name);
                    image.Clear();
                    return status == SANE_STATUS_CANCELLED ? ScanOutcome::Cancelled : ScanOutcome::Failed;
                }
                // A good read may bring no bytes, and may bring fewer than the buffer holds.
                if (got > 0) frame.data.insert(frame.data.end(), buffer.begin(), buffer.begin() + got);
                if (expected) {
                    // Capped, as a device may send more than it announced.
                    const uint64_t done = std::min<uint64_t>(frame.data.size(), expected);
                    // Each frame has an equal share: halfway through the second of three is (100 +
                    // 50) / 3 = 50.
                    progress.SetPos(static_cast<int>((frames.size() * 100 + done * 100 / expected) / framesInAll));
                }
                if (progress.CheckCancel()) return cancelled();
            }
        } catch (const std::bad_alloc&) {
            // On this and the other early returns the device's destructor cancels the scan and
            // closes it.
            error = core::MessageOf(res::IDS_SCANNER_NO_MEMORY);
            return ScanOutcome::Failed;
        }
        // p refers into frame, so the flag is read before the frame is moved away.
        const bool last = p.last_frame;
        frames.push_back(std::move(frame));
        if (last) break;
    }
    if (!BuildPicture(frames, name, image, error)) return ScanOutcome::Failed;
    // The picture records the resolution it was scanned at, so a saved scan keeps its size on paper.
    if (const std::optional<ResolutionLimits> resolution = ReadResolution(device); resolution && resolution->current > 0) {
        // Dots per inch to dots per metre: 300 / 0.0254 is 11811.02, stored as 11811. The
        // resolution is read from the device again because it may have taken another than the one
        // asked for.
        const auto perMetre = static_cast<uint32_t>(std::lround(resolution->current / 0.0254));
        image.SetPelsPerMeter(perMetre, perMetre);
    }
    progress.SetPos(100);
    return ScanOutcome::Done;
}

}  // namespace rastovec::devices
