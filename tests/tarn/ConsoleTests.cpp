/*
 * Runs the command-line helpers and the shell console against a TProcessSeamRecorder, which
 * supplies the parent process's path, the parameters and the administrator answer, and records
 * launches, attaches, frees and written lines. A recorder is in force for the scope it lives in,
 * so the table tests make a new one for every row. The console's connected flag outlives the
 * recorders, which is why tests that touch it go through a fixture that clears it. The token and
 * redirected-output tests use real Windows tokens and pipes instead, and put the thread's token or
 * the standard handle back before they check results.
 */
#include "Tarn.Console.h"

#include "Cl.Handles.h"
#include "Cl.SysUtils.h"
#include "ProcessSeamRecorder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <memory>

using namespace Tarn::Console;
using Cl::SysUtils::Utf8FromWide;

namespace {

const wchar_t* const Cmd = L"C:\\windows\\system32\\cmd.exe";

// The console flag is process-wide; every test starts detached.
class ConsoleTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A test may end connected, as QuickOutputWritesNothingOutsideAShell does. The recorder is
        // in place before Disconnect so that the leftover detach goes to it and not to the real
        // console.
        TProcessSeamRecorder quiet(L"", {});
        if (sysconsole::Connected())
            sysconsole::Disconnect();
    }
};

} // namespace

// Indexes count from 1, the first match wins, and just one leading dash or slash is taken off:
// "--x" is found as "-x", while "--help" is not found as "help".
TEST(Switches, FindParameterMatchesDashOrSlashInAnyCase)
{
    const struct {
        std::vector<std::wstring> params;
        const wchar_t* name;
        int index;
    } cases[] = {
        {{L"/HELP"}, L"help", 1},
        {{L"-Help"}, L"help", 1},
        {{L"-help"}, L"help", 1},
        {{L"--help"}, L"help", -1},
        {{L"help"}, L"help", -1},
        {{L"-"}, L"help", -1},
        {{L"/"}, L"help", -1},
        {{L"-helpme"}, L"help", -1},
        {{L"x", L"-silent", L"/SILENT"}, L"silent", 2},
        {{L"-ad"}, L"ad", 1},
        {{L"/Keep-App-Data"}, L"keep-app-data", 1},
        {{L"--x"}, L"-x", 1},
        {{}, L"help", -1},
    };
    for (const auto& c : cases) {
        TProcessSeamRecorder seam(L"", c.params);
        EXPECT_EQ(FindParameter(c.name), c.index) << Utf8FromWide(c.name);
        // Checked against the same row, so HasParameter must say yes exactly where FindParameter
        // gives something other than -1.
        EXPECT_EQ(HasParameter(c.name), c.index != -1) << Utf8FromWide(c.name);
    }
}

TEST(Switches, GetParameterTurnsALeadingSlashIntoADash)
{
    TProcessSeamRecorder seam(L"", {L"/silent", L"a/b", L"-x"});
    EXPECT_EQ(ParamCount(), 3);
    EXPECT_EQ(GetParameter(1), L"-silent");
    EXPECT_EQ(GetParameter(2), L"a/b");
    EXPECT_EQ(GetParameter(3), L"-x");
    // Indexes outside 1 to ParamCount(), here 4 and 0, give an empty string and do not raise.
    EXPECT_EQ(GetParameter(4), L"");
    EXPECT_EQ(GetParameter(0), L"");
}

// The parameters are joined with single spaces after the same slash-to-dash change as in
// GetParameter, so "/ad" comes out as "-ad".
TEST(Switches, GetAllParametersQuotesOnlyParametersWithSpaces)
{
    const struct {
        std::vector<std::wstring> params;
        const wchar_t* expected;
    } cases[] = {
        {{}, L""},
        {{L"-silent"}, L"-silent"},
        {{L"/ad", L"-silent"}, L"-ad -silent"},
        {{L"-r", L"C:\\Program Files\\report.txt", L"-start"}, L"-r \"C:\\Program Files\\report.txt\" -start"},
        // Quotation marks inside a parameter are passed on as they are.
        {{L"a\"b c"}, L"\"a\"b c\""},
    };
    for (const auto& c : cases) {
        TProcessSeamRecorder seam(L"", c.params);
        EXPECT_EQ(GetAllParameters(), c.expected);
    }
}

// A text with n separators gives n + 1 parts: "a\r\rb" has two and gives "a", "" and "b". The
// empty text is the exception and gives no part at all.
TEST(Switches, SplitTextKeepsEmptyParts)
{
    const struct {
        const wchar_t* text;
        std::vector<std::wstring> parts;
    } cases[] = {
        {L"", {}},
        {L"a", {L"a"}},
        {L"a\rb", {L"a", L"b"}},
        {L"a\r", {L"a", L""}},
        {L"\r", {L"", L""}},
        {L"a\r\rb", {L"a", L"", L"b"}},
        {L"\ra", {L"", L"a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitText(c.text, L'\r'), c.parts) << Utf8FromWide(c.text);
}

TEST(Switches, ExecuteProgramPicksVerbAndShowMode)
{
    TProcessSeamRecorder seam(L"", {});
    ExecuteProgram(L"C:\\a.exe", true, L"-x", true, L"");
    ExecuteProgram(L"cmd", false, L"/c exit", false, L"C:\\windows");
    // Launches are recorded in call order. The count is asserted first because the lines below
    // index into the list.
    ASSERT_EQ(seam.Launches.size(), 2u);
    EXPECT_EQ(seam.Launches[0].Verb, L"runas");
    EXPECT_EQ(seam.Launches[0].ShowCommand, SW_SHOWNORMAL);
    EXPECT_EQ(seam.Launches[0].Directory, L"");
    EXPECT_EQ(seam.Launches[1].Verb, L"open");
    EXPECT_EQ(seam.Launches[1].ShowCommand, SW_HIDE);
    EXPECT_EQ(seam.Launches[1].FileName, L"cmd");
    EXPECT_EQ(seam.Launches[1].Parameters, L"/c exit");
    EXPECT_EQ(seam.Launches[1].Directory, L"C:\\windows");
}

TEST(Switches, AdministratorAndBooleanText)
{
    {
        TProcessSeamRecorder seam(L"", {}, false);
        EXPECT_FALSE(IsAdministrator());
    }
    {
        TProcessSeamRecorder seam(L"", {}, true);
        EXPECT_TRUE(IsAdministrator());
    }
    EXPECT_EQ(BooleanToString(true), L"true");
    EXPECT_EQ(BooleanToString(false), L"false");
}

// The program asks the token itself, not the shell: both answer alike for the process's own token,
// and a token whose Administrators group is for denying only (a user who could elevate but has
// not) is no administrator's.
TEST(Switches, AdministratorAsTheShellAnswersIt)
{
    EXPECT_EQ(DefaultProcessSeam().IsUserAnAdmin(), ::IsUserAnAdmin() != FALSE);

    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                                         0, 0, 0, &sid));
    // An ASSERT that fails leaves the test at once, so the SID and the token handles each get an
    // owner as soon as they exist.
    const std::unique_ptr<void, decltype(&FreeSid)> administrators(sid, &FreeSid);
    HANDLE processToken = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &processToken));
    const Cl::Handles::TKernelHandle process(processToken);
    SID_AND_ATTRIBUTES disabled{administrators.get(), 0};
    HANDLE restrictedToken = nullptr;
    // Disabling the Administrators SID turns the group into a deny-only one in the new token,
    // whether or not the account running the test is an administrator.
    ASSERT_TRUE(CreateRestrictedToken(process.Get(), 0, 1, &disabled, 0, nullptr, 0, nullptr, &restrictedToken));
    const Cl::Handles::TKernelHandle restricted(restrictedToken);
    HANDLE impersonationToken = nullptr;
    // SetThreadToken takes an impersonation token, and the restricted token is a primary one like
    // the process token it was made from.
    ASSERT_TRUE(DuplicateToken(restricted.Get(), SecurityImpersonation, &impersonationToken));
    const Cl::Handles::TKernelHandle impersonation(impersonationToken);
    ASSERT_TRUE(SetThreadToken(nullptr, impersonation.Get()));
    // The answer is kept and the thread's token dropped before the check, so nothing after
    // RevertToSelf runs with the restricted token.
    const bool restrictedIsAdmin = DefaultProcessSeam().IsUserAnAdmin();
    RevertToSelf();
    EXPECT_FALSE(restrictedIsAdmin);
}

// The last component of the path is compared as a whole and in any case: "mycmd.exe" does not
// count, nor does a folder named "cmd.exe" above another program.
TEST_F(ConsoleTest, CalledOnlyFromCmdOrPowerShell)
{
    const struct {
        const wchar_t* parent;
        bool called;
    } cases[] = {
        {L"C:\\windows\\system32\\cmd.exe", true},
        {L"C:\\WINDOWS\\System32\\CMD.EXE", true},
        {L"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", true},
        {L"cmd.exe", true},
        {L"C:\\Program Files\\PowerShell\\7\\pwsh.exe", false},
        {L"C:\\windows\\explorer.exe", false},
        {L"C:\\tools\\mycmd.exe", false},
        {L"C:\\cmd.exe\\other.exe", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        TProcessSeamRecorder seam(c.parent, {});
        EXPECT_EQ(sysconsole::ConsoleCalled(), c.called) << Utf8FromWide(c.parent);
    }
}

TEST_F(ConsoleTest, QuickOutputAttachesOnceAndWritesLines)
{
    TProcessSeamRecorder seam(Cmd, {});
    sysconsole::QuickOutput(L"first");
    // An empty text still writes a line, and the open connection is used again, so the attach
    // count stays at 1.
    sysconsole::QuickOutput(L"");
    EXPECT_TRUE(sysconsole::Connected());
    EXPECT_EQ(seam.Attaches, 1);
    EXPECT_EQ(seam.Lines, (std::vector<std::wstring>{L"first", L""}));
    EXPECT_FALSE(sysconsole::Connect(true)) << "already connected";
    sysconsole::Disconnect();
    EXPECT_FALSE(sysconsole::Connected());
    EXPECT_EQ(seam.Frees, 1);
}

TEST_F(ConsoleTest, QuickOutputWritesNothingOutsideAShell)
{
    TProcessSeamRecorder seam(L"C:\\windows\\explorer.exe", {});
    sysconsole::QuickOutput(L"lost");
    EXPECT_TRUE(seam.Lines.empty());
    EXPECT_EQ(seam.Attaches, 0);
    EXPECT_FALSE(sysconsole::Connected());
    // Forced, the console is attached all the same.
    EXPECT_TRUE(sysconsole::Connect(true));
    EXPECT_EQ(seam.Attaches, 1);
    // The parent is still explorer.exe; what lets this line through is the connection forced just
    // before.
    sysconsole::QuickOutput(L"now");
    EXPECT_EQ(seam.Lines, std::vector<std::wstring>{L"now"});
}

TEST_F(ConsoleTest, FailedWriteRaisesInOutError)
{
    TProcessSeamRecorder seam(Cmd, {});
    seam.FailWrites = true;
    EXPECT_THROW(sysconsole::QuickOutput(L"x"), Cl::SysUtils::EInOutError);
}

// Recorders nest: each puts back the table it found when its scope ends, so they have to end in
// reverse order of their creation.
TEST(ProcessSeam, ScopeRestoresThePreviousTable)
{
    {
        TProcessSeamRecorder outer(L"outer.exe", {L"-a"});
        {
            TProcessSeamRecorder inner(L"inner.exe", {L"-b", L"-c"});
            EXPECT_EQ(sysconsole::GetParentProcessName(), L"inner.exe");
            EXPECT_EQ(ParamCount(), 2);
        }
        EXPECT_EQ(sysconsole::GetParentProcessName(), L"outer.exe");
        EXPECT_EQ(GetAllParameters(), L"-a");
        // Under a recorder EndProcess throws instead of ending the process, which would take the
        // test run with it.
        EXPECT_THROW(EndProcess(7), TProcessEnded);
    }
    // Back to the real table.
    const std::wstring path = ProcessSeam().ExecutablePath();
    // "test_tarn.exe" has 13 characters. The check keeps the subtraction below from wrapping round
    // on a shorter path.
    ASSERT_GT(path.size(), 13u);
    EXPECT_EQ(_wcsicmp(path.substr(path.size() - 13).c_str(), L"test_tarn.exe"), 0) << Utf8FromWide(path);
}

TEST(ConsoleOutput, WritesLinesToARedirectedStandardOutput)
{
    HANDLE read = nullptr, write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, write);
    const bool first = WriteConsoleLine(L"(!) Uninstall type: silent");
    const bool second = WriteConsoleLine(L"");
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    // With the last write handle closed, the read below returns even if nothing was written;
    // otherwise it would wait for ever.
    CloseHandle(write);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    char buffer[128] = {};
    DWORD got = 0;
    ReadFile(read, buffer, sizeof(buffer) - 1, &got, nullptr);
    CloseHandle(read);
    // Each call adds CR LF, the empty one too: 26 characters, then two line ends, 30 bytes in all.
    EXPECT_EQ(std::string(buffer, got), "(!) Uninstall type: silent\r\n\r\n");
}

TEST(ConsoleOutput, AWriteThatCannotBeDoneReportsFailure)
{
    HANDLE read = nullptr, write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    CloseHandle(read); // nobody reads: the write breaks the pipe
    const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, write);
    const bool written = WriteConsoleLine(L"lost");
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    CloseHandle(write);
    EXPECT_FALSE(written);
}
