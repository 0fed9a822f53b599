// The test program's main: GoogleTest's own, except that a run whose filter
// selects no test fails. A CTest entry whose suite was renamed or lost would
// otherwise pass having run nothing (GoogleTest 1.12 has no
// --gtest_fail_if_no_test). Listing the tests and asking for help run none
// and still succeed.
#include <cstdio>

#include <gtest/gtest.h>

namespace {

// Set when the tests start to run, which neither --gtest_list_tests nor
// --help reaches.
bool runStarted = false;
int testsSelected = 0;

class RunWatch : public testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const testing::UnitTest& tests) override {
        runStarted = true;
        testsSelected = tests.test_to_run_count();
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new RunWatch);
    const int result = RUN_ALL_TESTS();
    if (runStarted && testsSelected == 0) {
        std::fprintf(stderr, "%s: no test matches the filter \"%s\"\n", argv[0],
                     GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    return result;
}
