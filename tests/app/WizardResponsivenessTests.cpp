// A large installation (20,000 files) uninstalled through the window: the steps run off the window
// thread, so the window answers a message sent with a 200 ms time-out at every moment, from the
// click on "Uninstall" to the Success page, and the pages, the progress values and the results are
// those of a small installation.
#include "WizardHost.h"

#include "Lumo.Progress.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace WizardHost;
namespace Pages = App::MainUnit::Pages;

namespace {

// Sends WM_NULL to the window again and again from a thread of its own, each with the time-out,
// until stopped; counts the sends the window did not answer in time.
class TResponseProbe {
public:
    TResponseProbe(HWND Window, UINT TimeoutMs)
        : FThread([this, Window, TimeoutMs] {
              while (!FStop.load()) {
                  DWORD_PTR result = 0;
                  const ULONGLONG sent = GetTickCount64();
                  if (!SendMessageTimeoutW(Window, WM_NULL, 0, 0, SMTO_NORMAL, TimeoutMs, &result))
                      ++FUnanswered;
                  const ULONGLONG took = GetTickCount64() - sent;
                  if (took > FLongest.load())
                      FLongest = took;
                  ++FSends;
                  Sleep(5);
              }
          })
    {
    }
    TResponseProbe(const TResponseProbe&) = delete;
    TResponseProbe& operator=(const TResponseProbe&) = delete;
    ~TResponseProbe() { Stop(); }

    void Stop()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }
    int Unanswered() const { return FUnanswered.load(); }
    int Sends() const { return FSends.load(); }
    ULONGLONG Longest() const { return FLongest.load(); }

private:
    std::atomic<bool> FStop{false};
    std::atomic<int> FUnanswered{0};
    std::atomic<int> FSends{0};
    std::atomic<ULONGLONG> FLongest{0};
    std::thread FThread;
};

constexpr int LargeInstallation = 20000;

} // namespace

TEST(WizardResponsiveness, TheWindowAnswersThroughoutTheUninstallOfALargeInstallation)
{
    ResetProcessState();
    TFramework framework;
    TScratchInstallation installation(LargeInstallation);
    ASSERT_TRUE(Scratch::Exists(installation.Install + L"content\\39\\19999.dat")) << "the installation was not made";
    installation.FillAppInfo();
    TWizard wizard;
    ASSERT_TRUE(wizard.Held()) << "another test holds the screen";
    wizard.Show();
    ASSERT_TRUE(wizard.WaitForPage(Pages::Welcome));
    ASSERT_TRUE(SyntheticInput::BringToForeground(wizard.Window->Handle()));

    TResponseProbe probe(wizard.Window->Handle(), 200);
    auto* next = wizard.Window->NextButton();
    ASSERT_TRUE(SyntheticInput::Click(next->Handle(), POINT{next->Width() / 2, next->Height() / 2}));
    const bool finished = MessagePump::ServeUntil([&] { return wizard.Settled(Pages::Success); }, 100000);
    probe.Stop();
    ASSERT_TRUE(finished) << "no Success page; on page " << int(App::CurrentPage);
    EXPECT_EQ(probe.Unanswered(), 0) << "of " << probe.Sends() << " sends; the longest wait was " << probe.Longest()
                                     << " ms";
    EXPECT_GT(probe.Sends(), 10);
    EXPECT_EQ(wizard.ProgressValues(), (std::vector<int>{0, 33, 67, 100}));
    // The folder step outlasts a tick here: ticks came while it ran, and the window waited, live.
    EXPECT_GT(wizard.BusyTicks(), 0) << "the folder step was not slow enough to test anything";
    EXPECT_TRUE(App::UninstallSuccess);
    EXPECT_FALSE(App::UninstallError);
    EXPECT_TRUE(installation.AllGone());
    std::printf("[ measured ] %d sends, longest answer %llu ms, %d ticks waited for the step\n", probe.Sends(),
                probe.Longest(), wizard.BusyTicks());
}

TEST(WizardResponsiveness, ClosingWhileTheFolderStepRunsLetsThatStepEndAndStartsNoOther)
{
    ResetProcessState();
    TFramework framework;
    TScratchInstallation installation(LargeInstallation);
    installation.FillAppInfo();
    App::StartPage = Pages::Uninstall;
    {
        TWizard wizard;
        ASSERT_TRUE(wizard.Held()) << "another test holds the screen";
        wizard.Show();
        ASSERT_TRUE(MessagePump::ServeUntil([&] { return App::StepIndex == 2 && wizard.Window->StepRunning(); }, 20000))
            << "the folder step did not start";
        wizard.Window->Close();
        EXPECT_FALSE(wizard.Window->Visible());
        EXPECT_EQ(App::ExitCode, 1);
        EXPECT_TRUE(wizard.Window->StepRunning()) << "the folder step ended before the window closed";
        // The window goes while its step still runs; its end waits for the step.
    }
    EXPECT_EQ(App::StepIndex, 2);
    EXPECT_FALSE(Scratch::Exists(installation.Install)) << "the folder step was cut short";
    EXPECT_TRUE(installation.RecordExists()) << "a step after the close ran";
}
