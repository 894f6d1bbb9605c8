// The small file layer the BMP and vector readers and writers use: current position, read
// (returning how many bytes came), seek from the beginning and write. DiskFile works on a file
// on disk, MemoryFile on a buffer (tests, fuzzing); SafeSaveFile is the one way every save of
// the system reaches the disk: through symbolic links to the file they name, directly into
// devices and pipes, and otherwise through a temporary file that takes the target's place (or
// is copied over it) only on Commit, so a failed or cancelled save never destroys the file
// that was there. Opening a FIFO waits for its other end in a way that can be cancelled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rastovec::core {

// Opening a FIFO waits for its other end (a writer for reading, a reader for writing), as the
// system's open does, but the wait also watches this descriptor and ends, cancelled, once it
// can be read: a tool whose signal handlers write into a pipe hands in the pipe's reading end
// here, and every wait, in any thread, ends at its signal. -1 (the start): the waits last
// until the other end comes. The descriptor is never read.
void SetOpenCancelDescriptor(int fd);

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
    // in LastError() on failure. A FIFO is waited on as SetOpenCancelDescriptor says: for
    // reading until a writer has written or gone, for writing until a reader has opened it;
    // a cancelled wait fails with ECANCELED's text and Cancelled() true.
    bool Open(const std::string& path, Mode mode);
    // Takes over an open descriptor (position 0 assumed); Close closes it.
    void Attach(int fd);
    // Asks the system to put everything written on the medium; false with the reason.
    bool Sync();
    // Closes; false (with the reason) when the system reports a late write error.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }
    // The descriptor, for the calls this class does not make (-1 when closed).
    int Descriptor() const { return m_fd; }
    const std::string& LastError() const { return m_error; }
    // Whether the last Open failed because its wait for a FIFO's other end was cancelled.
    bool Cancelled() const { return m_bCancelled; }

    int64_t GetPosition() const override;
    size_t Read(void* buffer, size_t count) override;
    bool Seek(int64_t offset) override;
    bool Write(const void* buffer, size_t count) override;

private:
    int m_fd = -1;
    int64_t m_position = 0;
    std::string m_error;
    bool m_bCancelled = false;
    int m_nPeeked = -1;  // a byte the wait for a FIFO's writer had to read, given out first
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

// What a save's target holds at any moment: what it held before the save (no file, if there
// was none), the complete new content, or something in between (a device or pipe that took
// part of the bytes, a file whose content could not be copied over in full).
enum class TargetContent { Old, New, Part };

// Open resolves the target first: a symbolic link is followed to the file it names (link by
// link through a chain, a relative link from the folder that holds it, a link naming nothing
// to the new file it names), so the link itself stays. Then:
// - a new file or an existing regular file is written to a temporary file made by mkstemp
//   beside the resolved target, with the old file's permissions (or those a new file gets
//   under the umask); Commit flushes it to the disk and renames it over the target, and any
//   failure removes it, leaving the old file whole;
// - a file that may be written in a folder that may not (no temporary file can be made
//   beside it) is saved in place: the bytes go to a temporary file of mode 0600 in the
//   temporary folder ($TMPDIR, else /tmp), and only Commit copies them over the file's own
//   content (room reserved first, so a full disk is found before anything changes); a
//   Discard, a failed write or a refused reservation leaves the file as it was. Should the
//   copy itself fail part way, the temporary file is kept (KeptCopy) with the whole new
//   content. Only when no such temporary file can be made is the file truncated and written
//   directly, and then what it holds after a failure is part of the new content;
// - a device, pipe or other special file is written directly, as replacing it by a plain file
//   would break it; Discard cannot undo what was written there; a pipe whose reader has gone
//   fails the write ("Broken pipe") instead of ending the program; a FIFO without a reader
//   is waited on as DiskFile::Open does.
// Every failure leaves the system's reason ("No space left on device") in LastError(), and
// TargetHolds() says what the target holds.
class SafeSaveFile : public BinaryFile {
public:
    SafeSaveFile() = default;
    ~SafeSaveFile() override;  // discards unless committed
    SafeSaveFile(const SafeSaveFile&) = delete;
    SafeSaveFile& operator=(const SafeSaveFile&) = delete;

    // Prepares the save of targetPath as above; false when nothing can be written there, or
    // when the wait for a FIFO's reader was cancelled (OpenCancelled()).
    bool Open(const std::string& targetPath);
    // Puts the written bytes in the target's place (on the medium); false with the reason.
    bool Commit();
    // Closes and removes the temporary file: a target saved beside or in place stays as it
    // was; one written directly keeps what it got.
    void Discard();
    const std::string& LastError() const { return m_error; }
    // The file that is written: the target with its links resolved.
    const std::string& ResolvedTarget() const { return m_target; }
    // True when the target itself is written, without a temporary file.
    bool IsDirect() const { return m_bDirect; }
    // True when the target keeps its own file and gets the bytes of a temporary one on Commit.
    bool IsInPlace() const { return m_targetFd >= 0; }
    bool OpenCancelled() const { return m_bOpenCancelled; }
    TargetContent TargetHolds() const { return m_holds; }
    // After a copy over the target that failed part way: the temporary file that holds the
    // whole new content, left for the user; empty otherwise.
    const std::string& KeptCopy() const { return m_kept; }

    int64_t GetPosition() const override { return m_file.GetPosition(); }
    size_t Read(void* buffer, size_t count) override { return m_file.Read(buffer, count); }
    bool Seek(int64_t offset) override { return m_file.Seek(offset); }
    bool Write(const void* buffer, size_t count) override;

private:
    bool Fail(int error);
    bool OpenTemporary(int oldFd, int& error);
    bool OpenInPlace(int fd);
    bool OpenDirect(int fd, bool truncate);
    bool OpenSpecial(bool fifo);
    bool CommitDirect();
    bool CommitInPlace();

    DiskFile m_file;
    std::string m_target;
    std::string m_temp;     // empty when the target is written directly
    int m_targetFd = -1;    // a target saved in place: its own file, open for writing
    bool m_bDirect = false;
    bool m_bPipe = false;  // a FIFO: a reader that has gone must not end the program
    bool m_bOpenCancelled = false;
    TargetContent m_holds = TargetContent::Old;
    std::string m_kept;
    std::string m_error;
};

// Reads a whole file into memory; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error = nullptr);

}  // namespace rastovec::core
