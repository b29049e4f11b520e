// POSIX twin of rotational detection: Linux's sysfs, by the file's device
// number. Elsewhere there is no such tree, and the answer is false.
#include "platform/hash/rotational.h"
#include "platform/hash/rotational_sysfs_posix.h"

#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The first character of a sysfs flag file, or 0 when it cannot be read.
char FlagOf(const std::string& path) {
    std::ifstream file(path);
    char flag = 0;
    if (!file.get(flag)) return 0;
    return flag;
}

}  // namespace

bool SysfsSaysRotational(const std::string& sysfsRoot, unsigned major, unsigned minor) {
    const std::string device = sysfsRoot + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    // dev/block/MAJ:MIN is a link into the device tree; the system resolves
    // ".." after it, so a partition's ".." is its disk.
    for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
        const char flag = FlagOf(device + queue);
        if (flag != 0) return flag == '1';
    }
    return false;
}

bool IsOnRotationalDevice(NativeFile file) {
    struct stat status;
    if (::fstat(static_cast<int>(file), &status) != 0) return false;
    return SysfsSaysRotational("/sys", major(status.st_dev), minor(status.st_dev));
}
