// Rotational detection through a sysfs tree made in a temporary folder, laid
// out as Linux's: dev/block/MAJ:MIN are links into devices/, where a disk
// has its queue and a partition is a folder inside its disk with none.
#include "platform/hash/rotational.h"
#include "platform/hash/rotational_sysfs_posix.h"
#include "../support/temp_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

void Link(const TempTree& tree, const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlink(target.c_str(), tree.Path(name).c_str()), 0) << name;
}

TEST(RotationalPosix, SysfsSaysForDisksAndTheirPartitions) {
    TempTree sysfs;
    sysfs.Add("dev/block/");
    // A spinning disk with a partition, a solid-state one with a partition,
    // a disk whose flag cannot be read, and a garbled flag.
    sysfs.Add("devices/sda/queue/rotational", "1\n");
    sysfs.Add("devices/sda/sda1/partition", "1\n");
    sysfs.Add("devices/nvme0n1/queue/rotational", "0\n");
    sysfs.Add("devices/nvme0n1/nvme0n1p1/partition", "1\n");
    sysfs.Add("devices/loop0/");
    sysfs.Add("devices/odd/queue/rotational", "x\n");
    Link(sysfs, "../../devices/sda", "dev/block/8:0");
    Link(sysfs, "../../devices/sda/sda1", "dev/block/8:1");
    Link(sysfs, "../../devices/nvme0n1", "dev/block/259:0");
    Link(sysfs, "../../devices/nvme0n1/nvme0n1p1", "dev/block/259:1");
    Link(sysfs, "../../devices/loop0", "dev/block/7:0");
    Link(sysfs, "../../devices/odd", "dev/block/9:0");
    struct Case {
        unsigned major, minor;
        bool rotational;
        const char* what;
    } const cases[] = {
        {8, 0, true, "spinning disk"},
        {8, 1, true, "partition of a spinning disk"},
        {259, 0, false, "solid-state disk"},
        {259, 1, false, "partition of a solid-state disk"},
        {7, 0, false, "no flag"},
        {9, 0, false, "garbled flag"},
        {0, 42, false, "no block device (a virtual file system)"},
    };
    const std::string root = sysfs.Dir().string();
    for (const Case& c : cases) EXPECT_EQ(SysfsSaysRotational(root, c.major, c.minor), c.rotational) << c.what;
    EXPECT_FALSE(SysfsSaysRotational(root + "/nowhere", 8, 0));
}

TEST(RotationalPosix, RealFileAnswersAsItsDeviceInSysfs) {
    TempTree tree;
    tree.Add("file", "content");
    const int fd = ::open(tree.Path("file").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const OwnedFile file(fd);
    struct stat status;
    ASSERT_EQ(::fstat(fd, &status), 0);
    EXPECT_EQ(IsOnRotationalDevice(file.Get()), SysfsSaysRotational("/sys", major(status.st_dev), minor(status.st_dev)));
    EXPECT_FALSE(IsOnRotationalDevice(NoNativeFile));
}

}  // namespace
