// Test helper: reading the headless platform's event record: the progress positions of a run,
// and two runs' records (the plain and the fast version of an operation, say) compared entry by
// entry: kind, text and both values.
#pragma once

#include "core/headless_platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rastovec::testing {

using Event = core::HeadlessPlatform::Event;

inline bool SameEvent(const Event& a, const Event& b) {
    return a.type == b.type && a.text == b.text && a.value1 == b.value1 && a.value2 == b.value2;
}

// The positions a run's progress windows were set to, in order.
inline std::vector<int64_t> ProgressPositions(const core::HeadlessPlatform& platform) {
    std::vector<int64_t> out;
    for (const Event& e : platform.EventsOf(core::HeadlessPlatform::EventType::ProgressPos)) out.push_back(e.value1);
    return out;
}

// Empty when both records hold the same entries in the same order, else where they part.
inline std::string RecordDifference(const std::vector<Event>& a, const std::vector<Event>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!SameEvent(a[i], b[i]))
            return "record entry " + std::to_string(i) + ": kind " + std::to_string(static_cast<int>(a[i].type)) +
                   " \"" + a[i].text + "\" " + std::to_string(a[i].value1) + "/" + std::to_string(a[i].value2) +
                   " against kind " + std::to_string(static_cast<int>(b[i].type)) + " \"" + b[i].text + "\" " +
                   std::to_string(b[i].value1) + "/" + std::to_string(b[i].value2);
    if (a.size() != b.size()) return "record lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    return {};
}

}  // namespace rastovec::testing
