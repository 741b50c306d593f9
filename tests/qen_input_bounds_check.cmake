# qen's inputs and its failure output under limits of address space. Every
# input goes through the library's bounded reader: an endless source ends in
# "out of memory" with status 2 and no signal (the fault: SIGABRT), a file
# larger than 2^31 - 1 bytes is refused by its size before it is read (a
# sparse file of 2 GiB under a 100 MB limit), and the source excerpt of a
# diagnostic on a long line costs no more than the parse of a valid text of
# the same size (the fault: 75 bytes per byte of the line); file names are
# shown with control bytes escaped. Needs QEN,
# SOURCE_DIR and WORK_DIR; not run under sanitizers, whose shadow memory does
# not fit such limits.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(json ${SOURCE_DIR}/data/json.def.txt)

# Runs `shell_command` through sh under a limit of `limit_kb` kilobytes, with
# "$0" standing for qen; sets status and complaint.
macro(run_limited limit_kb shell_command)
  execute_process(COMMAND sh -c "ulimit -v ${limit_kb} && ${shell_command}" ${QEN}
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE complaint)
endmacro()

function(expect_trouble limit_kb shell_command expected_complaint)
  run_limited(${limit_kb} "${shell_command}")
  if(NOT status EQUAL 2 OR NOT complaint STREQUAL "${expected_complaint}\n")
    message(SEND_ERROR "${shell_command} under ${limit_kb} KB: status ${status}, said '${complaint}'")
  endif()
endfunction()

# Endless and oversized sources.
expect_trouble(300000 "exec \"$0\" check /dev/zero" "qen: error: out of memory reading /dev/zero")
expect_trouble(300000 "exec \"$0\" dump /dev/zero" "qen: error: out of memory reading /dev/zero")
expect_trouble(300000 "exec \"$0\" parse ${json} - < /dev/zero" "qen: error: out of memory reading <stdin>")
expect_trouble(700000 "head -c 300000000 /dev/zero | \"$0\" parse ${json} -"
               "qen: error: out of memory reading <stdin>")
execute_process(COMMAND truncate -s 2147483648 ${WORK_DIR}/huge.txt RESULT_VARIABLE truncated)
if(truncated EQUAL 0)
  expect_trouble(100000 "exec \"$0\" check huge.txt" "qen: error: huge.txt is larger than 2147483647 bytes")
  expect_trouble(100000 "exec \"$0\" parse ${json} huge.txt" "qen: error: huge.txt is larger than 2147483647 bytes")
  expect_trouble(100000 "exec \"$0\" parse ${json} - < huge.txt"
                 "qen: error: <stdin> is larger than 2147483647 bytes")
  file(REMOVE ${WORK_DIR}/huge.txt)
endif()

# A parse that runs out of memory (16 MB of letters, a leaf each) is trouble
# of the run, status 2, not a fault of the file.
file(WRITE ${WORK_DIR}/letters.def.txt "solid letters = *CTYPE_alpha;\n")
string(REPEAT "a" 16000000 letters)
file(WRITE ${WORK_DIR}/letters.txt "${letters}")
set(letters "")
expect_trouble(100000 "exec \"$0\" parse letters.def.txt letters.txt" "letters.txt: error: memory ran out during the parse")
file(REMOVE ${WORK_DIR}/letters.txt)

# A file name holding a terminal's escape sequence is shown escaped.
string(ASCII 27 escape)
execute_process(COMMAND ${QEN} parse ${json} "red${escape}[31m.json" WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE complaint)
if(NOT status EQUAL 2 OR NOT complaint STREQUAL "qen: error: cannot read red<1B>[31m.json: No such file or directory\n")
  message(SEND_ERROR "qen parse of a name with an escape: status ${status}, said '${complaint}'")
endif()

# A one-line JSON array of 2 MB, valid and with one control byte in the
# middle. The smallest of a row of limits under which the valid text parses
# is found first; the faulty one must fail with its diagnostic under 1.2
# times that limit.
string(REPEAT "12345," 350000 numbers)
file(WRITE ${WORK_DIR}/valid.json "[${numbers}0]")
string(REPEAT "12345," 175000 half)
string(ASCII 1 control_byte)
file(WRITE ${WORK_DIR}/faulty.json "[${half}${control_byte}${half}0]")
set(numbers "")
set(half "")
set(parse_json "exec \"$0\" parse --strict --single ${json}")
set(valid_limit "")
foreach(limit_kb RANGE 20000 400000 10000)
  run_limited(${limit_kb} "${parse_json} valid.json")
  if(status EQUAL 0)
    set(valid_limit ${limit_kb})
    break()
  endif()
endforeach()
if(valid_limit STREQUAL "")
  message(SEND_ERROR "qen parse valid.json did not pass under 400 MB: status ${status}, said '${complaint}'")
else()
  math(EXPR faulty_limit "${valid_limit} * 12 / 10")
  run_limited(${faulty_limit} "${parse_json} faulty.json")
  if(NOT status EQUAL 1 OR NOT complaint MATCHES "^faulty.json:1:1050002: error: [^\n]*found byte 0x01\n\\.\\.\\.[^\n]*<01>")
    message(SEND_ERROR "qen parse faulty.json under ${faulty_limit} KB (the valid text: ${valid_limit} KB): "
                       "status ${status}, said '${complaint}'")
  endif()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
