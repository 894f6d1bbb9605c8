// Test helper: the one way a test gets a scratch folder. Each ScratchDir is a fresh folder of
// its own under the system's temporary folder (TMPDIR), made with a unique name, and removed
// with everything in it at the end of its scope. Tests write nowhere else: never into the
// source tree, nor into the working folder. Also whole-file text reads and writes.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace rastovec::testing {

inline std::string ReadFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class ScratchDir {
public:
    // Throws std::runtime_error when the folder cannot be made, so that no test goes on with
    // names relative to its working folder.
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rastovec-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch folder " + pattern + ": " + std::strerror(errno));
        // By its real name, which is how the program records the files it opens.
        std::error_code ec;
        m_path = std::filesystem::canonical(pattern, ec);
        if (ec) m_path = pattern;
    }
    // Folders a test made read-only or unsearchable are opened up first, so that everything
    // goes.
    ~ScratchDir() {
        namespace fs = std::filesystem;
        std::error_code ec;
        const auto openUp = [&ec](const fs::path& folder) {
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
        };
        openUp(m_path);
        for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) openUp(it->path());
        }
        fs::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    // Names of everything in the folder, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_path)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_path;
};

}  // namespace rastovec::testing
