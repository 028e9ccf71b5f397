# Cross-builds parvex.exe for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix); the programs it builds run here through wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# The compression libraries that .ci/mingw-libs builds, in the prefix
# PARVEX_MINGW_LIBS (by default mingw-libs/prefix in the build tree), are
# found by the same calls as in the native build, beside MinGW's own zlib.
# The try_compile projects read this file again; the environment tells them.
if(NOT PARVEX_MINGW_LIBS)
  if(DEFINED ENV{PARVEX_MINGW_LIBS})
    set(PARVEX_MINGW_LIBS $ENV{PARVEX_MINGW_LIBS})
  else()
    set(PARVEX_MINGW_LIBS ${CMAKE_BINARY_DIR}/mingw-libs/prefix)
  endif()
endif()
set(ENV{PARVEX_MINGW_LIBS} ${PARVEX_MINGW_LIBS})
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${PARVEX_MINGW_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Read after project(): static libraries only, and the prefix checked (see the file).
set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-static.cmake)
# Test discovery and ctest start the .exe files through wine, by a script
# that starts one again only when wine failed to start it (see wine-run).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
