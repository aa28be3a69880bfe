/*
 * Checks which theme library ordinal is asked for on a given Windows build, and with what
 * argument, without touching the real library. InitializeUnit receives a version and a fake
 * library whose load, free and resolve functions write to the shared Seen record. Each test clears
 * Seen, initializes, reads the record and finalizes, and loads and frees must balance.
 */
#include "Lumo.ThemeManager.h"
#include "Lumo.UXTheme.h"

#include <gtest/gtest.h>

#include <vector>

using Tarn::Windows::ThemeApi::TThemeLibrary;
using Tarn::Windows::ThemeApi::TWindowsVersion;

namespace {

// Resolved lists the ordinals asked for, Ordinal135 the arguments that function was then called
// with.
struct TSeen {
    std::vector<int> Resolved;
    std::vector<long long> Ordinal135;
    int Loads = 0;
    int Frees = 0;
};
// Global because FakeOrdinal135 is called through a plain function pointer and cannot capture
// anything.
TSeen Seen;

BOOL WINAPI FakeOrdinal135(int value)
{
    Seen.Ordinal135.push_back(value);
    return TRUE;
}
void WINAPI FakeOther() {}

HMODULE FakeModule()
{
    // An arbitrary non-null handle; the fakes do not look inside it.
    return reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x7000));
}

TThemeLibrary FakeLibrary(bool has135 = true)
{
    return {[] {
                ++Seen.Loads;
                return FakeModule();
            },
            [](HMODULE) { ++Seen.Frees; },
            [has135](HMODULE, int ordinal) -> FARPROC {
                Seen.Resolved.push_back(ordinal);
                if (ordinal == 135)
                    return has135 ? reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FakeOrdinal135)) : nullptr;
                // Other ordinals resolve successfully, so a request for one would show up in
                // Resolved and fail the comparison.
                return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FakeOther));
            }};
}

class FrameworkDarkModeOptIn : public testing::Test {
protected:
    void SetUp() override { Seen = {}; }
    void TearDown() override
    {
        // Frees the library of a test that ended without finalizing.
        Lumo::UXTheme::FinalizeUnit();
        Lumo::ThemeManager::ActiveStyleName = [] { return std::wstring(); };
    }
};

} // namespace

TEST_F(FrameworkDarkModeOptIn, OnlyOrdinal135ByBuild)
{
    struct Case {
        int Build;
        std::vector<long long> Ordinal135;
    };
    // Build 17134 asks for nothing, 17763 calls the function with -1, and 18362 and 19045 call it
    // with 1.
    const Case cases[] = {{17134, {}}, {17763, {-1}}, {18362, {1}}, {19045, {1}}};
    for (const auto& c : cases) {
        Seen = {};
        Lumo::UXTheme::InitializeUnit(TWindowsVersion{10, 0, c.Build}, FakeLibrary());
        EXPECT_EQ(Seen.Ordinal135, c.Ordinal135) << c.Build;
        EXPECT_EQ(Seen.Resolved, c.Ordinal135.empty() ? std::vector<int>{} : std::vector<int>{135}) << c.Build;
        Lumo::UXTheme::FinalizeUnit();
        // Compares the two counts instead of expecting one load, so it also holds for a build that
        // loads nothing.
        EXPECT_EQ(Seen.Frees, Seen.Loads) << c.Build;
    }
}

TEST_F(FrameworkDarkModeOptIn, SkippedUnderTheDesignStyleOrWithoutTheOrdinal)
{
    Lumo::ThemeManager::ActiveStyleName = [] { return std::wstring(L"Mountain_Mist"); };
    Lumo::UXTheme::InitializeUnit(TWindowsVersion{10, 0, 19045}, FakeLibrary());
    EXPECT_EQ(Seen.Loads, 1); // the library is loaded before the style is looked at
    EXPECT_TRUE(Seen.Resolved.empty());
    Lumo::UXTheme::FinalizeUnit();
    EXPECT_EQ(Seen.Frees, 1);

    Lumo::ThemeManager::ActiveStyleName = [] { return std::wstring(L"Windows"); };
    // Cleared after the FinalizeUnit above, so its free is not counted in the second half.
    Seen = {};
    Lumo::UXTheme::InitializeUnit(TWindowsVersion{10, 0, 19045}, FakeLibrary(false));
    EXPECT_EQ(Seen.Resolved, std::vector<int>{135});
    // The ordinal was looked up but came back null, and a null result must not be called.
    EXPECT_TRUE(Seen.Ordinal135.empty());
}
