// The entry of every test executable. Areas add their own set-up as GoogleTest environments.
#include "Cl.Threads.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

namespace {

// A fault nothing handles (a trap of the undefined-behaviour checks, an access violation, in any
// thread) ends the process with the fault's code. GoogleTest catches no such fault with this
// compiler, and Wine would start its debugger, which ends the process with exit code 0.
LONG WINAPI EndOnUnhandledFault(EXCEPTION_POINTERS* Fault)
{
    const EXCEPTION_RECORD& record = *Fault->ExceptionRecord;
    std::fprintf(stderr, "unhandled exception 0x%08lX at %p: the test process ends\n",
                 static_cast<unsigned long>(record.ExceptionCode), record.ExceptionAddress);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), record.ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Wine makes an ordinary prefix wherever none is, with drive Z: onto the machine's root folder and
// the profile's folders linked into the user's home: a faulty test that deletes a folder could
// reach the machine's files through them. tools/wine-prefix.sh seals the build tree's prefix
// (no Z:); tools/wine-run.sh refuses any other, and a test program started by hand in one runs no
// test either. On Windows itself the tests run as they are.
bool RunsInUnsealedWinePrefix()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool underWine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    return underWine && GetDriveTypeW(L"Z:\\") != DRIVE_NO_ROOT_DIR;
}

} // namespace

int main(int argc, char** argv)
{
    // A failing test must never wait on a system error dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(EndOnUnhandledFault);
    if (RunsInUnsealedWinePrefix()) {
        std::fprintf(stderr, "This Wine prefix has drive Z: onto the machine's files, so no test runs in it. Run the "
                             "tests with bash tools/test.sh [ctest arguments], which makes the build tree's sealed "
                             "prefix, or one program with bash tools/wine-session.sh tools/wine-run.sh "
                             "<program.exe>.\n");
        return 2;
    }
    // Workers hand calls to the thread that runs the tests.
    Cl::Threads::InitializeMainThread();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
