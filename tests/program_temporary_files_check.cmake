# json_check and format_check when their temporary files fail. Each run gets
# a private mount namespace with a small tmpfs over /tmp, where tmpfile()
# creates its files: full (every write fails), read-only (no file can be
# made) and 8 KiB (only the larger documents fail). A document whose file
# failed must never count as passed, and standard error must say why. Where
# mounting is not permitted the test reports itself skipped.
# Needs FORMAT_CHECK, JSON_CHECK, LIBRARY_DIR (where qen is), SOURCE_DIR and WORK_DIR.
execute_process(COMMAND unshare -m sh -c "mount -t tmpfs -o size=4k tmpfs /tmp"
                RESULT_VARIABLE probe OUTPUT_QUIET ERROR_QUIET)
if(NOT probe EQUAL 0)
  message("SKIPPED: no private mount namespace for a tmpfs over /tmp (needs root or CAP_SYS_ADMIN)")
  return()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${SOURCE_DIR}/data/json.def.txt ${SOURCE_DIR}/data/qenfmt.def.txt DESTINATION ${WORK_DIR})

function(fail text)
  message(SEND_ERROR "${text}")
endfunction()

# Runs the program with /tmp prepared by `setup` (shell commands); sets
# status, printed and complaint in the caller.
# The program is named by its path from the working folder: the clone may
# itself lie under /tmp, which the tmpfs hides, while the working folder the
# shell already stands in stays reachable. For the same reason a shared qen
# is found through a library path relative to the working folder.
function(run_with_tmp setup program)
  file(RELATIVE_PATH program_from_work ${WORK_DIR} ${program})
  file(RELATIVE_PATH library_from_work ${WORK_DIR} ${LIBRARY_DIR})
  execute_process(COMMAND unshare -m sh -c "mount -t tmpfs -o ${setup} && LD_LIBRARY_PATH=\"$1\" exec \"$0\""
                          ${program_from_work} ${library_from_work}
                  WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE complaint)
  if(NOT status EQUAL 0)
    fail("${program} with /tmp as '${setup}': status ${status}, said '${complaint}'")
  endif()
  set(printed "${printed}" PARENT_SCOPE)
  set(complaint "${complaint}" PARENT_SCOPE)
endfunction()

set(full "size=64k tmpfs /tmp && { cat /dev/zero >/tmp/fill 2>/dev/null; true; }")
set(read_only "ro tmpfs /tmp")
set(small "size=8k tmpfs /tmp")

# Every line of json_check's complaint must be `message` about some document,
# and every document named must be NG on standard output, with the summary
# counting exactly the OK lines.
function(check_json_run expected_message)
  # Square brackets would keep CMake's lists from splitting.
  string(REPLACE "[" "<" printed "${printed}")
  string(REPLACE "]" ">" printed "${printed}")
  string(REGEX MATCHALL "> OK\n" ok_lines "${printed}")
  list(LENGTH ok_lines ok_count)
  if(NOT printed MATCHES "\n *([0-9]+)/ 256 passed\\.\n$" OR NOT CMAKE_MATCH_1 EQUAL ok_count)
    fail("json_check: the summary does not count the ${ok_count} OK lines")
  endif()
  string(REGEX REPLACE "json_check: document [0-9]+: ${expected_message}\n" "" rest "${complaint}")
  if(NOT rest STREQUAL "")
    fail("json_check: unexpected complaint '${rest}'")
  endif()
  string(REGEX MATCHALL "document [0-9]+" named "${complaint}")
  list(LENGTH named failed_count)
  math(EXPR total "${ok_count} + ${failed_count}")
  if(NOT total EQUAL 256)
    fail("json_check: ${ok_count} passed and ${failed_count} failed with a complaint, not 256 in all")
  endif()
  foreach(document IN LISTS named)
    string(REGEX REPLACE "document " "" number "${document}")
    string(LENGTH "${number}" digits)
    math(EXPR pad "4 - ${digits}")
    string(REPEAT " " ${pad} spaces)
    if(NOT printed MATCHES "<${spaces}${number}/ 256> NG\n")
      fail("json_check: document ${number} failed on its temporary file but is not NG")
    endif()
  endforeach()
  set(ok_count ${ok_count} PARENT_SCOPE)
endfunction()

run_with_tmp("${full}" ${JSON_CHECK})
check_json_run("cannot write its temporary file: No space left on device")
if(NOT ok_count EQUAL 0)
  fail("json_check with a full /tmp passed ${ok_count} documents")
endif()

run_with_tmp("${read_only}" ${JSON_CHECK})
check_json_run("cannot create a temporary file: Read-only file system")
if(NOT ok_count EQUAL 0)
  fail("json_check with a read-only /tmp passed ${ok_count} documents")
endif()

run_with_tmp("${small}" ${JSON_CHECK})
check_json_run("cannot write its temporary file: No space left on device")
if(ok_count EQUAL 0 OR ok_count EQUAL 256)
  fail("json_check with 8 KiB of /tmp passed ${ok_count} documents: the case tests nothing")
endif()

# format_check prints everything as usual, then why it could not compare.
file(READ ${SOURCE_DIR}/tests/golden/format_check_shipped/stdout shipped)
string(REGEX REPLACE "OK\n$" "" prints "${shipped}")
function(check_format_run setup last_line complaint_line)
  run_with_tmp("${setup}" ${FORMAT_CHECK})
  if(NOT printed STREQUAL "${prints}${last_line}\n")
    fail("format_check with /tmp as '${setup}' does not end with '${last_line}' after the usual prints")
  endif()
  if(NOT complaint STREQUAL "format_check: ${complaint_line}\nformat_check: ${complaint_line}\n")
    fail("format_check with /tmp as '${setup}' said '${complaint}'")
  endif()
endfunction()

check_format_run("${full}" "temporary file could not be written: the tree prints cannot be compared"
                 "write error on a temporary file: No space left on device")
check_format_run("${read_only}" "temporary file could not be created: the tree prints cannot be compared"
                 "cannot create a temporary file: Read-only file system")
