# Cross-compiles for 64-bit Windows with clang and lld against the same runtime as
# mingw-w64-x86_64.cmake: the mingw-w64 headers and import libraries, and the libstdc++, libgcc and
# winpthread of the POSIX-threads MinGW GCC, all linked statically. A second compiler rejects and
# warns about other things than GCC does (tools/test-clang.sh builds and tests with it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)

# clang 14 does not recognise Debian's GCC folder (its version is "12-posix") and would search the
# host's /usr/include: the sysroot is the mingw-w64 tree, and the C++ library is named by hand.
file(GLOB MINGW_GCC_FOLDERS LIST_DIRECTORIES true /usr/lib/gcc/${TOOLCHAIN_PREFIX}/*-posix)
list(SORT MINGW_GCC_FOLDERS COMPARE NATURAL)
list(POP_BACK MINGW_GCC_FOLDERS MINGW_GCC_FOLDER)
if(NOT MINGW_GCC_FOLDER)
  message(FATAL_ERROR "No POSIX-threads MinGW GCC in /usr/lib/gcc/${TOOLCHAIN_PREFIX} (tools/setup-deps.sh installs it)")
endif()
set(MINGW_SYSROOT /usr/${TOOLCHAIN_PREFIX})
set(MINGW_LIBSTDCXX ${MINGW_GCC_FOLDER}/include/c++)
# MinGW GCC built libstdc++ with emulated thread-local storage (std::call_once's callable is an
# __emutls_v variable there); clang must reach such variables the same way.
set(CMAKE_C_FLAGS_INIT "--sysroot=${MINGW_SYSROOT} -femulated-tls")
set(CMAKE_CXX_FLAGS_INIT
    "--sysroot=${MINGW_SYSROOT} -femulated-tls -isystem ${MINGW_LIBSTDCXX} -isystem ${MINGW_LIBSTDCXX}/${TOOLCHAIN_PREFIX} -isystem ${MINGW_LIBSTDCXX}/backward")
# The POSIX-threads libstdc++ needs winpthread, which GCC's driver adds and clang's does not; lld
# resolves archives in any order, so the library may stand before the objects.
# The delay-load libraries (cmake/DelayLoad.cmake) keep their import address table in .idata, which
# the delay-load helper writes on a function's first call: GNU ld keeps .idata writable, lld would
# merge it into the read-only .rdata (and warns that this rule replaces its own).
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -L${MINGW_GCC_FOLDER} -lwinpthread -Wl,-Xlink=-merge:.idata=.data")
endforeach()

set(CMAKE_FIND_ROOT_PATH ${MINGW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test executables run through Wine; see tools/wine-run.sh.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
