# Removes the counts that earlier runs of the coverage build left in the folder FOLDER, so
# that the report that follows counts this run alone: cmake -DFOLDER=... -P this file.
file(GLOB_RECURSE counts "${FOLDER}/*.gcda")
if(counts)
  file(REMOVE ${counts})
endif()
