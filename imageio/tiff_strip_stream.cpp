// Streaming decoders of TIFF strips: PackBits, LZW and Deflate over pieces of compressed bytes.
#include "imageio/tiff_strip_stream.h"

#include "core/shell.h"
#include "imageio/picture_builder.h"
#include "res/string_ids.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace rastovec::imageio {

namespace {
// Turns the compressed bytes of one TIFF strip into decoded bytes on demand, in whatever portions
// the caller asks for. Start sets up the state for a strip and has to succeed before Read, which
// passes each request to the decoder of the strip's codec. The decoders draw on one shared piece
// buffer, refilled by NextRaw through the caller's reader. Whatever a request cuts through, be it
// a run, an LZW string or zlib's unread input, stays in members, so the next Read goes on from
// there.
constexpr size_t kPiece = size_t{1} << 20;  // compressed bytes read at once
// Codes 0 to 255 are the bytes themselves, so new strings start at 258; 4096 is as many as 12-bit
// codes can name.
constexpr unsigned kClear = 256, kEndOfInformation = 257, kFirstFree = 258, kTableSize = 4096;
}  // namespace

// zlib's state keeps a pointer back to its z_stream, so this stays at one heap address and is not
// copied. The flag lets the destructor call inflateEnd only after an inflateInit that succeeded.
struct StripStream::Inflater {
    z_stream z{};
    bool started = false;
    ~Inflater() {
        if (started) inflateEnd(&z);
    }
};

StripStream::StripStream() = default;
// Defined here, where Inflater is complete, because unique_ptr needs the whole type to delete it.
StripStream::~StripStream() = default;

// An object can be started again for strip after strip: the buffers and the Inflater are kept,
// while positions, cut runs and LZW state are set anew.
bool StripStream::Start(StripCodec codec, uint64_t rawOffset, uint64_t rawBytes, uint64_t outBytes,
                        const RawReader& read, std::string& error) {
    m_codec = codec;
    m_read = read;
    m_nRawNext = rawOffset;
    m_nRawLeft = rawBytes;
    m_nPieceAt = m_nPieceSize = 0;
    m_nOutLeft = outBytes;
    m_nLiteral = m_nRepeat = 0;
    try {
        m_piece.resize(kPiece);
        if (codec == StripCodec::Lzw) {
            m_prefix.assign(kTableSize, 0);
            m_suffix.assign(kTableSize, 0);
            m_first.assign(kTableSize, 0);
            m_length.assign(kTableSize, 1);
            m_pending.resize(kTableSize);
            // The roots of the table: each byte is its own last and first byte, with the length 1
            // at which ReadLzw's walk along the prefixes stops.
            for (unsigned c = 0; c < 256; ++c) m_suffix[c] = m_first[c] = static_cast<uint8_t>(c);
        }
        if (codec == StripCodec::Deflate && !m_inflater) m_inflater = std::make_unique<Inflater>();
    } catch (const std::bad_alloc&) {
        error = ReaderText(res::IDS_SCAN_OUT_OF_MEMORY);
        return false;
    }
    // The end of the buffer means that no decoded bytes are owed.
    m_nPendingAt = m_pending.size();
    m_nBits = 9;
    m_nFree = kFirstFree;
    m_nOld = -1;
    m_nBitBuffer = 0;
    m_nBitCount = 0;
    m_bLzwEnded = false;
    if (codec == StripCodec::Deflate) {
        // The earlier strip's zlib state has to be freed before z is overwritten, or its memory
        // would leak.
        if (m_inflater->started) inflateEnd(&m_inflater->z);
        // Zeroed allocator fields select zlib's own allocators, and avail_in of 0 makes
        // ReadDeflate fetch a piece first.
        m_inflater->z = z_stream{};
        m_inflater->started = inflateInit(&m_inflater->z) == Z_OK;
        if (!m_inflater->started) {
            error = ReaderText(res::IDS_SCAN_OUT_OF_MEMORY);
            return false;
        }
    }
    return true;
}

bool StripStream::NextRaw(uint8_t& byte) {
    if (m_nPieceAt == m_nPieceSize) {
        if (m_nRawLeft == 0) return false;
        // With 1,500,000 compressed bytes the first piece takes 1,048,576 and the second 451,424.
        // A shorter read is fine too, as the next one starts after the bytes really got.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(m_piece.size(), m_nRawLeft));
        const size_t got = m_read(m_nRawNext, m_piece.data(), want);
        if (got == 0) {
            // A source that gives nothing counts as the strip's end, and later calls do not ask it
            // again.
            m_nRawLeft = 0;
            return false;
        }
        m_nRawNext += got;
        m_nRawLeft -= got;
        m_nPieceAt = 0;
        m_nPieceSize = got;
    }
    byte = m_piece[m_nPieceAt++];
    return true;
}

bool StripStream::Read(uint8_t* out, size_t count, std::string& error) {
    if (count > m_nOutLeft) {
        error = ReaderText(res::IDS_SCAN_STRIP_SHORT);
        return false;
    }
    bool ok = false;
    switch (m_codec) {
        case StripCodec::None: ok = ReadNone(out, count, error); break;
        case StripCodec::PackBits: ok = ReadPackBits(out, count, error); break;
        case StripCodec::Lzw: ok = ReadLzw(out, count, error); break;
        case StripCodec::Deflate: ok = ReadDeflate(out, count, error); break;
    }
    // Subtracted only after decoding, because ReadPackBits measures what the strip still takes
    // with this call's bytes included. The check above keeps it from going below zero.
    m_nOutLeft -= count;
    return ok;
}

bool StripStream::ReadNone(uint8_t* out, size_t count, std::string& error) {
    for (size_t done = 0; done < count;) {
        uint8_t b;
        // Fetching one byte through NextRaw refills the piece when it is used up; the rest of the
        // piece is then copied in one go.
        if (!NextRaw(b)) {
            error = ReaderText(res::IDS_SCAN_STRIP_ENDS_EARLY);
            return false;
        }
        out[done++] = b;
        const size_t n = std::min(count - done, m_nPieceSize - m_nPieceAt);
        std::memcpy(out + done, m_piece.data() + m_nPieceAt, n);
        m_nPieceAt += n;
        done += n;
    }
    return true;
}

// A run that would pass the strip's end is cut there (libtiff does the same, with a
// warning), so the strip's decoded bytes are those libtiff gives for the whole strip.
bool StripStream::ReadPackBits(uint8_t* out, size_t count, std::string& error) {
    size_t done = 0;
    while (done < count) {
        // What is left of a run from the previous Read comes before any new header. Literals go
        // byte by byte since they may span two pieces.
        if (m_nLiteral > 0) {
            uint8_t b;
            if (!NextRaw(b)) break;
            out[done++] = b;
            --m_nLiteral;
            continue;
        }
        if (m_nRepeat > 0) {
            const size_t n = std::min<size_t>(m_nRepeat, count - done);
            std::memset(out + done, m_nRepeatByte, n);
            done += n;
            m_nRepeat -= static_cast<unsigned>(n);
            continue;
        }
        uint8_t header;
        if (!NextRaw(header)) break;
        // The header is signed: 2 means three literal bytes follow, 0xFE is -2 and repeats the
        // next byte 1 + 2 = 3 times, and -128 does nothing.
        const auto n = static_cast<int8_t>(header);
        const uint64_t stripLeft = m_nOutLeft - done;  // what the strip still takes, this call included
        if (n >= 0) {
            m_nLiteral = static_cast<unsigned>(std::min<uint64_t>(uint64_t(n) + 1, stripLeft));
        } else if (n != -128) {
            uint8_t b;
            if (!NextRaw(b)) break;
            m_nRepeatByte = b;
            m_nRepeat = static_cast<unsigned>(std::min<uint64_t>(uint64_t(1 - n), stripLeft));
        }
    }
    if (done == count) return true;
    error = ReaderText(res::IDS_SCAN_STRIP_ENDS_EARLY);
    return false;
}

bool StripStream::ReadLzw(uint8_t* out, size_t count, std::string& error) {
    size_t done = 0;
    const auto flush = [&] {
        const size_t n = std::min(m_pending.size() - m_nPendingAt, count - done);
        std::memcpy(out + done, m_pending.data() + m_nPendingAt, n);
        m_nPendingAt += n;
        done += n;
    };
    // Bytes owed from the last string go out first. The loop below goes round only while more is
    // wanted, so the buffer is drained by then and the next string may overwrite it.
    flush();
    while (done < count) {
        if (m_bLzwEnded) {
            error = ReaderText(res::IDS_SCAN_STRIP_ENDS_EARLY);
            return false;
        }
        // The next code, high bit first; a strip that ends without its end code ends there.
        while (m_nBitCount < m_nBits) {
            uint8_t b;
            if (!NextRaw(b)) break;
            m_nBitBuffer = (m_nBitBuffer << 8) | b;
            m_nBitCount += 8;
        }
        if (m_nBitCount < m_nBits) {
            m_bLzwEnded = true;
            continue;
        }
        // The oldest bits lie highest. At most 11 are left before a byte is added, so 19 at most
        // are in use, and the mask drops the spent ones above them.
        const unsigned code = (m_nBitBuffer >> (m_nBitCount - m_nBits)) & ((1u << m_nBits) - 1);
        m_nBitCount -= m_nBits;
        if (code == kEndOfInformation) {
            m_bLzwEnded = true;
            continue;
        }
        if (code == kClear) {
            m_nBits = 9;
            m_nFree = kFirstFree;
            m_nOld = -1;
            continue;
        }
        uint8_t first;
        if (m_nOld < 0) {
            // The first code after a clear code (or of the strip) is a byte of its own.
            if (code > 255) {
                error = ReaderText(res::IDS_SCAN_LZW_UNDEFINED_CODE);
                return false;
            }
            first = static_cast<uint8_t>(code);
            m_pending[kTableSize - 1] = first;
            m_nPendingAt = kTableSize - 1;
        } else {
            if (code > m_nFree || (code == m_nFree && m_nFree >= kTableSize)) {
                error = ReaderText(res::IDS_SCAN_LZW_UNDEFINED_CODE);
                return false;
            }
            // code == m_nFree: the string of the previous code and its own first byte.
            // libtiff's table has room for 1023 entries past the last code a 12-bit code can
            // name (for writers late with their clear code); past that it is damaged.
            if (m_nFree >= kTableSize + 1023) {
                error = ReaderText(res::IDS_SCAN_LZW_TABLE_OVERFLOW);
                return false;
            }
            // With A (65) as the previous code and 258 arriving while 258 is still free, the
            // string is A plus its own first byte, AA, which then becomes entry 258.
            const unsigned known = code < m_nFree ? code : static_cast<unsigned>(m_nOld);
            const unsigned length = m_length[known] + (code == m_nFree ? 1u : 0u);
            if (length > kTableSize) {
                error = ReaderText(res::IDS_SCAN_LZW_UNDEFINED_CODE);
                return false;
            }
            // Prefix links lead from the last byte to the first, so the string is filled in
            // backwards against the buffer's end.
            size_t at = kTableSize;
            if (code == m_nFree) m_pending[--at] = m_first[m_nOld];
            for (unsigned c = known;; c = m_prefix[c]) {
                m_pending[--at] = m_suffix[c];
                if (m_length[c] == 1) break;
            }
            m_nPendingAt = at;
            first = m_pending[at];
            // The new entry is the previous string plus the first byte of this one. Once the table
            // is full, only the counter goes on.
            if (m_nFree < kTableSize) {
                m_prefix[m_nFree] = static_cast<uint16_t>(m_nOld);
                m_suffix[m_nFree] = first;
                m_first[m_nFree] = m_first[m_nOld];
                m_length[m_nFree] = static_cast<uint16_t>(m_length[m_nOld] + 1);
            }
            ++m_nFree;
        }
        m_nOld = static_cast<int>(code);
        // The early change: one code before the table fills the width.
        if (m_nFree + 1 >= (1u << m_nBits) && m_nBits < 12) ++m_nBits;
        flush();
    }
    return true;
}

bool StripStream::ReadDeflate(uint8_t* out, size_t count, std::string& error) {
    z_stream& z = m_inflater->z;
    z.next_out = out;
    z.avail_out = static_cast<uInt>(count);
    while (z.avail_out > 0) {
        // zlib may still hold input from the last call. Its next_in points into m_piece, so the
        // piece may be refilled only once avail_in is 0.
        if (z.avail_in == 0) {
            if (m_nPieceAt == m_nPieceSize) {
                uint8_t b;
                if (!NextRaw(b)) {
                    error = ReaderText(res::IDS_SCAN_STRIP_ENDS_EARLY);
                    return false;
                }
                --m_nPieceAt;  // put back: the piece is handed to zlib whole
            }
            z.next_in = m_piece.data() + m_nPieceAt;
            z.avail_in = static_cast<uInt>(m_nPieceSize - m_nPieceAt);
            m_nPieceAt = m_nPieceSize;
        }
        const int state = inflate(&z, Z_NO_FLUSH);
        if (state == Z_STREAM_END && z.avail_out > 0) {
            error = ReaderText(res::IDS_SCAN_STRIP_ENDS_EARLY);
            return false;
        }
        if (state == Z_STREAM_END) break;
        if (state != Z_OK && state != Z_BUF_ERROR) {
            error = z.msg ? core::FormatText(ReaderText(res::IDS_SCAN_DEFLATE_DAMAGED_FMT), z.msg)
                          : std::string(ReaderText(res::IDS_SCAN_DATA_DAMAGED));
            return false;
        }
        // No progress with input and room both at hand cannot mend itself; with the input used up,
        // the loop just fetches more.
        if (state == Z_BUF_ERROR && z.avail_in > 0) {
            error = ReaderText(res::IDS_SCAN_DATA_DAMAGED);
            return false;
        }
    }
    return true;
}

}  // namespace rastovec::imageio
