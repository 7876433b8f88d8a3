# Runs one golden case of mxb-batch and compares what it wrote, byte for byte, with
# what the case expects. Called by ctest as
#   cmake -DBATCH=<mxb-batch> -DCASE=<case folder> -DWORK=<scratch folder> -P RunCase.cmake
#
# A case folder holds `command` (the arguments, one to a line), its input files,
# `stdin` when the run reads standard input, and what the run must give:
# `expected.out`, `expected.err` and `expected.status`, and under `expected/` every
# file the run writes (named by the command). With MATRIVO_REGENERATE=1 in the
# environment the case's expected files are written anew from this run instead
# (./scripts/regenerate-golden does that for every golden test).
cmake_minimum_required(VERSION 3.24)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(GLOB inputs LIST_DIRECTORIES true "${CASE}/*")
foreach(input ${inputs})
  get_filename_component(name "${input}" NAME)
  if(NOT name MATCHES "^(expected.*|command|stdin)$")
    file(COPY "${input}" DESTINATION "${WORK}")
  endif()
endforeach()

file(STRINGS "${CASE}/command" args)
set(stdin_option)
if(EXISTS "${CASE}/stdin")
  set(stdin_option INPUT_FILE "${CASE}/stdin")
endif()
execute_process(COMMAND "${BATCH}" ${args}
                WORKING_DIRECTORY "${WORK}"
                ${stdin_option}
                OUTPUT_FILE "${WORK}/.out"
                ERROR_FILE "${WORK}/.err"
                RESULT_VARIABLE status)
file(WRITE "${WORK}/.status" "${status}\n")

# The files the run wrote that the case names under expected/ (or, when
# regenerating, every file that was not an input).
set(produced)
if(DEFINED ENV{MATRIVO_REGENERATE} AND "$ENV{MATRIVO_REGENERATE}" STREQUAL "1")
  file(GLOB written RELATIVE "${WORK}" "${WORK}/*")
  foreach(name ${written})
    if(NOT name MATCHES "^\\." AND NOT EXISTS "${CASE}/${name}")
      list(APPEND produced "${name}")
    endif()
  endforeach()
  file(REMOVE_RECURSE "${CASE}/expected")
  foreach(name ${produced})
    file(COPY "${WORK}/${name}" DESTINATION "${CASE}/expected")
  endforeach()
  foreach(part out err status)
    file(COPY_FILE "${WORK}/.${part}" "${CASE}/expected.${part}")
  endforeach()
  message(STATUS "regenerated ${CASE}")
  return()
endif()

set(failures)
foreach(part out err status)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/.${part}" "${CASE}/expected.${part}"
                  RESULT_VARIABLE differs)
  if(differs)
    file(READ "${WORK}/.${part}" got)
    list(APPEND failures "standard ${part} differs; it was:\n${got}")
  endif()
endforeach()
file(GLOB_RECURSE expected_files RELATIVE "${CASE}/expected" "${CASE}/expected/*")
foreach(name ${expected_files})
  if(NOT EXISTS "${WORK}/${name}")
    list(APPEND failures "the run wrote no ${name}")
  else()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/${name}" "${CASE}/expected/${name}"
                    RESULT_VARIABLE differs)
    if(differs)
      list(APPEND failures "${name} differs from the expected file")
    endif()
  endif()
endforeach()
if(failures)
  string(JOIN "\n" text ${failures})
  message(FATAL_ERROR "${CASE}:\n${text}")
endif()
