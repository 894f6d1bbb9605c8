// Test helper: device nodes for tests of saving, placed where a save that wrongly replaced the
// node by a plain file would do no harm outside the test.
#pragma once

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace rastovec::testing {

// A character device like the system's systemNode (/dev/null: 1 3, /dev/full: 1 7), for a test
// in folder. Root, who could rename over the system's node, gets a node of its own in folder;
// any other user gets the system's node, which /dev keeps from being replaced. "" when there is
// none to be had (the test then skips).
inline std::string DeviceNode(const std::filesystem::path& folder, const std::string& name, unsigned major,
                              unsigned minor, const std::string& systemNode) {
    if (::geteuid() == 0) {
        const std::string path = (folder / name).string();
        return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0 ? path : std::string();
    }
    if (!std::filesystem::exists(systemNode) || ::access(std::filesystem::path(systemNode).parent_path().c_str(), W_OK) == 0)
        return "";
    return systemNode;
}

}  // namespace rastovec::testing
