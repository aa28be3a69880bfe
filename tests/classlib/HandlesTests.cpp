/*
 * Checks who closes a Windows handle: a wrapper passes it on when moved, and predefined registry
 * keys survive their wrapper.
 */
#include "Cl.Handles.h"

#include <gtest/gtest.h>

using namespace Cl::Handles;

TEST(Handles, ClosedOnceWhenMovedAndReset)
{
    TKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event.Valid());
    const HANDLE raw = event.Get();
    TKernelHandle moved(std::move(event));
    // The source must end up empty, or two wrappers would own one handle.
    EXPECT_FALSE(event.Valid());
    EXPECT_EQ(moved.Get(), raw);
    moved.Reset();
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(raw, &flags)) << "the handle should be closed";
}

TEST(Handles, PredefinedRegistryRootsAreNeverClosed)
{
    {
        TRegKey root(HKEY_CURRENT_USER);
    }
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    TRegKey opened(key);
}
