// Reading a picture file: the format from the first bytes, then the reader of that format.
#include "imageio/picture_reader.h"

#include "imageio/picture_builder.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cstring>

namespace rastovec::imageio {

namespace {

constexpr size_t kSniffBytes = 8;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The file as the BMP reader sees it: the bytes read to tell the format are served again
// first, so nothing has to seek back (a pipe cannot).
class PrefixedFile : public core::BinaryFile {
public:
    PrefixedFile(core::BinaryFile& file, int64_t start, const uint8_t* prefix, size_t size)
        : m_file(file), m_nStart(start), m_prefix(prefix, prefix + size) {}

    int64_t GetPosition() const override {
        return m_bInPrefix ? m_nStart + static_cast<int64_t>(m_nIndex) : m_file.GetPosition();
    }
    size_t Read(void* buffer, size_t count) override {
        size_t served = 0;
        if (m_bInPrefix) {
            served = std::min(count, m_prefix.size() - m_nIndex);
            // An empty file leaves no prefix, whose data() may be null even for no bytes.
            if (served) std::memcpy(buffer, m_prefix.data() + m_nIndex, served);
            m_nIndex += served;
            if (served == count) return served;
            m_bInPrefix = false;
        }
        return served + m_file.Read(static_cast<uint8_t*>(buffer) + served, count - served);
    }
    bool Seek(int64_t offset) override {
        // Inside the prefix while the file still stands just after it: no seek needed.
        if (m_bInPrefix && offset >= m_nStart && offset <= m_nStart + static_cast<int64_t>(m_prefix.size())) {
            m_nIndex = static_cast<size_t>(offset - m_nStart);
            return true;
        }
        m_bInPrefix = false;
        return m_file.Seek(offset);
    }
    bool Write(const void* buffer, size_t count) override { return m_file.Write(buffer, count); }

private:
    core::BinaryFile& m_file;
    int64_t m_nStart;
    std::vector<uint8_t> m_prefix;
    size_t m_nIndex = 0;
    bool m_bInPrefix = true;
};

}  // namespace

PictureFormat DetectPictureFormat(const uint8_t* bytes, size_t size) {
    if (size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0)
        return PictureFormat::Png;
    // "II" with 42 (classic) or 43 (BigTIFF) little-endian, "MM" with either big-endian.
    if (size >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) && bytes[3] == 0) ||
                      (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43))))
        return PictureFormat::Tiff;
    return PictureFormat::Bmp;
}

const char* PictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Png: return "PNG";
        case PictureFormat::Tiff: return "TIFF";
        case PictureFormat::Bmp: break;
    }
    return "BMP";
}

bool ReadPicture(core::BinaryFile& file, core::DibImage& image, PictureReadResult& result) {
    result = {};
    image.Clear();
    const int64_t start = file.GetPosition();
    uint8_t head[kSniffBytes] = {};
    const size_t got = file.Read(head, sizeof head);
    result.format = DetectPictureFormat(head, got);
    switch (result.format) {
        case PictureFormat::Png:
            return ReadPng(file, image, result);
        case PictureFormat::Tiff:
            return ReadTiff(file, start, head, got, image, result);
        case PictureFormat::Bmp:
            break;
    }
    PrefixedFile replay(file, start, head, got);
    if (image.Read(replay)) return true;
    result.error = image.GetReadError();
    return false;
}

bool ReadPngFromMemory(const uint8_t* data, size_t size, core::DibImage& image, PictureReadResult& result) {
    result = {};
    image.Clear();
    result.format = DetectPictureFormat(data, size);
    if (result.format != PictureFormat::Png) {
        result.error = ReaderText(res::IDS_SCAN_NOT_PNG);
        return false;
    }
    core::MemoryFile file(data + kSniffBytes, size - kSniffBytes);
    return ReadPng(file, image, result);
}

}  // namespace rastovec::imageio
