# The programs on outputs that cannot be written and inputs that cannot be
# read. Standard output on a full device (/dev/full) or on a pipe nobody reads
# must end the program with a non-zero status and exactly one line on standard
# error; a grammar or target that cannot be read is named on standard error
# while standard output and the status stay what they always were.
# Needs PRINT_QEN, FORMAT_CHECK, JSON_CHECK, JSON_SAMPLE (the programs),
# PIPE_RUNNER (closed_pipe_runner), SOURCE_DIR (the project) and WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/with_data ${WORK_DIR}/empty)
file(COPY ${SOURCE_DIR}/data/json.def.txt ${SOURCE_DIR}/data/qenfmt.def.txt DESTINATION ${WORK_DIR}/with_data)
set(grammar ${SOURCE_DIR}/examples/arithmetic/grammar.def.txt)
set(target ${SOURCE_DIR}/examples/arithmetic/input.txt)

function(fail text)
  message(SEND_ERROR "${text}")
endfunction()

# Runs a command in the folder; sets status, printed and complaint.
macro(run folder)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}/${folder}
                  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE complaint)
endmacro()

# The program writes to standard output on a full device, then on a closed
# pipe; `name` is what it calls itself. The usage text of print_qen is short
# enough to reach the device only at the final flush, while json_check fails
# while it runs: both paths must be seen.
function(expect_write_error name folder)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}/${folder}
                  RESULT_VARIABLE status OUTPUT_FILE /dev/full ERROR_VARIABLE complaint)
  set(expected "${name}: write error on standard output: No space left on device\n")
  if(status EQUAL 0 OR NOT complaint STREQUAL expected)
    fail("${ARGN} >/dev/full: status ${status}, said '${complaint}'")
  endif()
  run(${folder} ${PIPE_RUNNER} ${ARGN})
  set(expected "${name}: write error on standard output: Broken pipe\n")
  if(status EQUAL 0 OR NOT complaint STREQUAL expected)
    fail("${ARGN} on a closed pipe: status ${status}, said '${complaint}'")
  endif()
endfunction()

expect_write_error(print_qen with_data ${PRINT_QEN})
expect_write_error(print_qen with_data ${PRINT_QEN} ${grammar} ${target})
expect_write_error(format_check with_data ${FORMAT_CHECK})
expect_write_error(json_check with_data ${JSON_CHECK})

# Started with standard output closed, a program fails like one whose output
# cannot be written, and writes nothing into the files it opens itself
# (format_check's first temporary file would take the number of standard
# output and, with it, the output).
function(expect_closed_output name)
  run(with_data sh -c "exec \"$0\" >&-" ${ARGN})
  set(expected "${name}: write error on standard output: Bad file descriptor\n")
  if(NOT status EQUAL 1 OR NOT complaint STREQUAL expected)
    fail("${ARGN} with standard output closed: status ${status}, said '${complaint}'")
  endif()
endfunction()

expect_closed_output(print_qen ${PRINT_QEN} ${grammar} ${target})
expect_closed_output(format_check ${FORMAT_CHECK})
expect_closed_output(json_check ${JSON_CHECK})
file(REMOVE ${WORK_DIR}/with_data/sample.json)
run(with_data sh -c "exec \"$0\" 2 >&-" ${JSON_SAMPLE})
file(SIZE ${WORK_DIR}/with_data/sample.json sample_size)
if(NOT status EQUAL 0 OR NOT complaint STREQUAL "" OR sample_size EQUAL 0)
  fail("json_sample with standard output closed: status ${status}, said '${complaint}', wrote ${sample_size} bytes")
endif()

# json_sample writes nothing to standard output, so a full device there is no failure.
execute_process(COMMAND ${JSON_SAMPLE} WORKING_DIRECTORY ${WORK_DIR}/with_data
                RESULT_VARIABLE status OUTPUT_FILE /dev/full ERROR_VARIABLE complaint)
if(NOT status EQUAL 0 OR NOT complaint STREQUAL "")
  fail("json_sample >/dev/full: status ${status}, said '${complaint}'")
endif()

# A file that cannot be read: the complaint and status 0; standard output is
# that of an empty text, which the golden cases check byte for byte.
function(expect_unreadable expected_complaint folder)
  run(${folder} ${ARGN})
  if(NOT status EQUAL 0 OR NOT complaint STREQUAL "${expected_complaint}\n")
    fail("${ARGN} in ${folder}: status ${status}, said '${complaint}', not '${expected_complaint}'")
  endif()
  set(printed "${printed}" PARENT_SCOPE)
endfunction()

expect_unreadable("json_check: cannot open json.def.txt: No such file or directory" empty ${JSON_CHECK})
if(NOT printed MATCHES "\n   0/ 256 passed\\.\n$")
  fail("json_check without its grammar must count no document as passed")
endif()

expect_unreadable("format_check: cannot open qenfmt.def.txt: No such file or directory" empty ${FORMAT_CHECK})
if(NOT printed MATCHES "OK\n$")
  fail("format_check without its file must still compare two empty trees")
endif()

expect_unreadable("print_qen: cannot open missing.txt: No such file or directory" with_data
                  ${PRINT_QEN} ${grammar} missing.txt)
expect_unreadable("print_qen: read error on ${WORK_DIR}/empty: Is a directory" with_data
                  ${PRINT_QEN} ${WORK_DIR}/empty)
