# Removes the counts that earlier runs of the coverage build left in the folder FOLDER, so
# that the report that follows counts this run alone: cmake -DFOLDER=... -P this file.
# Symbolic links are not followed: Wine's prefix links to the whole file system.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE counts "${FOLDER}/*.gcda")
if(counts)
  file(REMOVE ${counts})
endif()
