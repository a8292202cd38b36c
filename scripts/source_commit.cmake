# The commit the program is built from, for --version.
#   cmake -DSOURCE_DIR=DIR -DOUTPUT=FILE -P source_commit.cmake
#     writes FILE, a header defining ZOLTRAX_SOURCE_COMMIT, and touches it
#     only when the commit changes;
#   cmake -DSOURCE_DIR=DIR -DEXPORT_TO=COPY -P source_commit.cmake
#     writes the commit into COPY, a copy of the source tree made outside git
#     (a package's source), where the header's build finds it.
# In a git checkout the commit is HEAD's hash, with "-modified" when tracked
# files differ from it; in an exported copy the hash written into it;
# otherwise "unknown".
cmake_minimum_required(VERSION 3.25)
set(exported_commit source_commit.txt)

set(commit unknown)
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --show-toplevel HEAD
    OUTPUT_VARIABLE git_answer ERROR_QUIET RESULT_VARIABLE git_failed OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(GIT_FOUND AND NOT git_failed)
  string(REPLACE "\n" ";" git_answer "${git_answer}")
  list(GET git_answer 0 top)
  list(GET git_answer 1 head)
endif()
file(REAL_PATH ${SOURCE_DIR} source_dir)
if(DEFINED top AND top STREQUAL source_dir)
  set(commit ${head})
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
    OUTPUT_VARIABLE changes ERROR_QUIET)
  if(changes)
    string(APPEND commit -modified)
  endif()
elseif(EXISTS ${SOURCE_DIR}/${exported_commit})
  file(STRINGS ${SOURCE_DIR}/${exported_commit} commit LIMIT_COUNT 1)
endif()

if(DEFINED EXPORT_TO)
  file(WRITE ${EXPORT_TO}/${exported_commit} "${commit}\n")
else()
  file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "#pragma once\n#define ZOLTRAX_SOURCE_COMMIT \"@commit@\"\n" @ONLY)
endif()
