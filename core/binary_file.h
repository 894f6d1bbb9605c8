// The small file layer the BMP and vector readers and writers use: current position, read
// (returning how many bytes came), seek from the beginning and write. DiskFile works on a file
// on disk, MemoryFile on a buffer (tests, fuzzing); SafeSaveFile writes a temporary file beside
// the target and puts it in the target's place only on Commit, so a failed save never destroys
// the file that was there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rastovec::core {

class BinaryFile {
public:
    virtual ~BinaryFile() = default;
    virtual int64_t GetPosition() const = 0;
    // Reads up to count bytes; returns how many were read (less only at the end or on error).
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Moves to an offset from the beginning; false when that is impossible.
    virtual bool Seek(int64_t offset) = 0;
    // Writes all count bytes; false on failure (disk full, closed file).
    virtual bool Write(const void* buffer, size_t count) = 0;
};

class DiskFile : public BinaryFile {
public:
    enum class Mode { Read, Write };
    DiskFile() = default;
    ~DiskFile() override;
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    // Opens for reading, or creates/truncates for writing. Returns false and sets errno's text
    // in LastError() on failure.
    bool Open(const std::string& path, Mode mode);
    // Flushes and closes; false when the data may not have reached the disk.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& LastError() const { return m_error; }

    int64_t GetPosition() const override;
    size_t Read(void* buffer, size_t count) override;
    bool Seek(int64_t offset) override;
    bool Write(const void* buffer, size_t count) override;

private:
    int m_fd = -1;
    int64_t m_position = 0;
    std::string m_error;
};

class MemoryFile : public BinaryFile {
public:
    MemoryFile() = default;
    explicit MemoryFile(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    MemoryFile(const uint8_t* data, size_t size) : m_bytes(data, data + size) {}

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    // Makes every later Write fail, as a full disk would.
    void FailWrites(bool fail) { m_bFailWrites = fail; }

    int64_t GetPosition() const override { return m_position; }
    size_t Read(void* buffer, size_t count) override;
    bool Seek(int64_t offset) override;
    bool Write(const void* buffer, size_t count) override;

private:
    std::vector<uint8_t> m_bytes;
    int64_t m_position = 0;
    bool m_bFailWrites = false;
};

class SafeSaveFile : public BinaryFile {
public:
    SafeSaveFile() = default;
    ~SafeSaveFile() override;  // removes the temporary file unless committed
    SafeSaveFile(const SafeSaveFile&) = delete;
    SafeSaveFile& operator=(const SafeSaveFile&) = delete;

    // Creates the temporary file in the target's folder.
    bool Open(const std::string& targetPath);
    // Flushes, closes and renames the temporary file over the target.
    bool Commit();
    // Closes and removes the temporary file; the target stays as it was.
    void Discard();
    const std::string& LastError() const { return m_error; }

    int64_t GetPosition() const override { return m_file.GetPosition(); }
    size_t Read(void* buffer, size_t count) override { return m_file.Read(buffer, count); }
    bool Seek(int64_t offset) override { return m_file.Seek(offset); }
    bool Write(const void* buffer, size_t count) override { return m_file.Write(buffer, count); }

private:
    DiskFile m_file;
    std::string m_target;
    std::string m_temp;
    std::string m_error;
};

// Reads a whole file into memory; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error = nullptr);

}  // namespace rastovec::core
