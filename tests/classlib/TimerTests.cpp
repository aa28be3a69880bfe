/*
 * Checks when a timer runs, which window its messages come to and how its properties behave
 * through type information. A timer runs only while it is enabled, has a handler and has an
 * interval other than zero; the tests change one of these at a time and pump messages, since ticks
 * arrive only through the message loop. Counts taken after a further stretch of pumping show that
 * no late tick gets through.
 */
#include "Cl.ExtCtrls.h"
#include "Cl.TypInfo.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <windows.h>

using Cl::Classes::TComponent;
using Cl::Classes::TObject;
using Cl::ExtCtrls::TTimer;
namespace TypInfo = Cl::TypInfo;

TEST(Timer, FiresRepeatedlyAndStopsWhenDisabled)
{
    TTimer timer(nullptr);
    int ticks = 0;
    TObject* sender = nullptr;
    timer.SetInterval(10);
    timer.SetOnTimer([&](TObject* s) {
        sender = s;
        // Stops the timer from inside its own tick. At 10 ms the 150 ms of pumping below would
        // leave room for many more ticks, so a count still at 3 means that it really stopped.
        if (++ticks == 3)
            timer.SetEnabled(false);
    });
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return ticks >= 3; }));
    MessagePump::PumpFor(150);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(sender, &timer);

    // Interval and handler are kept while disabled. The next tick makes 4, which no longer matches
    // 3, so the timer runs on.
    timer.SetEnabled(true);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return ticks >= 4; }));
}

TEST(Timer, DoesNotRunWithoutHandlerOrWithIntervalZero)
{
    TTimer timer(nullptr);
    int ticks = 0;
    timer.SetInterval(0);
    timer.SetOnTimer([&](TObject*) { ++ticks; });
    MessagePump::PumpFor(100);
    EXPECT_EQ(ticks, 0);
    // The handler is already there, so the new interval alone starts the timer.
    timer.SetInterval(5);
    EXPECT_TRUE(MessagePump::PumpUntil([&] { return ticks > 0; }));

    timer.SetOnTimer(nullptr);
    ticks = 0;
    MessagePump::PumpFor(100);
    EXPECT_EQ(ticks, 0);
}

TEST(Timer, AHandlerMayFreeItsTimer)
{
    int ticks = 0;
    auto* timer = new TTimer(nullptr);
    timer->SetInterval(5);
    timer->SetOnTimer([&](TObject* sender) {
        ++ticks;
        // Destroys the timer, and this handler with it, while the tick is still being delivered.
        // ticks is raised first because nothing captured may be used afterwards.
        delete static_cast<TTimer*>(sender);
    });
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return ticks > 0; }));
    MessagePump::PumpFor(100);
    EXPECT_EQ(ticks, 1);
}

// The message-only windows of this process: other test programs run beside this one.
int OwnMessageWindows()
{
    int count = 0;
    // Passing the last window found as the start of the next search walks the list until null
    // comes back.
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId())
            ++count;
    }
    return count;
}

// A timer that never runs costs no window; the first run makes the one its messages come to, on
// the thread that runs it, and so does asking for the handle.
TEST(Timer, MakesItsWindowWhenItFirstRuns)
{
    const int before = OwnMessageWindows();
    TTimer withoutHandler(nullptr);
    TTimer disabled(nullptr);
    disabled.SetEnabled(false);
    disabled.SetOnTimer([](TObject*) {});
    TTimer zero(nullptr);
    zero.SetInterval(0);
    zero.SetOnTimer([](TObject*) {});
    EXPECT_EQ(OwnMessageWindows(), before);

    int ticks = 0;
    TTimer running(nullptr);
    running.SetInterval(5);
    running.SetOnTimer([&](TObject*) { ++ticks; });
    // The window is there as soon as the handler is set, before any message is pumped.
    EXPECT_EQ(OwnMessageWindows(), before + 1);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return ticks > 0; }));
    EXPECT_EQ(GetWindowThreadProcessId(running.Handle(), nullptr), GetCurrentThreadId());

    EXPECT_NE(withoutHandler.Handle(), nullptr);
    // One window for running and one for withoutHandler, made by asking for its handle; disabled
    // and zero still have none.
    EXPECT_EQ(OwnMessageWindows(), before + 2);
    // Started later, the disabled one runs as any other.
    int later = 0;
    disabled.SetOnTimer([&](TObject*) { ++later; });
    disabled.SetInterval(5);
    disabled.SetEnabled(true);
    EXPECT_TRUE(MessagePump::PumpUntil([&] { return later > 0; }));
}

TEST(Timer, PublishedPropertiesAndCreationByClassName)
{
    TTimer timer(nullptr);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    // OnTimer and Name are left out; any other property that counts as stored would differ from
    // its default.
    for (const auto* prop : TypInfo::GetPropList(TTimer::StaticClassInfo()))
        EXPECT_FALSE(prop->Name != L"OnTimer" && prop->Name != L"Name" && TypInfo::IsStoredProp(timer, *prop))
            << "a fresh timer keeps its defaults: " << Cl::SysUtils::Utf8FromWide(prop->Name);

    // The values go in as text and are converted to the property's own type. As 250 differs from
    // the default 1000, Interval then counts as stored.
    TypInfo::SetPropValue(timer, L"Interval", std::wstring(L"250"));
    TypInfo::SetPropValue(timer, L"Enabled", std::wstring(L"False"));
    EXPECT_EQ(timer.Interval(), 250u);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_TRUE(TypInfo::IsStoredProp(timer, *TypInfo::GetPropInfo(timer, L"Interval")));
    EXPECT_EQ(TypInfo::PropType(timer, L"OnTimer"), TypInfo::TTypeKind::tkMethod);

    int ticks = 0;
    Cl::Classes::TNotifyEvent handler = [&](TObject*) { ++ticks; };
    TypInfo::SetPropValue(timer, L"OnTimer", std::any(handler));
    ASSERT_TRUE(timer.OnTimer());
    timer.OnTimer()(&timer);
    EXPECT_EQ(ticks, 1);

    // Has to come before FindClass, which looks the class up by its name.
    Cl::ExtCtrls::RegisterClasses();
    const TypInfo::TClassInfo* info = TypInfo::FindClass(L"TTimer");
    ASSERT_NE(info, nullptr);
    TComponent owner(nullptr);
    TComponent* created = info->CreateInstance(&owner);
    EXPECT_NE(dynamic_cast<TTimer*>(created), nullptr);
    EXPECT_EQ(created->Owner(), &owner);
}
