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

} // namespace

int main(int argc, char** argv)
{
    // A failing test must never wait on a system error dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(EndOnUnhandledFault);
    // Workers hand calls to the thread that runs the tests.
    Cl::Threads::InitializeMainThread();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
