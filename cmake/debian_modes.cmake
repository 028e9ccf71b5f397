# Run by cpack once it has made the Debian package: cpack gives the three
# members of the package's outer archive (debian-binary, control.tar.gz,
# data.tar.gz) the modes the builder's umask gave the files it made them
# from. Each member's mode becomes 0644, so that the package's bytes are the
# same whatever the umask. The outer archive is an ar archive: after its
# 8-byte signature each member has a header of 60 characters (the mode, in
# octal, at 40, 8 wide; the size, in decimal, at 48, 10 wide), then its
# bytes, padded to an even number.
find_program(dd dd REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" end)
  file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/member-mode" "100644  ")
  set(at 8)
  while(at LESS end)
    file(READ "${package}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no member header at byte ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND "${dd}" "if=${CPACK_TEMPORARY_DIRECTORY}/member-mode" "of=${package}"
      bs=1 seek=${mode_at} conv=notrunc status=none COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR at "${at} + 60 + ${size} + ${size} % 2")
  endwhile()
  file(REMOVE "${CPACK_TEMPORARY_DIRECTORY}/member-mode")
endforeach()
