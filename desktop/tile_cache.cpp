// TileCache: tiles in a list by the order they were last drawn, found by scale and position
// through a hash map; rendering samples the picture's own rows (nearest pixel), so a tile
// costs its own pixels whatever the zoom, and missing tiles of one drawing render side by side.
#include "desktop/tile_cache.h"

#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "core/memory_budget.h"
#include "core/parallel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <new>

namespace rastovec::desktop {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

uint64_t g_nBudgetBytes = TileCache::kDefaultBudgetBytes;

// Whether the picture's pixels can be read: the depths the view draws, a palette picture with
// its whole colour table.
bool Drawable(const core::DibImage& image) {
    if (image.IsEmpty() || !image.GetBits() || image.GetWidth() <= 0 || image.GetHeight() <= 0) return false;
    const unsigned depth = image.GetBitCount();
    if (depth == 24) return true;
    if (depth != 1 && depth != 4 && depth != 8) return false;
    return image.GetInfoSize() >= core::bmp::kInfoHeaderSize + 4 * (1 << depth);
}

// The picture column or row view coordinate v shows at a scale.
inline int32_t PictureIndex(int64_t v, double scale, int32_t size) {
    return static_cast<int32_t>(std::clamp<int64_t>(app::CRastoView::ImagePixelAt(v, scale), 0, size - 1));
}

}  // namespace

uint64_t TileCache::TileBytes(const Tile& t) {
    return uint64_t{sizeof(uint32_t)} * static_cast<uint64_t>(t.width) * static_cast<uint64_t>(t.height);
}

int64_t DrawnExtent(int32_t size, double scale) {
    return static_cast<int64_t>(std::ceil(static_cast<double>(size) * scale));
}

void RenderPictureArea(const core::DibImage& image, double scale, int64_t left, int64_t top, int width, int height,
                       uint32_t* dst, ptrdiff_t stride) {
    if (width <= 0 || height <= 0) return;
    if (!Drawable(image)) {
        for (int j = 0; j < height; ++j) std::fill_n(dst + j * stride, width, kWhite);
        return;
    }
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    const unsigned depth = image.GetBitCount();
    uint32_t lut[256] = {};
    if (depth != 24) {
        const uint8_t* table = image.GetColorTable();
        for (int i = 0; i < (1 << depth); ++i)
            lut[i] = 0xFF000000u | (uint32_t{table[4 * i + 2]} << 16) | (uint32_t{table[4 * i + 1]} << 8) | table[4 * i];
    }
    std::vector<int32_t> columns(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i) columns[static_cast<size_t>(i)] = PictureIndex(left + i, scale, w);
    const int32_t* const column = columns.data();
    int32_t previous = -1;
    const uint32_t* previousOut = nullptr;
    for (int j = 0; j < height; ++j) {
        uint32_t* out = dst + j * stride;
        const int32_t row = PictureIndex(top + j, scale, h);
        if (row == previous) {
            std::memcpy(out, previousOut, static_cast<size_t>(width) * sizeof(uint32_t));
            continue;
        }
        const uint8_t* in = image.RowBits(row + 1);
        switch (depth) {
            case 24:
                for (int i = 0; i < width; ++i) {
                    const uint8_t* p = in + 3 * static_cast<ptrdiff_t>(column[i]);
                    out[i] = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
                }
                break;
            case 8:
                for (int i = 0; i < width; ++i) out[i] = lut[in[column[i]]];
                break;
            case 4:
                for (int i = 0; i < width; ++i) {
                    const int32_t c = column[i];
                    out[i] = lut[(c & 1) ? (in[c >> 1] & 0x0F) : (in[c >> 1] >> 4)];
                }
                break;
            default:
                for (int i = 0; i < width; ++i) {
                    const int32_t c = column[i];
                    out[i] = lut[(in[c >> 3] >> (7 - (c & 7))) & 1];
                }
                break;
        }
        previous = row;
        previousOut = out;
    }
}

// ---- sharing and the bound ----------------------------------------------------------------

std::shared_ptr<TileCache> TileCache::Of(const app::CRastoDoc& document) {
    // Weak entries: the windows own the caches. An entry left by a document that is gone is
    // expired and replaced (a new document at the same address gets a cache of its own).
    static std::map<const app::CRastoDoc*, std::weak_ptr<TileCache>> caches;
    std::erase_if(caches, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<TileCache>& entry = caches[&document];
    std::shared_ptr<TileCache> cache = entry.lock();
    if (!cache) {
        cache = std::make_shared<TileCache>();
        entry = cache;
    }
    return cache;
}

void TileCache::SetBudgetBytes(uint64_t bytes) { g_nBudgetBytes = bytes; }

uint64_t TileCache::BudgetBytes() { return g_nBudgetBytes; }

size_t TileCache::KeyHash::operator()(const Key& k) const {
    uint64_t h = k.scale * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(k.tx) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(k.ty) + 0x85EBCA77C2B2AE63ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
}

// ---- giving tiles up ----------------------------------------------------------------------

void TileCache::CheckPicture(const core::DibImage& image) {
    const uint8_t* table = image.GetColorTable();
    const size_t tableBytes = table && image.GetInfoSize() > core::bmp::kInfoHeaderSize
                                  ? static_cast<size_t>(image.GetInfoSize() - core::bmp::kInfoHeaderSize)
                                  : 0;
    const bool same = image.GetBits() == m_pictureBits && image.GetDimensions() == m_pictureSize &&
                      image.GetBitCount() == m_pictureDepth && tableBytes == m_colourTable.size() &&
                      (tableBytes == 0 || std::memcmp(table, m_colourTable.data(), tableBytes) == 0);
    if (same) return;
    InvalidateAll();
    m_pictureBits = image.GetBits();
    m_pictureSize = image.GetDimensions();
    m_pictureDepth = image.GetBitCount();
    m_colourTable.assign(table, table + tableBytes);
}

void TileCache::Erase(TileList::iterator it) {
    m_nHeldBytes -= TileBytes(*it);
    m_tiles.erase(it->key);
    m_lru.erase(it);
}

void TileCache::InvalidateAll() {
    m_lru.clear();
    m_tiles.clear();
    m_nHeldBytes = 0;
}

void TileCache::RowsChanged(const core::DibImage& image, int32_t first, int32_t last) {
    CheckPicture(image);
    const int32_t h = image.GetHeight();
    for (Tile& t : m_lru) {
        if (t.lastRow < first || t.firstRow > last) continue;
        const double scale = std::bit_cast<double>(t.key.scale);
        const int64_t x = t.key.tx * kTileSize, y = t.key.ty * kTileSize;
        for (int j = 0; j < t.height; ++j) {
            const int32_t row = PictureIndex(y + j, scale, h);
            if (row >= first && row <= last)
                RenderPictureArea(image, scale, x, y + j, t.width, 1, t.pixels.get() + static_cast<ptrdiff_t>(j) * t.width,
                                  t.width);
        }
    }
}

void TileCache::MakeRoom(uint64_t bytes) {
    while (!m_lru.empty() && m_nHeldBytes + bytes > g_nBudgetBytes) Erase(std::prev(m_lru.end()));
}

// ---- drawing ------------------------------------------------------------------------------

void TileCache::Draw(const core::DibImage& image, double scale, int64_t left, int64_t top, int64_t right,
                     int64_t bottom, uint32_t* dst, ptrdiff_t stride) {
    if (left >= right || top >= bottom) return;
    CheckPicture(image);
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    const int64_t extentX = DrawnExtent(w, scale), extentY = DrawnExtent(h, scale);
    const uint64_t scaleBits = std::bit_cast<uint64_t>(scale);
    // The tiles meeting the rectangle: those held are marked as drawn now, the others made.
    struct Piece {
        Tile* held = nullptr;  // a tile already held
        Tile made;             // a tile rendered for this drawing
        bool keep = false;     // `made` goes into the cache; otherwise rendered into dst
        int64_t x = 0, y = 0;  // the tile's top-left corner, view coordinates
    };
    std::vector<Piece> pieces;
    std::vector<size_t> missing;
    for (int64_t ty = top / kTileSize; ty * kTileSize < bottom; ++ty)
        for (int64_t tx = left / kTileSize; tx * kTileSize < right; ++tx) {
            Piece piece;
            piece.x = tx * kTileSize;
            piece.y = ty * kTileSize;
            const Key key{scaleBits, tx, ty};
            if (const auto found = m_tiles.find(key); found != m_tiles.end()) {
                m_lru.splice(m_lru.begin(), m_lru, found->second);
                piece.held = &*found->second;
            } else {
                Tile& t = piece.made;
                t.key = key;
                t.width = static_cast<int>(std::min<int64_t>(kTileSize, extentX - piece.x));
                t.height = static_cast<int>(std::min<int64_t>(kTileSize, extentY - piece.y));
                t.firstColumn = PictureIndex(piece.x, scale, w);
                t.lastColumn = PictureIndex(piece.x + t.width - 1, scale, w);
                t.firstRow = PictureIndex(piece.y, scale, h);
                t.lastRow = PictureIndex(piece.y + t.height - 1, scale, h);
                missing.push_back(pieces.size());
            }
            pieces.push_back(std::move(piece));
        }
    // The missing tiles the bound and the machine leave room for are kept, the first ones
    // first; the rest are drawn straight into the frame.
    uint64_t keptBytes = 0;
    for (size_t index : missing) {
        Piece& piece = pieces[index];
        const uint64_t bytes = TileBytes(piece.made);
        if (keptBytes + bytes > g_nBudgetBytes) continue;
        piece.keep = true;
        keptBytes += bytes;
    }
    if (keptBytes > 0 && !core::FitsInMemory(keptBytes))
        for (size_t index : missing) pieces[index].keep = false;
    // What of a tile lies inside the rectangle, in view coordinates.
    const auto part = [&](const Piece& piece, int tw, int th) {
        struct Part {
            int64_t x0, y0, x1, y1;
        };
        return Part{std::max(left, piece.x), std::max(top, piece.y), std::min(right, piece.x + tw),
                    std::min(bottom, piece.y + th)};
    };
    // A tile's part copied into the frame. A row showing the same picture row as the one above
    // it is copied from the frame's row just written, which is at hand, instead of from the tile.
    const auto copy = [&](const Piece& piece, const Tile& t) {
        const auto p = part(piece, t.width, t.height);
        const size_t bytes = static_cast<size_t>(p.x1 - p.x0) * sizeof(uint32_t);
        int32_t previous = -1;
        for (int64_t y = p.y0; y < p.y1; ++y) {
            uint32_t* out = dst + (y - top) * stride + (p.x0 - left);
            const int32_t row = PictureIndex(y, scale, h);
            if (row == previous)
                std::memcpy(out, out - stride, bytes);
            else
                std::memcpy(out, t.pixels.get() + (y - piece.y) * t.width + (p.x0 - piece.x), bytes);
            previous = row;
        }
    };
    // The missing tiles side by side, each made, rendered and copied by its worker (so that the
    // new memory's first touches are shared out too); one without memory is rendered straight
    // into the frame.
    core::ParallelFor(0, static_cast<int64_t>(missing.size()), 1, [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            Piece& piece = pieces[missing[static_cast<size_t>(i)]];
            Tile& t = piece.made;
            if (piece.keep) {
                try {
                    t.pixels = std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(t.width) *
                                                                         static_cast<size_t>(t.height));
                } catch (const std::bad_alloc&) {
                    piece.keep = false;
                }
            }
            if (piece.keep) {
                RenderPictureArea(image, scale, piece.x, piece.y, t.width, t.height, t.pixels.get(), t.width);
                copy(piece, t);
            } else {
                const auto p = part(piece, t.width, t.height);
                RenderPictureArea(image, scale, p.x0, p.y0, static_cast<int>(p.x1 - p.x0), static_cast<int>(p.y1 - p.y0),
                                  dst + (p.y0 - top) * stride + (p.x0 - left), stride);
            }
        }
    });
    // The tiles held copied on one thread (the copy is bound by memory, not worth the handing
    // out), then the new tiles kept.
    for (const Piece& piece : pieces)
        if (piece.held) copy(piece, *piece.held);
    for (size_t index : missing) {
        Piece& piece = pieces[index];
        if (!piece.keep) {
            ++m_nDirect;
            continue;
        }
        const uint64_t bytes = TileBytes(piece.made);
        MakeRoom(bytes);
        m_lru.push_front(std::move(piece.made));
        m_tiles.emplace(m_lru.front().key, m_lru.begin());
        m_nHeldBytes += bytes;
        ++m_nRendered;
    }
}

}  // namespace rastovec::desktop
