/*
 * Runs the dark mode start-up against a fake theme library made of three callbacks: load, free and
 * look up by ordinal. The fakes record what reaches them in one shared record, which is cleared
 * before a start and read after it. InitializeUnit loads the library, resolves the ordinals and
 * opts in at once; FinalizeUnit releases the module and forgets the functions. The last test goes
 * through the same start and stop with the system's own library.
 */
#include "Tarn.Windows.ThemeApi.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace Tarn::Windows::ThemeApi;

namespace {

// What the stand-in theme library saw.
struct TCalls {
    int Refresh = 0;
    // Arguments are kept in call order, so one comparison checks both their values and the number
    // of calls.
    std::vector<long long> Ordinal135;
    int Loads = 0;
    int Frees = 0;
};
// This is global because the fakes are handed over as plain function addresses and cannot carry
// state of their own.
TCalls Calls;

void WINAPI FakeRefresh()
{
    ++Calls.Refresh;
}
BOOL WINAPI FakeShouldAppsUseDarkMode()
{
    return TRUE;
}
BOOL WINAPI FakeAllowDarkModeForWindow(HWND, BOOL)
{
    return TRUE;
}
// Ordinal 135 is called with a Boolean on old builds and an app mode on new ones; both arrive
// as one integer argument.
BOOL WINAPI FakeOrdinal135(int value)
{
    Calls.Ordinal135.push_back(value);
    return TRUE;
}
BOOL WINAPI FakeIsDarkModeAllowedForWindow(HWND)
{
    return TRUE;
}

// A fake module handle that is never dereferenced.
HMODULE FakeModule()
{
    return reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x5000));
}

// FARPROC only transports the address; the caller has to cast it back to the function's real
// signature before calling it.
template <class F> FARPROC Proc(F f)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f));
}

// Ordinals listed in missing resolve to null, and loads = false makes loading itself fail. The
// lambdas capture by value, so the library stays usable after this function returns.
TThemeLibrary FakeLibrary(std::vector<int> missing = {}, bool loads = true)
{
    return {[loads]() -> HMODULE {
                ++Calls.Loads;
                return loads ? FakeModule() : nullptr;
            },
            [](HMODULE module) {
                // A free after a failed load would pass null and fail here as well as in the
                // count.
                EXPECT_EQ(module, FakeModule());
                ++Calls.Frees;
            },
            [missing](HMODULE module, int ordinal) -> FARPROC {
                EXPECT_EQ(module, FakeModule());
                // This comes before the switch so that a listed ordinal is null even though a fake
                // exists for it.
                for (int m : missing)
                    if (m == ordinal)
                        return nullptr;
                switch (ordinal) {
                case 104:
                    return Proc(&FakeRefresh);
                case 132:
                    return Proc(&FakeShouldAppsUseDarkMode);
                case 133:
                    return Proc(&FakeAllowDarkModeForWindow);
                case 135:
                    return Proc(&FakeOrdinal135);
                case 137:
                    return Proc(&FakeIsDarkModeAllowedForWindow);
                default:
                    return nullptr;
                }
            }};
}

// TearDown also runs after a test that has already called FinalizeUnit, so a repeated call has to
// be harmless.
class DarkModeOptIn : public testing::Test {
protected:
    void SetUp() override { Calls = {}; }
    void TearDown() override { FinalizeUnit(); }
};

} // namespace

TEST_F(DarkModeOptIn, ByBuild)
{
    struct Case {
        TWindowsVersion Version;
        bool Loads;
        std::vector<long long> Ordinal135;
    };
    // The builds sit on both sides of each limit: 17763 is the first to load the library, and
    // 18362 the first to receive 1 instead of -1. Versions 6.3 and 10.1 with build 20000 show that
    // a high build number is not enough without 10.0.
    const Case cases[] = {
        {{10, 0, 17134}, false, {}},  {{10, 0, 17763}, true, {-1}}, // a Windows Boolean true with every bit set
        {{10, 0, 18361}, true, {-1}}, {{10, 0, 18362}, true, {1}},  // the app mode "allow dark"
        {{10, 0, 22631}, true, {1}},  {{6, 3, 20000}, false, {}},   {{10, 1, 20000}, false, {}},
    };
    for (const auto& c : cases) {
        Calls = {};
        InitializeUnit(c.Version, FakeLibrary());
        EXPECT_EQ(Calls.Loads, c.Loads ? 1 : 0) << c.Version.Build;
        EXPECT_EQ(Calls.Ordinal135, c.Ordinal135) << c.Version.Build;
        EXPECT_EQ(Calls.Refresh, c.Loads ? 1 : 0) << c.Version.Build;
        FinalizeUnit();
        EXPECT_EQ(Calls.Frees, c.Loads ? 1 : 0) << c.Version.Build;
    }
}

TEST_F(DarkModeOptIn, ResolvedMeaningOfOrdinal135)
{
    InitializeUnit({10, 0, 17763}, FakeLibrary());
    EXPECT_NE(DarkModeApi().AllowDarkModeForApp, nullptr);
    EXPECT_EQ(DarkModeApi().SetPreferredAppMode, nullptr);
    // InitializeUnit has already called ordinal 135 once; clearing leaves only the explicit calls
    // below.
    Calls.Ordinal135.clear();
    AllowAppDarkMode(false);
    AllowAppDarkMode(true);
    EXPECT_EQ(Calls.Ordinal135, (std::vector<long long>{0, -1}));

    // Starting again without FinalizeUnit must replace the earlier result, so the function
    // resolved under the old meaning is null afterwards.
    InitializeUnit({10, 0, 19045}, FakeLibrary());
    EXPECT_EQ(DarkModeApi().AllowDarkModeForApp, nullptr);
    EXPECT_NE(DarkModeApi().SetPreferredAppMode, nullptr);
    Calls.Ordinal135.clear();
    AllowAppDarkMode(true);
    AllowAppDarkMode(false);
    EXPECT_EQ(Calls.Ordinal135, (std::vector<long long>{1, 0}));

    FinalizeUnit();
    Calls.Ordinal135.clear();
    AllowAppDarkMode(true); // nothing resolved: nothing called
    EXPECT_TRUE(Calls.Ordinal135.empty());
}

TEST_F(DarkModeOptIn, SkippedWhenAnOrdinalIsMissingOrTheLibraryDoesNotLoad)
{
    // The opt-in is all or nothing: with only 133 missing, 135 is still found but must not be
    // called.
    for (int missing : {104, 132, 133, 135, 137}) {
        Calls = {};
        InitializeUnit({10, 0, 19045}, FakeLibrary({missing}));
        EXPECT_TRUE(Calls.Ordinal135.empty()) << missing;
        EXPECT_EQ(Calls.Refresh, 0) << missing;
        FinalizeUnit();
        EXPECT_EQ(Calls.Frees, 1) << missing; // the module is still released
    }
    Calls = {};
    // A failed load is tried once, and there is then no module to free.
    InitializeUnit({10, 0, 19045}, FakeLibrary({}, false));
    EXPECT_EQ(Calls.Loads, 1);
    FinalizeUnit();
    EXPECT_EQ(Calls.Frees, 0);
}

TEST(DarkModeSystem, RealStartUpAndShutDownAreHarmless)
{
    // Under Wine the theme library has no such ordinals; either way nothing may break.
    InitializeUnit();
    const TWindowsVersion version = GetWindowsVersion();
    EXPECT_GT(version.Major, 0);
    // Nothing is asserted for a supported version, because the ordinals may still be absent there.
    if (!DarkModeSupported(version)) {
        EXPECT_EQ(DarkModeApi().SetPreferredAppMode, nullptr);
    }
    FinalizeUnit();
    EXPECT_EQ(DarkModeApi().RefreshImmersiveColorPolicyState, nullptr);
}
