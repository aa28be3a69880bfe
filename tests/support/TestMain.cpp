// The entry of every test executable. Areas add their own set-up as GoogleTest environments.
#include "Cl.Threads.h"

#include <gtest/gtest.h>

#include <windows.h>

int main(int argc, char** argv)
{
    // A failing test must never wait on a system error dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // Workers hand calls to the thread that runs the tests.
    Cl::Threads::InitializeMainThread();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
