# Read after project() in the Windows build (cmake/mingw-w64.cmake names
# it): a library is found as its static archive, never as a DLL's import
# library (libz.dll.a beside libz.a), so that parvex.exe imports only
# Windows' own DLLs. lzma.h declares its routines as a DLL's unless
# LZMA_API_STATIC is defined; bzlib.h includes windows.h, whose min and max
# macros NOMINMAX keeps out.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ZLIB_USE_STATIC_LIBS ON)
add_compile_definitions(LZMA_API_STATIC NOMINMAX)
