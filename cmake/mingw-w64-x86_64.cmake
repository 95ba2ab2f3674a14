# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread model, which
# std::thread and std::mutex need). BRONTAL_WINDOWS_DEPS names the folder that
# tools/build-windows-deps.sh filled with the static codecs and FFTW.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

if(BRONTAL_WINDOWS_DEPS)
    set(ENV{BRONTAL_WINDOWS_DEPS} "${BRONTAL_WINDOWS_DEPS}")
else()
    set(BRONTAL_WINDOWS_DEPS "$ENV{BRONTAL_WINDOWS_DEPS}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRONTAL_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${BRONTAL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# JUCE's CMake package and its juceaide are the build machine's own (Debian's juce-modules-source).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "Debian's JUCE CMake package")

# pkg-config sees only the Windows libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${BRONTAL_WINDOWS_DEPS}/lib/pkgconfig:/usr/${triple}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Everything linked statically: the programs import only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Build-time helpers that run a Windows program (JUCE's LV2 manifest helper) go through Wine.
find_program(BRONTAL_WINE wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(BRONTAL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${BRONTAL_WINE})
endif()
