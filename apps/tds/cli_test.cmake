# End-to-end checks of the tds command line, run by CTest as
#   cmake -DTDS=<tds executable> -DCASE=<init|demo|errors> -DWORK=<folder> -P cli_test.cmake
# WORK is emptied first; each case works only inside it.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# run(<expected exit code> <arguments...>): runs tds, leaves its output in OUT and ERR.
function(run expected)
  execute_process(COMMAND "${TDS}" ${ARGN} WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "${expected}")
    message(FATAL_ERROR "tds ${ARGN}: exit ${rc}, expected ${expected}\n${out}\n${err}")
  endif()
  set(OUT "${out}" PARENT_SCOPE)
  set(ERR "${err}" PARENT_SCOPE)
endfunction()

function(expect_in text what)
  string(FIND "${text}" "${what}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected '${what}' in:\n${text}")
  endif()
endfunction()

function(expect_file path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "expected the file ${path}")
  endif()
endfunction()

if(CASE STREQUAL "init")
  run(0 init "${WORK}/a/b")
  foreach(f company.db tds20162017.db temp.db Qelvarpayvalues.ini)
    expect_file("${WORK}/a/b/${f}")
  endforeach()
  file(SHA256 "${WORK}/a/b/company.db" before)
  # A second init must not touch the databases.
  run(1 init "${WORK}/a/b")
  expect_in("${ERR}" "already holds databases")
  file(SHA256 "${WORK}/a/b/company.db" after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "a refused init changed company.db")
  endif()
  # Another year; a settings file already there is kept.
  file(WRITE "${WORK}/c/Qelvarpayvalues.ini" "TDSMARCHTOFEB=YES\n")
  run(0 init "${WORK}/c" --year 20172018)
  expect_file("${WORK}/c/tds20172018.db")
  file(READ "${WORK}/c/Qelvarpayvalues.ini" kept)
  expect_in("${kept}" "TDSMARCHTOFEB=YES")

elseif(CASE STREQUAL "demo")
  run(0 demo "${WORK}/d")
  foreach(what "Demo Engineering Works Pvt Ltd" "01/Apr/2015 to 31/Mar/2016"
               "01/Apr/2016 to 31/Mar/2017" "dempj1003c" "Dec 2015" "T2-1-1" "-> T30")
    expect_in("${OUT}" "${what}")
  endforeach()
  # Again on its own folder: it replaces what it made.
  run(0 demo "${WORK}/d")
  # No settings file may appear two folders above the demo folder.
  get_filename_component(above "${WORK}" DIRECTORY)
  if(EXISTS "${above}/Qelvarpayvalues.ini")
    message(FATAL_ERROR "the demo wrote ${above}/Qelvarpayvalues.ini")
  endif()
  # A folder of someone else's files is refused and left as it was.
  file(WRITE "${WORK}/other/payroll.txt" "keep me")
  run(1 demo "${WORK}/other")
  expect_file("${WORK}/other/payroll.txt")
  if(EXISTS "${WORK}/other/company.db")
    message(FATAL_ERROR "the demo wrote into a folder that was not its own")
  endif()
  # The default folder is demo-data under the current folder.
  run(0 demo)
  expect_file("${WORK}/demo-data/temp.db")

elseif(CASE STREQUAL "errors")
  run(2 no-such-command)
  expect_in("${ERR}" "unknown command")
  run(2 init "${WORK}/y" --year 2016)
  expect_in("${ERR}" "not an assessment year")
  run(2 init "${WORK}/y" --year 20162018)
  run(2 init)
  run(2 demo one two)
  file(WRITE "${WORK}/plain-file" "")
  run(1 init "${WORK}/plain-file/sub")
  expect_in("${ERR}" "cannot create the folder")
  run(1 demo "${WORK}/plain-file/sub")
  run(0 --help)
  expect_in("${OUT}" "init <folder>")
else()
  message(FATAL_ERROR "unknown CASE ${CASE}")
endif()
