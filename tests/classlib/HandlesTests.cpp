#include "Cl.Handles.h"

#include <gtest/gtest.h>

#include <vector>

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

namespace {

// The keys a registry key wrapper has closed, in order.
std::vector<HKEY> ClosedKeys;

LSTATUS WINAPI RecordClose(HKEY key)
{
    ClosedKeys.push_back(key);
    return RegCloseKey(key);
}

using TRecordedRegKey = TUniqueHandle<Traits::BasicRegKey<&RecordClose>>;

} // namespace

// Windows keeps one handle of its own behind each predefined root; closing it would pull the root
// out from under every other user in the process.
TEST(Handles, PredefinedRegistryRootsAreNeverClosed)
{
    const HKEY roots[] = {
        HKEY_CLASSES_ROOT,     HKEY_CURRENT_USER,       HKEY_LOCAL_MACHINE, HKEY_USERS,
        HKEY_PERFORMANCE_DATA, HKEY_CURRENT_CONFIG,     HKEY_DYN_DATA,      HKEY_CURRENT_USER_LOCAL_SETTINGS,
        HKEY_PERFORMANCE_TEXT, HKEY_PERFORMANCE_NLSTEXT};
    ClosedKeys.clear();
    for (HKEY root : roots) {
        TRecordedRegKey key(root);
    }
    EXPECT_TRUE(ClosedKeys.empty()) << ClosedKeys.size() << " predefined root(s) closed";

    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &opened), ERROR_SUCCESS);
    ClosedKeys.clear();
    {
        TRecordedRegKey key(opened);
    }
    EXPECT_EQ(ClosedKeys, std::vector<HKEY>{opened}) << "a key opened below a root is closed once";
}
