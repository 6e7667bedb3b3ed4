# Run by cpack on the Debian package it has made, before it copies it out and sums it:
# gives each member of the package's ar archive (debian-binary, control.tar.gz,
# data.tar.gz) mode 0644. cpack copies each member's mode from the file it wrote, which
# the builder's umask decides.
find_program(faro_dd dd REQUIRED)
set(mode_file "${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode")
# The mode field of an ar member's header: eight characters, octal, padded with spaces.
file(WRITE "${mode_file}" "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "[.]deb$")
    continue()
  endif()
  file(SIZE "${package}" size)
  # After the eight-byte magic, each member is a 60-byte header (name 16, time 12, owner
  # 6, group 6, mode 8, size 10, end 2) and its data, padded to an even length. Nothing is
  # written unless the layout is the one expected: the magic, and in each header an octal
  # mode, a decimal size and the end marker.
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} does not start as an ar archive: not changed")
  endif()
  set(header 8)
  while(header LESS size)
    math(EXPR mode_at "${header} + 40")
    math(EXPR size_at "${header} + 48")
    math(EXPR end_at "${header} + 58")
    file(READ "${package}" member_mode OFFSET ${mode_at} LIMIT 8)
    file(READ "${package}" member_size OFFSET ${size_at} LIMIT 10)
    file(READ "${package}" header_end OFFSET ${end_at} LIMIT 2)
    if(NOT member_mode MATCHES "^[0-7]+ *$" OR NOT member_size MATCHES "^[0-9]+ *$" OR
       NOT header_end STREQUAL "`\n")
      message(FATAL_ERROR "${package}: no ar member header at byte ${header}: not changed")
    endif()
    execute_process(COMMAND ${faro_dd} of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
      INPUT_FILE "${mode_file}" COMMAND_ERROR_IS_FATAL ANY)
    string(STRIP "${member_size}" member_size)
    math(EXPR header "${header} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
file(REMOVE "${mode_file}")
