/*
 * Mounts a tmpfs of a given size on a folder so that a test can run out of disk space. Without
 * root, or when the mount fails, the folder stays an ordinary one.
 */
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/fault_injection.h"

namespace orvando::test {

SmallDisk::SmallDisk(const std::string& folder, uint64_t bytes) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    if (geteuid() != 0) return;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::Fill() const {
    std::ofstream out(folder_ + "/filler", std::ios::binary);
    std::vector<char> block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        // Flushing each block makes a full disk show here, not later from the stream's buffer.
        out.flush();
        if (!out) break;
    }
    // Single bytes for the last partial page.
    out.clear();
    while (out.put('x') && out.flush()) {
    }
}

}  // namespace orvando::test
