# Runs json_sample with the arguments below in a fresh folder and checks the
# file it writes: reproducible from run to run, ending with the object's '}'
# and no line end, and nesting no deeper than the depth the argument asks for.
# Arguments that read as the same depth must give the same file; a file that
# cannot be written is reported.
# Needs PROGRAM (the json_sample executable) and WORK_DIR (a scratch folder).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(fail text)
  message(SEND_ERROR "${text}")
endfunction()

# Levels of brackets in a document whose strings hold capital letters only:
# every pass removes the innermost pairs, so the passes count the levels.
function(nesting_levels document out)
  string(REGEX REPLACE "[^][{}]" "" brackets "${document}")
  set(levels 0)
  while(NOT brackets STREQUAL "")
    string(REGEX REPLACE "\\{\\}|\\[\\]" "" inner "${brackets}")
    if(inner STREQUAL brackets)
      set(levels -1)
      break()
    endif()
    set(brackets "${inner}")
    math(EXPR levels "${levels} + 1")
  endwhile()
  set(${out} ${levels} PARENT_SCOPE)
endfunction()

# Runs the program once with the arguments; gives the hash of sample.json.
function(run_once out)
  file(REMOVE ${WORK_DIR}/sample.json)
  execute_process(COMMAND ${PROGRAM} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
  if(NOT status EQUAL 0 OR NOT printed STREQUAL "")
    fail("json_sample ${ARGN}: status ${status}, printed '${printed}'")
  endif()
  if(NOT EXISTS ${WORK_DIR}/sample.json)
    fail("json_sample ${ARGN}: no sample.json")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  file(SHA256 ${WORK_DIR}/sample.json hash)
  set(${out} ${hash} PARENT_SCOPE)
endfunction()

# Runs a case twice and checks its file; `case` names the result for later
# comparisons, `depth` is the depth the arguments should read as.
function(check_case case depth)
  run_once(first ${ARGN})
  run_once(second ${ARGN})
  if(NOT first STREQUAL second)
    fail("json_sample ${ARGN}: two runs wrote different files")
  endif()
  file(READ ${WORK_DIR}/sample.json document)
  file(SIZE ${WORK_DIR}/sample.json size)
  math(EXPR last "${size} - 1")
  file(READ ${WORK_DIR}/sample.json last_byte OFFSET ${last} LIMIT 1 HEX)
  if(NOT last_byte STREQUAL "7d")
    fail("json_sample ${ARGN}: the file ends with byte 0x${last_byte}, not the closing '}'")
  endif()
  nesting_levels("${document}" levels)
  math(EXPR allowed "${depth} + 1")
  if(levels LESS 1 OR levels GREATER allowed)
    fail("json_sample ${ARGN}: ${levels} levels of brackets, depth ${depth} allows 1 to ${allowed}")
  endif()
  set(hash_${case} ${first} PARENT_SCOPE)
  set(levels_${case} ${levels} PARENT_SCOPE)
endfunction()

function(expect_same first second)
  if(NOT hash_${first} STREQUAL hash_${second})
    fail("cases '${first}' and '${second}' should write the same file")
  endif()
endfunction()

check_case(none 5)
check_case(zero 0 0)
check_case(three 3 3)
check_case(three_x 3 3x)
check_case(minus_two 0 " -2")
check_case(word 0 abc)
check_case(two_arguments 5 1 2)
check_case(largest 2147483647 2147483647)
check_case(beyond_32_bits 2147483647 4294967299)
check_case(beyond_64_bits 2147483647 99999999999999999999)
check_case(below_64_bits 0 -99999999999999999999)

if(NOT levels_zero EQUAL 1)
  fail("depth 0 must give an object of scalars only")
endif()
expect_same(three three_x)
expect_same(zero minus_two)
expect_same(zero word)
expect_same(zero below_64_bits)
expect_same(none two_arguments)
expect_same(largest beyond_32_bits)
expect_same(largest beyond_64_bits)
if(hash_three STREQUAL hash_beyond_32_bits)
  fail("4294967299 was read as 3: the depth wrapped instead of saturating")
endif()

# A sample.json that cannot be opened or written is the program's whole
# output lost: standard error says why, standard output stays empty and the
# status is not 0.
function(expect_write_failure case message)
  execute_process(COMMAND ${PROGRAM} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE complaint)
  if(status EQUAL 0 OR NOT printed STREQUAL "" OR NOT complaint STREQUAL "json_sample: ${message}\n")
    fail("json_sample with ${case}: status ${status}, printed '${printed}', said '${complaint}'")
  endif()
endfunction()

file(REMOVE ${WORK_DIR}/sample.json)
file(MAKE_DIRECTORY ${WORK_DIR}/sample.json)
expect_write_failure("a folder named sample.json" "cannot open sample.json for writing: Is a directory")
file(REMOVE_RECURSE ${WORK_DIR}/sample.json)

# /dev/full opens and takes buffered writes; only the flush fails.
if(EXISTS /dev/full)
  file(CREATE_LINK /dev/full ${WORK_DIR}/sample.json SYMBOLIC)
  expect_write_failure("sample.json on a full device" "write error on sample.json: No space left on device")
  file(REMOVE ${WORK_DIR}/sample.json)
endif()
