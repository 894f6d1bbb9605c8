// Layers of traced lines: line colours, their classes, width classes and the layers' names.
#include "vector/line_layer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <utility>

namespace rastovec::vector {

namespace {

// Two line colours closer than this (RGB, 0 ... 255 a channel) start no new class: a scan's
// noise and a printer's screening move the median ink of one pen far less, while the inks a
// map tells apart (black, red, blue, green, brown) lie farther apart than that.
constexpr int64_t kClassDistance = 56;
// An upper limit: the passes in ClassifyColours end sooner once no centre moves.
constexpr int kMeanPasses = 8;

int32_t Channel(uint32_t colour, int shift) { return static_cast<int32_t>((colour >> shift) & 0xFF); }

// The squared distance, compared with the square of kClassDistance (3136) to spare the root: black
// to 0x202020 is 3 * 32 * 32 = 3072, still one class, while 0x212121 gives 3267 and stands apart.
int64_t Distance2(uint32_t a, uint32_t b) {
    int64_t sum = 0;
    for (const int shift : {16, 8, 0}) {
        const int64_t d = Channel(a, shift) - Channel(b, shift);
        sum += d * d;
    }
    return sum;
}

// A width to 0.1 as short as it reads: "2", "2.5".
std::string WidthText(double width) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::round(width * 10.0) / 10.0);
    std::string s(text);
    // Only a closing ".0" is cut, so "10.0" becomes "10" and "2.5" stays whole.
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

}  // namespace

LineColour MeasureLineColour(const CPolyline& polyline, const InkColourFn& inkColour) {
    // A long line's median is read on every step-th of its pixels, kSamples or more of them; a
    // line keeps at most twice as many, few enough for a sort of each channel.
    constexpr double kSamples = 64.0;
    // A length of 1000 gives step 15; a length that is not finite falls back to 1, so that every
    // pixel is read.
    const int64_t step = std::isfinite(polyline.m_dLength) && polyline.m_dLength > 2.0 * kSamples
                             ? static_cast<int64_t>(polyline.m_dLength / kSamples)
                             : 1;
    std::vector<uint32_t> samples;
    samples.reserve(static_cast<size_t>(2 * kSamples) + 8);
    int64_t visited = 0;
    ForEachLinePixel(VertexPoints(polyline).View(), [&](int32_t x, int32_t y) {
        // Background pixels count as visited too, which keeps the samples evenly spaced along the
        // line rather than along its ink.
        if (visited++ % step != 0) return;
        if (const std::optional<uint32_t> colour = inkColour(x, y)) samples.push_back(*colour);
    });
    LineColour result;
    if (samples.empty()) return result;
    const size_t n = samples.size();
    // Without the factor a long line would weigh hardly more in the clustering than one of 64
    // pixels: 60 samples at step 15 count as 900.
    result.nPixels = static_cast<int64_t>(n) * step;  // the ink pixels the samples stand for
    // The median of each channel: the (n / 2)-th smallest, the upper one of an even count.
    std::vector<uint8_t> channel(n);
    // The channel is refilled each time because nth_element reorders it. As the medians are taken
    // separately, the result may be a colour that no single pixel has.
    for (const int shift : {16, 8, 0}) {
        for (size_t i = 0; i < n; ++i) channel[i] = static_cast<uint8_t>(Channel(samples[i], shift));
        std::nth_element(channel.begin(), channel.begin() + static_cast<ptrdiff_t>(n / 2), channel.end());
        result.nColour |= uint32_t{channel[n / 2]} << shift;
    }
    return result;
}

std::vector<int32_t> ClassifyColours(std::span<const LineColour> colours, int32_t maxClasses,
                                     std::vector<uint32_t>& centres) {
    std::vector<int32_t> classOf(colours.size(), -1);
    centres.clear();
    // AssignLayers comes here with 0 when its colour range has taken the only class: every line
    // then stays at -1.
    if (maxClasses <= 0) return classOf;
    std::vector<size_t> order;
    for (size_t i = 0; i < colours.size(); ++i)
        if (colours[i].nPixels > 0) order.push_back(i);
    // Entries that still tie have the same colour and weight, so the seeds do not depend on the
    // order of the lines.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (colours[a].nPixels != colours[b].nPixels) return colours[a].nPixels > colours[b].nPixels;
        return colours[a].nColour < colours[b].nColour;
    });
    // Seeds: the heaviest colour of every region of colours apart from the others.
    std::vector<uint32_t> seeds;
    // Going heaviest first means that when maxClasses cuts the list short, the colours left
    // without a seed are lighter ones; they still join their nearest class below.
    for (const size_t i : order) {
        if (static_cast<int32_t>(seeds.size()) >= maxClasses) break;
        const uint32_t c = colours[i].nColour;
        if (std::all_of(seeds.begin(), seeds.end(),
                        [c](uint32_t s) { return Distance2(c, s) > kClassDistance * kClassDistance; }))
            seeds.push_back(c);
    }
    // Kept outside the loop because the ranking below needs the totals of the last pass.
    std::vector<int64_t> weight(seeds.size());
    for (int pass = 0; pass < kMeanPasses && !seeds.empty(); ++pass) {
        std::vector<std::array<int64_t, 3>> sums(seeds.size(), {0, 0, 0});
        std::fill(weight.begin(), weight.end(), 0);
        for (const size_t i : order) {
            const uint32_t c = colours[i].nColour;
            int32_t best = 0;
            // The strict comparison leaves a colour equally near two centres with the lower index.
            for (size_t k = 1; k < seeds.size(); ++k)
                if (Distance2(c, seeds[k]) < Distance2(c, seeds[static_cast<size_t>(best)])) best = static_cast<int32_t>(k);
            classOf[i] = best;
            const int64_t w = colours[i].nPixels;
            weight[static_cast<size_t>(best)] += w;
            for (int ch = 0; ch < 3; ++ch) sums[static_cast<size_t>(best)][static_cast<size_t>(ch)] += w * Channel(c, 16 - 8 * ch);
        }
        bool moved = false;
        for (size_t k = 0; k < seeds.size(); ++k) {
            // A class that lost all its colours keeps its centre and may win some back in a later
            // pass; dividing by its weight would be a division by zero.
            if (weight[k] == 0) continue;
            // Half the weight is added to round to nearest: values 10 (weight 3) and 21 (weight 1)
            // sum to 51, and (51 + 2) / 4 gives 13.
            uint32_t mean = 0;
            for (int ch = 0; ch < 3; ++ch)
                mean |= static_cast<uint32_t>((sums[k][static_cast<size_t>(ch)] + weight[k] / 2) / weight[k]) << (16 - 8 * ch);
            moved = moved || mean != seeds[k];
            seeds[k] = mean;
        }
        if (!moved) break;
    }
    // The classes that kept colours, heaviest first (ties by colour), numbered anew.
    std::vector<size_t> rank;
    for (size_t k = 0; k < seeds.size(); ++k)
        if (weight[k] > 0) rank.push_back(k);
    std::stable_sort(rank.begin(), rank.end(), [&](size_t a, size_t b) {
        return weight[a] != weight[b] ? weight[a] > weight[b] : seeds[a] < seeds[b];
    });
    // Weights 5, 0, 9 rank as classes 2, 0 and renumber to 1, -1, 0. No colour can meet that -1,
    // since a class of weight 0 got none in the last pass.
    std::vector<int32_t> renumber(seeds.size(), -1);
    for (size_t r = 0; r < rank.size(); ++r) {
        renumber[rank[r]] = static_cast<int32_t>(r);
        centres.push_back(seeds[rank[r]]);
    }
    for (int32_t& c : classOf)
        if (c >= 0) c = renumber[static_cast<size_t>(c)];
    return classOf;
}

bool ParseWidthBounds(std::string_view text, std::vector<double>& bounds) {
    std::vector<double> read;
    // The test is <= so that an empty text, or the nothing after a trailing comma as in "2,", is
    // still read as an item and refused.
    for (size_t from = 0; from <= text.size();) {
        const size_t comma = std::min(text.find(',', from), text.size());
        std::string_view item = text.substr(from, comma - from);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        double bound = 0.0;
        // The number must use up the whole item, so "2x" fails. from_chars also accepts "inf" and
        // "nan", hence the isfinite test.
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), bound);
        if (item.empty() || error != std::errc() || end != item.data() + item.size() || !std::isfinite(bound) ||
            bound <= 0.0 || bound > kWidestLayerBound || (!read.empty() && bound <= read.back()))
            return false;
        read.push_back(bound);
        from = comma + 1;
    }
    bounds = std::move(read);
    return true;
}

std::string WidthBoundsText(std::span<const double> bounds) {
    std::string text;
    for (const double bound : bounds) text += (text.empty() ? "" : ",") + WidthText(bound);
    return text;
}

// Channels are compared one by one because the packed numbers would mislead: 0x10FF00 lies between
// 0x000000 and 0x202020 as a number, yet its green is far above 0x20.
bool ColourRange::Holds(uint32_t colour) const {
    for (const int shift : {16, 8, 0}) {
        const int32_t c = Channel(colour, shift);
        if (c < Channel(nLower, shift) || c > Channel(nUpper, shift)) return false;
    }
    return true;
}

int32_t WidthClass(double width, std::span<const double> bounds) {
    // Written as a negation so that a NaN width also counts as not measured.
    if (!(width > 0.0)) return -1;
    // Counts the bounds at or below the width: with bounds 2 and 4.5, a width of 1.9 gives 0, 2
    // gives 1 and 4.5 gives 2.
    return static_cast<int32_t>(std::upper_bound(bounds.begin(), bounds.end(), width) - bounds.begin());
}

std::string ColourLayerName(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "COLOUR_%06X", static_cast<unsigned>(colour & 0xFFFFFF));
    return text;
}

std::string WidthLayerName(int32_t widthClass, std::span<const double> bounds) {
    const size_t k = static_cast<size_t>(std::max(widthClass, 0));
    // With bounds 2 and 4.5, class 2 is "WIDTH_4.5+" and class 1 is "WIDTH_2-4.5".
    if (k >= bounds.size()) return "WIDTH_" + WidthText(bounds.empty() ? 0.0 : bounds.back()) + "+";
    return "WIDTH_" + WidthText(k == 0 ? 0.0 : bounds[k - 1]) + "-" + WidthText(bounds[k]);
}

uint32_t WidthClassColour(int32_t widthClass) {
    static constexpr std::array<uint32_t, 10> kColours{0x0000FF, 0xFF0000, 0x008000, 0xFF00FF, 0xFF8000,
                                                       0x00A0A0, 0x804000, 0x8000FF, 0x808000, 0x000080};
    // Class 10 takes the first colour again; the layers' names still tell the two apart.
    return kColours[static_cast<size_t>(std::max(widthClass, 0)) % kColours.size()];
}

// Each entry of polylines must hold a line, whereas LayersOf skips null ones. Layers are made anew
// on each call and replace those the lines had.
std::vector<LayerRef> AssignLayers(PolylineArray& polylines, const LayerRequest& request,
                                   std::span<const LineColour> colours) {
    std::vector<uint32_t> centres;
    std::vector<int32_t> colourClass;
    const bool byColour = request.nColourClasses > 0;
    bool rangeClass = false;  // class 0 is the colour range's
    if (byColour) {
        // The lines the range holds leave the clustering and make class 0.
        std::vector<LineColour> rest(colours.begin(), colours.end());
        std::vector<size_t> held;
        std::array<int64_t, 3> sums{};
        int64_t weight = 0;
        if (request.colourRange)
            for (size_t i = 0; i < rest.size(); ++i) {
                if (rest[i].nPixels <= 0 || !request.colourRange->Holds(rest[i].nColour)) continue;
                held.push_back(i);
                for (int ch = 0; ch < 3; ++ch) sums[static_cast<size_t>(ch)] += rest[i].nPixels * Channel(rest[i].nColour, 16 - 8 * ch);
                weight += rest[i].nPixels;
                // A weight of 0 makes ClassifyColours pass over the line while its index stays in
                // step with the polylines. Only the copy is changed.
                rest[i].nPixels = 0;
            }
        rangeClass = !held.empty();
        colourClass = ClassifyColours(rest, request.nColourClasses - (rangeClass ? 1 : 0), centres);
        if (rangeClass) {
            uint32_t mean = 0;
            for (int ch = 0; ch < 3; ++ch)
                mean |= static_cast<uint32_t>((sums[static_cast<size_t>(ch)] + weight / 2) / weight) << (16 - 8 * ch);
            centres.insert(centres.begin(), mean);
            // The centres have moved up by one, so the classes follow. Held lines are still at -1
            // here and must get their 0 afterwards, or they would be raised to 1.
            for (int32_t& c : colourClass)
                if (c >= 0) ++c;
            for (const size_t i : held) colourClass[i] = 0;
        }
    }
    const std::span<const double> bounds(request.widthBounds);
    const int32_t widthClasses = static_cast<int32_t>(bounds.size()) + 1;
    std::map<std::pair<int32_t, int32_t>, LayerRef> made;
    std::vector<LayerRef> layers;
    for (size_t i = 0; i < polylines.size(); ++i) {
        CPolyline& line = *polylines[i];
        const int32_t cc = byColour && i < colourClass.size() ? colourClass[i] : -1;
        // Without bounds WidthClass would put every measured line into class 0, so that case is
        // kept out here.
        const int32_t wc = bounds.empty() ? -1 : WidthClass(line.m_dWidth, bounds);
        if (cc < 0 && wc < 0) {
            line.m_pLayer.reset();
            continue;
        }
        // A reference into the map: the slot is null for a new pair of classes, and filling it
        // below lets later lines share the layer.
        LayerRef& layer = made[{cc, wc}];
        if (!layer) {
            auto fresh = std::make_shared<LineLayer>();
            // The colour class decides when both are known, so layers that differ only in width
            // share one colour.
            const uint32_t colour = cc >= 0 ? centres[static_cast<size_t>(cc)] : WidthClassColour(wc);
            if (cc == 0 && rangeClass) {
                char text[32];
                std::snprintf(text, sizeof text, "COLOUR_%06X-%06X", static_cast<unsigned>(request.colourRange->nLower),
                              static_cast<unsigned>(request.colourRange->nUpper));
                fresh->name = text;
            } else if (cc >= 0) {
                fresh->name = ColourLayerName(colour);
            }
            if (wc >= 0) fresh->name += (fresh->name.empty() ? "" : "_") + WidthLayerName(wc, bounds);
            fresh->nColour = colour;
            // Both classes start at -1, so adding 1 gives each pair its own number, colour first.
            // With two bounds the factor is 4: classes (1, 2) give 11 and (2, -1) gives 12.
            fresh->nOrder = (cc + 1) * (widthClasses + 1) + (wc + 1);
            layer = fresh;
            layers.push_back(layer);
        }
        line.m_pLayer = layer;
    }
    std::sort(layers.begin(), layers.end(), [](const LayerRef& a, const LayerRef& b) { return a->nOrder < b->nOrder; });
    return layers;
}

std::vector<LayerRef> LayersOf(const PolylineArray& polylines) {
    std::vector<LayerRef> layers;
    const LineLayer* last = nullptr;  // lines of one layer mostly come together
    for (const auto& polyline : polylines) {
        // Skipping a repeat of the last layer spares the search by name for long runs of lines.
        if (!polyline || !polyline->m_pLayer || polyline->m_pLayer.get() == last) continue;
        last = polyline->m_pLayer.get();
        // Compared by name, as separate AssignLayers calls make separate objects for the same
        // layer; the first one met stands for all.
        if (std::none_of(layers.begin(), layers.end(),
                         [&](const LayerRef& l) { return l->name == polyline->m_pLayer->name; }))
            layers.push_back(polyline->m_pLayer);
    }
    // Layers from different calls may share an nOrder; the names are unique here, so they settle
    // the order.
    std::sort(layers.begin(), layers.end(), [](const LayerRef& a, const LayerRef& b) {
        return a->nOrder != b->nOrder ? a->nOrder < b->nOrder : a->name < b->name;
    });
    return layers;
}

}  // namespace rastovec::vector
