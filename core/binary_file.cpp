// The file layer on POSIX descriptors and on memory buffers.
#include "core/binary_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rastovec::core {

namespace {
// One system call moves at most this much, well below the kernel's own limit.
constexpr size_t kChunk = size_t{1} << 30;
}  // namespace

DiskFile::~DiskFile() { Close(); }

bool DiskFile::Open(const std::string& path, Mode mode) {
    Close();
    int flags = mode == Mode::Read ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
    m_fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    if (mode == Mode::Read) {
        struct stat st;
        if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            m_error = std::strerror(EISDIR);
            Close();
            return false;
        }
    }
    m_position = 0;
    return true;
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
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
    m_position = offset;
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

SafeSaveFile::~SafeSaveFile() { Discard(); }

bool SafeSaveFile::Open(const std::string& targetPath) {
    Discard();
    m_target = targetPath;
    // mkstemp makes a fresh name nobody else holds, in the target's own folder so the rename
    // stays on one file system.
    std::string pattern = targetPath + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    ::close(fd);
    m_temp = name.data();
    // Keep the permissions an ordinary new file would get, or those of the file replaced.
    struct stat st;
    if (::stat(targetPath.c_str(), &st) == 0) {
        ::chmod(m_temp.c_str(), st.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(m_temp.c_str(), 0666 & ~mask);
    }
    if (!m_file.Open(m_temp, DiskFile::Mode::Write)) {
        m_error = m_file.LastError();
        ::unlink(m_temp.c_str());
        m_temp.clear();
        return false;
    }
    return true;
}

bool SafeSaveFile::Commit() {
    if (m_temp.empty()) return false;
    bool ok = m_file.Close();
    if (!ok) m_error = m_file.LastError();
    if (ok && ::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        m_error = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(m_temp.c_str());
    m_temp.clear();
    return ok;
}

void SafeSaveFile::Discard() {
    m_file.Close();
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
