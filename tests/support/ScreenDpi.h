#pragma once
// Tests at 144 dpi. tools/wine-run.sh starts every GoogleTest run whose filter names "Dpi144" in
// the 144 dpi copy of the test prefix (build/wineprefix-144), so a test that must see 144 dpi
// carries "Dpi144" in its full name. The usual way is one parameterised suite instantiated twice:
//
//     INSTANTIATE_TEST_SUITE_P(Dpi96, MyWindowTest, testing::Values(96));
//     INSTANTIATE_TEST_SUITE_P(Dpi144, MyWindowTest, testing::Values(144));
//
// and a test that begins with ASSERT_TRUE(ScreenDpi::RunsAtTestDpi()).

#include <gtest/gtest.h>

#include <windows.h>

namespace ScreenDpi {

constexpr UINT DefaultDpi = 96;
constexpr UINT HighDpi = 144;

// The dpi the running test was started for: 144 when its full name holds "Dpi144", else 96.
UINT TestDpi();
// The system's dpi as a new window sees it.
UINT SystemDpi();
// Whether the system runs at TestDpi(); the failure says how to start the test at the right dpi.
testing::AssertionResult RunsAtTestDpi();
// A length designed at 96 dpi, at TestDpi() (rounded as the system scales).
int Scaled(int Length96);

} // namespace ScreenDpi
