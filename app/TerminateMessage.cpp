// The message of a program ended by std::terminate, as the standard library's own handler writes
// it, but with the exception's type named as the compiler encodes it. The library's handler spells
// the type out through its name demangler, which alone is about 45 KB of the executable; this
// definition stands in for the library's, so the demangler is not linked at all.
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler()
{
    static bool terminating = false;
    if (terminating) {
        std::fputs("terminate called recursively\n", stderr);
        std::abort();
    }
    terminating = true;
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", type->name());
        try {
            throw;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "  what():  %s\n", error.what());
        } catch (...) {
        }
    } else {
        std::fputs("terminate called without an active exception\n", stderr);
    }
    std::abort();
}

} // namespace __gnu_cxx
