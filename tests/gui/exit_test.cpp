// Each way of leaving the program ends its process.
#include "tembrel_app.h"
#include "wait_until.h"
#include "window_input.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ExitCase {
    const char* name;
    std::function<void(TembrelApp&)> leave;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class Leaving : public ::testing::TestWithParam<ExitCase> {};

TEST_P(Leaving, EndsTheProcess) {
    TembrelApp app;
    GetParam().leave(app);
    ASSERT_TRUE(app.Process().WaitForExit(kPatientMs));
    EXPECT_EQ(app.Process().ExitCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, Leaving,
    ::testing::Values(ExitCase{"ExitButton", [](TembrelApp& app) { PostClick(app.Control("Button4")); }},
                      ExitCase{"CloseMessage", [](TembrelApp& app) { PostClose(app.Main()); }},
                      ExitCase{"CloseBoxCommand",
                               [](TembrelApp& app) { PostMessageW(app.Main(), WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    [](const ::testing::TestParamInfo<ExitCase>& param) { return param.param.name; });

}  // namespace
