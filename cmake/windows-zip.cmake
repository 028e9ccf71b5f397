# Read by cpack for each package it makes: the ZIP of a Windows build holds
# the files of the component windows_zip only, at the top of the archive (an
# unpacking tool puts them in a folder of the archive's name), each dated
# by the commit (cpack_project.cmake) in UTC: a zip keeps the local time, which
# would follow the builder's time zone.
if(CPACK_GENERATOR STREQUAL "ZIP")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 parvex_build_tree)
  include(${parvex_build_tree}/cpack_project.cmake)
  set(ENV{TZ} UTC0)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${parvex_build_tree};parvex;windows_zip;/")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")  # not the Debian package's /usr
endif()
