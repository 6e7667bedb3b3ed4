# The time that goes into the executable and the packages, so that the same commit builds
# to the same bytes whoever builds it, wherever and whenever: SOURCE_DATE_EPOCH when the
# environment sets it, else the last commit's time in a git checkout, else the date of the
# changelog's newest entry. Sets FARO_SOURCE_DATE_EPOCH, in seconds since 1970.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(FARO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      OUTPUT_VARIABLE FARO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE git_status ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel --absolute-git-dir
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      OUTPUT_VARIABLE git_paths OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE "\n" ";" git_paths "${git_paths};;")
    list(GET git_paths 0 git_top)
    list(GET git_paths 1 git_dir)
    file(REAL_PATH "${CMAKE_CURRENT_SOURCE_DIR}" source_dir)
    # Only faro's own checkout counts, not a repository that holds an unpacked copy of it.
    if(NOT git_top STREQUAL source_dir)
      set(git_status 1)
    elseif(EXISTS "${git_dir}/logs/HEAD")
      # A new commit or checkout appends to this log: configure again to take its time.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
    endif()
    if(NOT git_status EQUAL 0)
      set(FARO_SOURCE_DATE_EPOCH "")
    endif()
  endif()
  if(NOT FARO_SOURCE_DATE_EPOCH)
    # The changelog's trailer line holds the date in RFC 2822 form, which date(1) reads.
    file(STRINGS doc/changelog trailer REGEX "^ -- .*  ")
    list(GET trailer 0 trailer)
    string(REGEX REPLACE "^.*>  " "" changelog_date "${trailer}")
    execute_process(COMMAND date -u -d "${changelog_date}" +%s
      OUTPUT_VARIABLE FARO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endif()
if(NOT FARO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no source date: SOURCE_DATE_EPOCH is '${FARO_SOURCE_DATE_EPOCH}'")
endif()
