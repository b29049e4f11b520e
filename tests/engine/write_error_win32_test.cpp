// A write to the listing that failed without the C library saying why is
// told, in the window program's message (the system's own code), as a write
// that failed: never as the Windows error whose number EIO's value happens
// to be (5, "Access is denied").
#include "engine/listing.h"
#include "platform/fs/system_error.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>

namespace {

TEST(UnknownWriteError, IsAFailedWriteToTheSystemAndEioToTheCLibrary) {
    const OsError error = UnknownWriteError();
    EXPECT_EQ(error.errnoValue, EIO);
    EXPECT_EQ(error.systemCode, ERROR_WRITE_FAULT);
    EXPECT_NE(SystemErrorTextUtf8(error.systemCode), SystemErrorTextUtf8(ERROR_ACCESS_DENIED));
    const ListingError failed(ListingError::Failed::kWrite, AnsiString("out.txt"), error);
    EXPECT_EQ(failed.problem().kind, ProblemKind::kOutputNotWritten);
    EXPECT_EQ(failed.problem().error.systemCode, ERROR_WRITE_FAULT);
}

}  // namespace
