#include <gtest/gtest.h>

// The entry of every test program. Each ctest test runs a whole GoogleTest suite in one process, so
// the program tells ctest when every test it ran was skipped (no EGL display, a tool not installed):
// it exits with 77, the suites' SKIP_RETURN_CODE, instead of passing. A run with any failure fails.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    const bool allSkipped = tests.test_to_run_count() > 0 && tests.skipped_test_count() == tests.test_to_run_count();
    if (result == 0 && allSkipped) {
        return 77;
    }
    return result;
}
