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
  # Read as hex: read as text, CMake 3.25 gives a field one byte more than its LIMIT.
  file(READ "${package}" magic LIMIT 8 HEX)
  if(NOT magic STREQUAL "213c617263683e0a")
    message(FATAL_ERROR "${package} does not start as an ar archive: not changed")
  endif()
  set(header 8)
  while(header LESS size)
    math(EXPR mode_at "${header} + 40")
    math(EXPR size_at "${header} + 48")
    math(EXPR end_at "${header} + 58")
    file(READ "${package}" member_mode OFFSET ${mode_at} LIMIT 8 HEX)
    file(READ "${package}" size_field OFFSET ${size_at} LIMIT 10 HEX)
    file(READ "${package}" header_end OFFSET ${end_at} LIMIT 2 HEX)
    # Octal digits, then spaces; decimal digits, then spaces; a backquote and a line feed.
    if(NOT member_mode MATCHES "^(3[0-7])+(20)*$" OR NOT size_field MATCHES "^(3[0-9])+(20)*$"
       OR NOT header_end STREQUAL "600a")
      message(FATAL_ERROR "${package}: no ar member header at byte ${header}: not changed")
    endif()
    execute_process(COMMAND ${faro_dd} of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
      INPUT_FILE "${mode_file}" COMMAND_ERROR_IS_FATAL ANY)
    # The size's digits, up to its first space: each digit's byte is 3N, so the first 20
    # in the hex is a space's.
    string(FIND "${size_field}" "20" spaces)
    string(SUBSTRING "${size_field}" 0 ${spaces} member_size)
    string(REGEX REPLACE "3([0-9])" "\\1" member_size "${member_size}")
    math(EXPR header "${header} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
file(REMOVE "${mode_file}")
