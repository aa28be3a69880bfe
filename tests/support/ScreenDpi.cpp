/*
 * Derives the dpi a test expects from its own name and compares it with the dpi the process really
 * got. The suite name counts too, so a parameterised instance "Dpi144/MyWindowTest.Paints/0"
 * expects 144.
 */
#include "ScreenDpi.h"

#include <string>

namespace ScreenDpi {

UINT TestDpi()
{
    // Null while no test is running, for example in a global environment's set-up; 96 is assumed
    // then.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return DefaultDpi;
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    return name.find("Dpi144") != std::string::npos ? HighDpi : DefaultDpi;
}

UINT SystemDpi()
{
    return GetDpiForSystem();
}

testing::AssertionResult RunsAtTestDpi()
{
    const UINT expected = TestDpi();
    const UINT actual = SystemDpi();
    if (actual == expected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the system runs at " << actual << " dpi, the test needs " << expected
                                       << " dpi: start it through tools/wine-run.sh (CTest does) with a "
                                       << "--gtest_filter that names the test";
}

// MulDiv rounds to the nearest whole number: 5 at 144 dpi is 7.5 and gives 8.
int Scaled(int Length96)
{
    return MulDiv(Length96, static_cast<int>(TestDpi()), static_cast<int>(DefaultDpi));
}

} // namespace ScreenDpi
