// TileCache: the picture of one document rendered in square tiles at the scales its windows
// draw it with, held up to a bound in bytes and shared by every window of the document, so that
// no window keeps a rendered copy of the whole picture. The windows tell it of every change of
// the picture's pixels (rows, the whole picture); a change of the picture's
// identity or colour table drops every tile by itself.
#pragma once

#include "core/dib_image.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rastovec::app {
class CRastoDoc;
}

namespace rastovec::desktop {

// The device pixels a picture side of `size` pixels covers at `scale`: view coordinates from 0
// to below size * scale.
int64_t DrawnExtent(int32_t size, double scale);

// Renders the view rectangle of `width` x `height` pixels whose top-left corner is view point
// (left, top) of the picture drawn at `scale` device pixels per picture pixel, into `dst`
// (0xFFRRGGBB, `stride` pixels from row to row): view coordinate v shows picture column or
// row min(size - 1, floor(v / scale)), every pixel in the colours RenderRgb32 gives it; white
// for a picture without pixel access. The rectangle must lie inside the drawn picture.
void RenderPictureArea(const core::DibImage& image, double scale, int64_t left, int64_t top, int width, int height,
                       uint32_t* dst, ptrdiff_t stride);

class TileCache {
public:
    // Device pixels along a tile's side; the tiles of the picture's last column and row are
    // as wide and tall as the picture's drawn extent leaves them.
    static constexpr int kTileSize = 256;
    static constexpr uint64_t kDefaultBudgetBytes = uint64_t{128} << 20;

    // The cache of a document's windows: made when the first one asks, shared by all that
    // hold it, gone with the last.
    static std::shared_ptr<TileCache> Of(const app::CRastoDoc& document);
    // The bound on the bytes of rendered tiles each document's cache holds (a setting; every
    // cache keeps to the bound set last). Values below one tile hold none.
    static void SetBudgetBytes(uint64_t bytes);
    static uint64_t BudgetBytes();

    TileCache() = default;
    TileCache(const TileCache&) = delete;
    TileCache& operator=(const TileCache&) = delete;

    // Draws the view rectangle [left, right) x [top, bottom) of `image` at `scale` (inside
    // its drawn extent) into `dst`, whose pixel (0, 0) is view point (left, top): tiles held
    // are copied, missing ones rendered (side by side) and kept within the bound, the least
    // recently drawn ones given up for them; a tile that cannot be kept (no room under the
    // bound or in the machine) is rendered straight into `dst`.
    void Draw(const core::DibImage& image, double scale, int64_t left, int64_t top, int64_t right, int64_t bottom,
              uint32_t* dst, ptrdiff_t stride);

    // The whole picture may have changed: every tile is given up.
    void InvalidateAll();
    // Picture rows [first, last] (0-based from the top) changed: the tile rows that show them
    // are rendered again from `image` where the tiles are (the rest of each tile stays valid).
    void RowsChanged(const core::DibImage& image, int32_t first, int32_t last);

    // What the cache holds and has done (for the tests and the benchmarks).
    uint64_t HeldBytes() const { return m_nHeldBytes; }
    size_t HeldTiles() const { return m_tiles.size(); }
    uint64_t RenderedTiles() const { return m_nRendered; }  // rendered into the cache
    uint64_t DirectTiles() const { return m_nDirect; }      // rendered straight into a frame

private:
    struct Key {
        uint64_t scale = 0;  // the scale's bits
        int64_t tx = 0, ty = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Tile {
        Key key;
        int width = 0, height = 0;
        // The picture columns and rows it shows, both ends included.
        int32_t firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
        std::unique_ptr<uint32_t[]> pixels;  // width x height
    };
    static uint64_t TileBytes(const Tile& t);
    using TileList = std::list<Tile>;  // the most recently drawn first

    // Gives everything up when the picture is another one (its pixel block, size or depth)
    // or its colour table is no longer the one the tiles were rendered with.
    void CheckPicture(const core::DibImage& image);
    void Erase(TileList::iterator it);
    // Gives up the least recently drawn tiles until `bytes` more stay within the bound.
    void MakeRoom(uint64_t bytes);

    TileList m_lru;
    std::unordered_map<Key, TileList::iterator, KeyHash> m_tiles;
    uint64_t m_nHeldBytes = 0;
    uint64_t m_nRendered = 0;
    uint64_t m_nDirect = 0;
    // The picture the tiles show.
    const uint8_t* m_pictureBits = nullptr;
    core::ImageSize m_pictureSize;
    uint16_t m_pictureDepth = 0;
    std::vector<uint8_t> m_colourTable;
};

}  // namespace rastovec::desktop
