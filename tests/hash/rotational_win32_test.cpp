// Rotational detection on Windows asks the volume's disk; what cannot be
// asked (no such handle, a volume without a disk, as Wine's drives are)
// answers "not rotational" rather than failing.
#include "platform/hash/rotational.h"
#include "../support/temp_tree.h"

#include <gtest/gtest.h>

namespace {

TEST(RotationalWin32, AnswersForARealFileAndNoFile) {
    TempTree tree;
    tree.Add("file", "content");
    int error = 0;
    const OwnedFile file = OpenFileForHashing(tree.Path("file"), error);
    ASSERT_TRUE(file.IsOpen());
    // The answer depends on the machine's disk; that it answers is the test.
    (void)IsOnRotationalDevice(file.Get());
    EXPECT_FALSE(IsOnRotationalDevice(NoNativeFile));
}

}  // namespace
