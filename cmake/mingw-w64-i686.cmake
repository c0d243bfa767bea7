# CMake toolchain file: 32-bit Windows (i686) with Debian's MinGW-w64, POSIX thread model
# (g++-mingw-w64-i686-posix: std::thread, std::mutex and friends work), C++20.
#
# Everything links statically: the C and C++ runtimes and winpthread go into the .exe,
# so that nothing lies beside it but the DLLs Windows itself brings.
#
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-i686.cmake \
#         -DZELVANTO_WINDOWS_DEPS="<prefix>;<prefix>..."
#
# ZELVANTO_WINDOWS_DEPS lists the install prefixes of the cross-built dependencies
# (scripts/windows/build-deps makes them). Libraries, headers, CMake packages and
# pkg-config files are looked up there and in the MinGW-w64 runtime, never on the build
# machine; programs (tools that run during the build) only on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(ZELVANTO_MINGW_TRIPLET i686-w64-mingw32)

# The -posix variants of the compilers; the plain names are alternatives that may point
# at the win32 thread model.
set(CMAKE_C_COMPILER ${ZELVANTO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELVANTO_MINGW_TRIPLET}-g++-posix)
# With the -posix suffix CMake cannot derive the binutils' names from the compiler's.
find_program(CMAKE_AR ${ZELVANTO_MINGW_TRIPLET}-ar REQUIRED)
find_program(CMAKE_RANLIB ${ZELVANTO_MINGW_TRIPLET}-ranlib REQUIRED)
find_program(CMAKE_RC_COMPILER ${ZELVANTO_MINGW_TRIPLET}-windres REQUIRED)
find_program(CMAKE_OBJDUMP ${ZELVANTO_MINGW_TRIPLET}-objdump REQUIRED)
find_program(CMAKE_STRIP ${ZELVANTO_MINGW_TRIPLET}-strip REQUIRED)

# C++20 at least, whatever a project asks for less.
set(CMAKE_CXX_STANDARD 20 CACHE STRING "C++ standard")
set(CMAKE_CXX_STANDARD_REQUIRED ON)

# Static runtimes and static libraries only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(BUILD_SHARED_LIBS OFF CACHE BOOL "Static libraries only")

# Where to look: the MinGW-w64 runtime and the cross-built dependencies.
set(CMAKE_FIND_ROOT_PATH /usr/${ZELVANTO_MINGW_TRIPLET} ${ZELVANTO_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# try_compile projects see the same dependency list.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELVANTO_WINDOWS_DEPS)

# pkg-config (minizip, libsodium) reads only the dependencies' .pc files.
set(zel_pc_dirs "")
foreach(zel_prefix IN LISTS ZELVANTO_WINDOWS_DEPS)
    list(APPEND zel_pc_dirs ${zel_prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" zel_pc_dirs "${zel_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${zel_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
unset(zel_pc_dirs)
