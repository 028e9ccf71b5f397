# Read after project() in the Windows build (cmake/mingw-w64.cmake names
# it): a library is found as its static archive, never as a DLL's import
# library (libz.dll.a beside libz.a), so that parvex.exe imports only
# Windows' own DLLs. lzma.h declares its routines as a DLL's unless
# LZMA_API_STATIC is defined; bzlib.h includes windows.h, whose min and max
# macros NOMINMAX keeps out.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ZLIB_USE_STATIC_LIBS ON)
add_compile_definitions(LZMA_API_STATIC NOMINMAX)
# Without the libraries .ci/mingw-libs builds, the build stops here, saying
# how to make them (the compiler checks' projects read this file too).
if(PROJECT_NAME STREQUAL "parvex"
    AND NOT (DEFINED PARVEX_COMPRESSED AND NOT PARVEX_COMPRESSED)
    AND NOT EXISTS ${PARVEX_MINGW_LIBS}/lib/libzstd.a)
  message(FATAL_ERROR "The Windows build links libzstd, libbz2 and liblzma built for MinGW, "
    "and ${PARVEX_MINGW_LIBS} has none: make them with `.ci/mingw-libs BUILD` for the build "
    "tree BUILD, or name their prefix with -DPARVEX_MINGW_LIBS=, or configure with "
    "-DPARVEX_COMPRESSED=OFF.")
endif()
