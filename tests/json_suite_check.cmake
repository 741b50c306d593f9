# Runs the JSON grammar over a folder of conformance cases with print_qen:
# every y_*.json must parse, and the n_*.json cases that are rejected are
# counted (the grammar cannot reject all of them: a sequence succeeds at the
# end of the text, so truncated texts pass, and several top-level values parse
# as several pieces). Without a folder the test reports itself skipped.
# Needs PRINT_QEN, GRAMMAR and SUITE (the folder, may be empty).
if(SUITE STREQUAL "")
  message("SKIPPED: QEN_JSON_TEST_SUITE names no folder of conformance cases")
  return()
endif()

# The two failure reports of a parse. A tree print puts every leaf's byte on
# a line of its own, so neither text can stand in the print of a tree.
set(mismatch_report "定義に一致しない文字列が現れました。\n")
set(loop_report "[report in qen_book] 159 parse\n")

# print_qen prints the book, then the failure report or the tree, so the
# first bytes tell; only they are read. A tree print can be far longer than
# its text: a text nested 100,000 levels deep parses as far as it goes (the
# end of the text ends every open sequence), and its print indents every line
# by its depth. print_qen then meets a closed pipe, says so and ends with
# status 1; that is no fault here.
set(read_limit 65536)

# Tells whether print_qen parsed the case: its output then holds a tree
# instead of a failure report.
function(parses case out)
  execute_process(COMMAND ${PRINT_QEN} ${GRAMMAR} ${case} COMMAND head -c ${read_limit}
    RESULTS_VARIABLE statuses OUTPUT_VARIABLE printed ERROR_VARIABLE complaint)
  list(GET statuses 0 status)
  string(LENGTH "${printed}" length)
  if(NOT status EQUAL 0 AND NOT length EQUAL read_limit)
    message(SEND_ERROR "print_qen ended with status ${status} on ${case}: ${complaint}")
  endif()
  string(FIND "${printed}" "${mismatch_report}" mismatch)
  string(FIND "${printed}" "${loop_report}" loop)
  if(mismatch EQUAL -1 AND loop EQUAL -1)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

file(GLOB accept_cases ${SUITE}/y_*.json)
file(GLOB reject_cases ${SUITE}/n_*.json)
list(LENGTH accept_cases accept_count)
list(LENGTH reject_cases reject_count)
if(accept_count EQUAL 0)
  message(FATAL_ERROR "no y_*.json cases in ${SUITE}")
endif()

set(refused 0)
foreach(case IN LISTS accept_cases)
  parses(${case} ok)
  if(NOT ok)
    get_filename_component(name ${case} NAME)
    message(SEND_ERROR "valid JSON not parsed: ${name}")
    math(EXPR refused "${refused} + 1")
  endif()
endforeach()

set(rejected 0)
set(let_through "")
foreach(case IN LISTS reject_cases)
  parses(${case} ok)
  if(ok)
    get_filename_component(name ${case} NAME)
    list(APPEND let_through ${name})
  else()
    math(EXPR rejected "${rejected} + 1")
  endif()
endforeach()

math(EXPR accepted "${accept_count} - ${refused}")
message("y_ cases parsed: ${accepted}/${accept_count}")
message("n_ cases rejected: ${rejected}/${reject_count}")
foreach(name IN LISTS let_through)
  message("  n_ case parsed: ${name}")
endforeach()
