// The file layer on POSIX descriptors and on memory buffers.
#include "core/binary_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rastovec::core {

namespace {
// One system call moves at most this much, well below the kernel's own limit.
constexpr size_t kChunk = size_t{1} << 30;

std::atomic<int> g_nCancelFd{-1};

// Whether the cancel descriptor can be read, waiting at most timeoutMs for it (-1: no end);
// without one, the wait is a plain pause. Interrupted waits count as waited.
bool CancelledWithin(int timeoutMs) {
    pollfd cancel{g_nCancelFd.load(), POLLIN, 0};
    if (cancel.fd < 0) {
        if (timeoutMs >= 0) ::poll(nullptr, 0, timeoutMs);
        return false;
    }
    return ::poll(&cancel, 1, timeoutMs) > 0 && cancel.revents != 0;
}

bool SetBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

enum class Waited { Ready, Cancelled, Failed };

// The reading end of a FIFO, opened without waiting, until a writer comes: a poll that wakes
// when a writer has written (or opened and gone again, which reads as the end) and when the
// cancel descriptor can be read. A cancel while a writer holds the pipe open without writing
// yet is no cancel of the open: the reads that follow wait for its bytes as they always have.
// A byte read to tell the two apart is handed back in peeked.
Waited WaitForWriter(int fd, int& peeked) {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {g_nCancelFd.load(), POLLIN, 0}};
        const int n = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Waited::Failed;
        if (fds[0].revents != 0) return Waited::Ready;
        if (fds[1].revents == 0) continue;
        int available = 0;
        if (::ioctl(fd, FIONREAD, &available) == 0 && available > 0) return Waited::Ready;
        uint8_t byte = 0;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got == 1) peeked = byte;
        if (got == 1 || (got < 0 && errno == EAGAIN)) return Waited::Ready;
        return got == 0 ? Waited::Cancelled : Waited::Failed;
    }
}

// Opens a FIFO for writing once a reader has it open: without a reader the open is refused
// (ENXIO) and tried again after a pause that grows to 20 ms, a cancel ending the pauses.
// Returns the descriptor (blocking again), or -1 with errno set (ECANCELED when cancelled).
int OpenFifoForWriting(const std::string& path, int extraFlags) {
    for (int pause = 1;; pause = std::min(pause * 2, 20)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extraFlags);
        if (fd >= 0) {
            if (SetBlocking(fd)) return fd;
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        if (errno != ENXIO) return -1;
        if (CancelledWithin(pause)) {
            errno = ECANCELED;
            return -1;
        }
    }
}

bool IsFifo(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}
}  // namespace

void SetOpenCancelDescriptor(int fd) { g_nCancelFd.store(fd); }

DiskFile::~DiskFile() { Close(); }

bool DiskFile::Open(const std::string& path, Mode mode) {
    Close();
    m_bCancelled = false;
    m_nPeeked = -1;
    const auto fail = [this](int error) {
        m_error = std::strerror(error);
        m_bCancelled = error == ECANCELED;
        Close();
        return false;
    };
    if (mode == Mode::Write) {
        // A FIFO would make the open wait for a reader, where no signal could end it.
        m_fd = IsFifo(path) ? OpenFifoForWriting(path, 0) : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (m_fd < 0) return fail(errno);
        m_position = 0;
        return true;
    }
    // Without O_NONBLOCK the open of a FIFO would wait for a writer where no signal could end
    // it; a regular file or a disk does not care, a device is set to blocking right after.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return fail(errno);
    struct stat st;
    if (::fstat(m_fd, &st) != 0) return fail(errno);
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (S_ISFIFO(st.st_mode)) {
        const Waited waited = WaitForWriter(m_fd, m_nPeeked);
        if (waited != Waited::Ready) return fail(waited == Waited::Cancelled ? ECANCELED : errno);
    }
    if (!SetBlocking(m_fd)) return fail(errno);
    m_position = 0;
    return true;
}

void DiskFile::Attach(int fd) {
    Close();
    m_fd = fd;
    m_position = 0;
    m_nPeeked = -1;
}

bool DiskFile::Sync() {
    if (m_fd < 0) return false;
    if (::fsync(m_fd) == 0) return true;
    m_error = std::strerror(errno);
    return false;
}

bool DiskFile::Close() {
    if (m_fd < 0) return true;
    bool ok = ::close(m_fd) == 0;
    if (!ok) m_error = std::strerror(errno);
    m_fd = -1;
    return ok;
}

int64_t DiskFile::GetPosition() const { return m_position; }

size_t DiskFile::Read(void* buffer, size_t count) {
    if (m_fd < 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    if (m_nPeeked >= 0 && count > 0) {
        out[done++] = static_cast<uint8_t>(m_nPeeked);
        m_nPeeked = -1;
    }
    while (done < count) {
        ssize_t n = ::read(m_fd, out + done, std::min(count - done, kChunk));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    m_position += static_cast<int64_t>(done);
    return done;
}

bool DiskFile::Seek(int64_t offset) {
    if (m_fd < 0 || offset < 0) return false;
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) >= 0) {
        m_position = offset;
        return true;
    }
    // A pipe or terminal cannot seek, but it can go forward by reading; an offset past its end
    // then reads nothing, as it would on a disk file. Going back is impossible.
    if (errno != ESPIPE || offset < m_position) {
        m_error = std::strerror(errno == ESPIPE ? EINVAL : errno);
        return false;
    }
    uint8_t skipped[65536];
    while (m_position < offset) {
        const size_t step = static_cast<size_t>(std::min<int64_t>(offset - m_position, sizeof skipped));
        if (Read(skipped, step) < step) break;
    }
    return true;
}

bool DiskFile::Write(const void* buffer, size_t count) {
    if (m_fd < 0) return false;
    const auto* in = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, in + done, std::min(count - done, kChunk));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_error = std::strerror(n < 0 ? errno : ENOSPC);
            m_position += static_cast<int64_t>(done);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    m_position += static_cast<int64_t>(done);
    return true;
}

size_t MemoryFile::Read(void* buffer, size_t count) {
    if (m_position >= static_cast<int64_t>(m_bytes.size())) return 0;
    size_t n = std::min(count, m_bytes.size() - static_cast<size_t>(m_position));
    std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += static_cast<int64_t>(n);
    return n;
}

bool MemoryFile::Seek(int64_t offset) {
    if (offset < 0) return false;
    m_position = offset;
    return true;
}

bool MemoryFile::Write(const void* buffer, size_t count) {
    if (m_bFailWrites) return false;
    size_t end = static_cast<size_t>(m_position) + count;
    if (end > m_bytes.size()) m_bytes.resize(end);
    if (count) std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position = static_cast<int64_t>(end);
    return true;
}

namespace {

// Longer chains than this are taken for a loop, as the system itself does.
constexpr int kMaxLinkHops = 40;
// The longest file name most file systems keep.
constexpr size_t kMaxNameLength = 255;

// The folder part of a path with its final "/", or "" for a name in the current folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool ReadLink(const std::string& path, std::string& target) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Follows symbolic links the way writing through them does: each link's text names the next
// path, a relative one from the folder holding the link. Stops at the first path that is no
// link, whether it exists or not. Returns 0 or the errno of the failure.
int ResolveLinks(const std::string& path, std::string& resolved) {
    resolved = path;
    for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
        struct stat st;
        if (::lstat(resolved.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        std::string target;
        if (!ReadLink(resolved, target)) return errno;
        if (target.empty()) return ENOENT;
        resolved = target.front() == '/' ? target : FolderOf(resolved) + target;
    }
    return ELOOP;
}

// "name.XXXXXX" in folder (with its final "/", or "" for the current one), the name
// shortened where the whole would be too long.
std::string TemporaryPattern(const std::string& folder, std::string name) {
    constexpr char kSuffix[] = ".XXXXXX";
    const size_t room = kMaxNameLength - (sizeof kSuffix - 1);
    if (name.size() > room) name.resize(room);
    return folder + name + kSuffix;
}

// Beside the target, so that the rename stays on one file system.
std::string TemporaryPattern(const std::string& target) {
    const std::string folder = FolderOf(target);
    return TemporaryPattern(folder, target.substr(folder.size()));
}

// Where a file saved in place keeps its new content until Commit: the user's temporary
// folder, named after the target so that a copy left there after a failure says what it is.
std::string SparePattern(const std::string& target) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    if (folder.back() != '/') folder += '/';
    return TemporaryPattern(folder, target.substr(FolderOf(target).size()));
}

// pwrite of all count bytes at offset; false with errno set.
bool WriteAllAt(int fd, const uint8_t* data, size_t count, off_t offset) {
    while (count > 0) {
        const ssize_t n = ::pwrite(fd, data, std::min(count, kChunk), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        count -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Gives the temporary file the old file's owner where the system allows (a user cannot give
// a file away) and its permission bits; set-user and set-group bits only with their owner.
int TakeOverOwnerAndMode(int fd, const struct stat& old) {
    struct stat now;
    if (::fstat(fd, &now) != 0) return errno;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (::fstat(fd, &now) != 0) return errno;
    }
    mode_t mode = old.st_mode & 07777;
    if (now.st_uid != old.st_uid) mode &= ~mode_t{S_ISUID};
    if (now.st_gid != old.st_gid) mode &= ~mode_t{S_ISGID};
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

// Makes a finished rename durable; a folder that cannot be flushed costs nothing but that.
void SyncFolder(const std::string& target) {
    const std::string folder = FolderOf(target);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// A write into a pipe whose reader has gone raises SIGPIPE, which ends a program by default.
// Held blocked in this thread around the write, the signal leaves EPIPE to be reported like
// any other failure, and one raised by the write is taken back before the mask is restored.
class PipeSignalBlock {
public:
    explicit PipeSignalBlock(bool active) {
        if (!active) return;
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        m_bWasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        m_bActive = pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old) == 0;
    }
    ~PipeSignalBlock() {
        if (!m_bActive) return;
        if (!m_bWasPending) {
            const timespec now{0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    PipeSignalBlock(const PipeSignalBlock&) = delete;
    PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;

private:
    sigset_t m_pipe{};
    sigset_t m_old{};
    bool m_bWasPending = false;
    bool m_bActive = false;
};

}  // namespace

SafeSaveFile::~SafeSaveFile() { Discard(); }

bool SafeSaveFile::Fail(int error) {
    m_error = std::strerror(error);
    return false;
}

bool SafeSaveFile::Open(const std::string& targetPath) {
    Discard();
    m_error.clear();
    m_kept.clear();
    m_bDirect = false;
    m_bPipe = false;
    m_bOpenCancelled = false;
    m_holds = TargetContent::Old;
    if (const int error = ResolveLinks(targetPath, m_target)) return Fail(error);
    struct stat st;
    if (::stat(m_target.c_str(), &st) != 0) {
        if (errno != ENOENT) return Fail(errno);
        int error = 0;
        return OpenTemporary(-1, error) || Fail(error);
    }
    if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
    if (!S_ISREG(st.st_mode)) return OpenSpecial(S_ISFIFO(st.st_mode));
    // The right to write the file itself comes first: a save never replaces a file it could
    // not have written. Opening without truncation changes nothing; O_NONBLOCK keeps a file
    // that turned into a FIFO since the look above from holding the open.
    const int fd = ::open(m_target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Fail(errno);
    int error = 0;
    if (OpenTemporary(fd, error)) {
        ::close(fd);
        return true;
    }
    // The folder refuses a new file but the file itself may be written: save it in place.
    if (error == EACCES || error == EPERM) return OpenInPlace(fd);
    ::close(fd);
    return Fail(error);
}

bool SafeSaveFile::OpenSpecial(bool fifo) {
    // A device or pipe is opened as it is: no creation, no truncation. A FIFO waits for its
    // reader, in a wait that a cancel ends.
    const int fd = fifo ? OpenFifoForWriting(m_target, 0) : ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_bOpenCancelled = errno == ECANCELED;
        return Fail(errno);
    }
    m_bPipe = fifo;
    return OpenDirect(fd, false);
}

bool SafeSaveFile::OpenTemporary(int oldFd, int& error) {
    const std::string pattern = TemporaryPattern(m_target);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp makes a fresh name nobody else holds, in the target's own folder so the rename
    // stays on one file system; the descriptor it gives is the one written, never the name.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat old;
    if (oldFd >= 0) error = ::fstat(oldFd, &old) == 0 ? TakeOverOwnerAndMode(fd, old) : errno;
    else error = ::fchmod(fd, NewFileMode()) == 0 ? 0 : errno;
    if (error) {
        ::close(fd);
        ::unlink(name.data());
        return false;
    }
    m_temp = name.data();
    m_file.Attach(fd);
    return true;
}

bool SafeSaveFile::OpenInPlace(int fd) {
    const std::string pattern = SparePattern(m_target);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp's file is the user's alone (0600): it holds the new content until Commit.
    const int temp = ::mkostemp(name.data(), O_CLOEXEC);
    // Without a temporary folder the file can still be saved, though no longer safely.
    if (temp < 0 || !SetBlocking(fd)) {
        if (temp >= 0) {
            ::close(temp);
            ::unlink(name.data());
        }
        return OpenDirect(fd, true);
    }
    m_temp = name.data();
    m_targetFd = fd;
    m_file.Attach(temp);
    return true;
}

bool SafeSaveFile::OpenDirect(int fd, bool truncate) {
    if (truncate) {
        if (::ftruncate(fd, 0) != 0) {
            const int error = errno;
            ::close(fd);
            return Fail(error);
        }
        m_holds = TargetContent::Part;  // nothing of the old content is left
    }
    m_file.Attach(fd);
    m_bDirect = true;
    return true;
}

bool SafeSaveFile::Write(const void* buffer, size_t count) {
    const PipeSignalBlock block(m_bPipe);
    // What a direct write gives, even one that fails, is in the target from then on.
    if (m_bDirect && count > 0) m_holds = TargetContent::Part;
    if (m_file.Write(buffer, count)) return true;
    m_error = m_file.IsOpen() ? m_file.LastError() : std::strerror(EBADF);
    return false;
}

bool SafeSaveFile::Commit() {
    if (!m_file.IsOpen()) return Fail(EBADF);
    if (m_bDirect) return CommitDirect();
    if (m_targetFd >= 0) return CommitInPlace();
    // The bytes reach the medium before the name moves, so a crash leaves the old file or
    // the new one, never an empty one.
    bool ok = m_file.Sync();
    ok = m_file.Close() && ok;
    if (!ok) m_error = m_file.LastError();
    if (ok && ::rename(m_temp.c_str(), m_target.c_str()) != 0) ok = Fail(errno);
    if (ok) SyncFolder(m_target);
    else ::unlink(m_temp.c_str());
    m_temp.clear();
    if (ok) m_holds = TargetContent::New;
    return ok;
}

bool SafeSaveFile::CommitDirect() {
    // Pipes and character devices cannot be flushed (EINVAL); that is no failure.
    bool ok = m_file.Sync() || errno == EINVAL;
    if (!ok) m_error = m_file.LastError();
    if (!m_file.Close() && ok) {
        m_error = m_file.LastError();
        ok = false;
    }
    if (ok) m_holds = TargetContent::New;
    return ok;
}

bool SafeSaveFile::CommitInPlace() {
    const int temp = m_file.Descriptor();
    struct stat st;
    if (::fstat(temp, &st) != 0) {
        Fail(errno);
        Discard();
        return false;
    }
    const auto size = static_cast<off_t>(st.st_size);
    // Room for the whole new content first: a full disk or quota is found while the file is
    // still as it was. A file system that cannot reserve is written without.
    if (size > 0 && ::fallocate(m_targetFd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        Fail(errno);
        Discard();
        return false;
    }
    // From the first byte copied on, the file holds neither content until the copy is done.
    std::vector<uint8_t> buffer(size_t{1} << 20);
    bool ok = true;
    for (off_t at = 0; ok && at < size;) {
        const ssize_t n = ::pread(temp, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = Fail(n < 0 ? errno : EIO);
            break;
        }
        m_holds = TargetContent::Part;
        if (!WriteAllAt(m_targetFd, buffer.data(), static_cast<size_t>(n), at)) ok = Fail(errno);
        at += n;
    }
    if (ok) {
        m_holds = TargetContent::Part;  // the old content's tail goes now, if it was longer
        if (::ftruncate(m_targetFd, size) != 0) ok = Fail(errno);
    }
    if (ok && ::fsync(m_targetFd) != 0 && errno != EINVAL) ok = Fail(errno);
    if (ok && ::close(m_targetFd) != 0) ok = Fail(errno);
    else if (!ok) ::close(m_targetFd);
    m_targetFd = -1;
    if (ok || m_holds == TargetContent::Old) {
        if (ok) m_holds = TargetContent::New;
        Discard();
        return ok;
    }
    // The file holds part of each: the whole new content stays where the user can take it.
    m_file.Close();
    m_kept = m_temp;
    m_temp.clear();
    return false;
}

void SafeSaveFile::Discard() {
    m_file.Close();
    if (m_targetFd >= 0) ::close(m_targetFd);
    m_targetFd = -1;
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    m_temp.clear();
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error) {
    DiskFile file;
    if (!file.Open(path, DiskFile::Mode::Read)) {
        if (error) *error = file.LastError();
        return false;
    }
    bytes.clear();
    uint8_t buffer[65536];
    for (size_t n; (n = file.Read(buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    return true;
}

}  // namespace rastovec::core
