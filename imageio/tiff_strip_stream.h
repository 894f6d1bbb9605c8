// The bytes of one TIFF strip decoded as its compressed bytes are read, a piece at a time:
// PackBits, LZW (the current form, with its early change of code width), Deflate, and
// uncompressed bytes taken as they are. What
// reading a strip this way costs is a piece of its compressed bytes and the decoder's table,
// however long the strip, where libtiff holds a strip's compressed bytes whole. The output is
// the strip's decoded bytes in order, as libtiff gives them for the whole strip (before any
// predictor or byte swapping, which the caller applies row by row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rastovec::imageio {

enum class StripCodec { None, PackBits, Lzw, Deflate };

// Reads up to count compressed bytes at offset into buffer; fewer at the end of the source.
using RawReader = std::function<size_t(uint64_t offset, uint8_t* buffer, size_t count)>;

class StripStream {
public:
    StripStream();
    ~StripStream();
    StripStream(const StripStream&) = delete;
    StripStream& operator=(const StripStream&) = delete;

    // Starts the strip whose `rawBytes` compressed bytes lie at `rawOffset`, of which
    // `outBytes` decoded bytes are wanted; false with the reason (out of memory).
    bool Start(StripCodec codec, uint64_t rawOffset, uint64_t rawBytes, uint64_t outBytes, const RawReader& read,
               std::string& error);
    // The next `count` decoded bytes into out; false with the reason when the data is damaged
    // or ends first.
    bool Read(uint8_t* out, size_t count, std::string& error);

    // Whether LZW bytes that begin so are of the old form (bit order reversed) this decoder
    // does not read; libtiff tells the two the same way.
    static bool IsOldLzw(const uint8_t* first, size_t size) { return size >= 2 && first[0] == 0 && (first[1] & 1); }

private:
    // The next compressed byte; false at the end of the strip's bytes (or of the source).
    bool NextRaw(uint8_t& byte);
    bool ReadNone(uint8_t* out, size_t count, std::string& error);
    bool ReadPackBits(uint8_t* out, size_t count, std::string& error);
    bool ReadLzw(uint8_t* out, size_t count, std::string& error);
    bool ReadDeflate(uint8_t* out, size_t count, std::string& error);

    StripCodec m_codec = StripCodec::PackBits;
    RawReader m_read;
    uint64_t m_nRawNext = 0;   // the source offset of the next piece to read
    uint64_t m_nRawLeft = 0;   // compressed bytes not yet read from the source
    std::vector<uint8_t> m_piece;
    size_t m_nPieceAt = 0, m_nPieceSize = 0;
    uint64_t m_nOutLeft = 0;   // decoded bytes the strip still gives

    // PackBits: the rest of a run cut by the previous Read.
    unsigned m_nLiteral = 0, m_nRepeat = 0;
    uint8_t m_nRepeatByte = 0;

    // LZW: the table, the pending bits, the previous code and what of a string is still owed.
    std::vector<uint16_t> m_prefix;
    std::vector<uint8_t> m_suffix, m_first;
    std::vector<uint16_t> m_length;
    std::vector<uint8_t> m_pending;
    size_t m_nPendingAt = 0;
    unsigned m_nBits = 9, m_nFree = 258;
    int m_nOld = -1;
    uint32_t m_nBitBuffer = 0;
    unsigned m_nBitCount = 0;
    bool m_bLzwEnded = false;

    struct Inflater;
    std::unique_ptr<Inflater> m_inflater;
};

}  // namespace rastovec::imageio
