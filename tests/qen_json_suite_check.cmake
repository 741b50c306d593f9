# qen parse --strict --single with JSON's white space accepts every y_ case
# of a JSON conformance suite and rejects every n_ case; without a folder the
# test reports itself skipped. Needs QEN, GRAMMAR and SUITE (may be empty).
if(SUITE STREQUAL "")
  message("SKIPPED: QEN_JSON_TEST_SUITE names no folder of conformance cases")
  return()
endif()

file(GLOB accept_cases ${SUITE}/y_*.json)
file(GLOB reject_cases ${SUITE}/n_*.json)
if(NOT accept_cases OR NOT reject_cases)
  message(FATAL_ERROR "no y_*.json or n_*.json cases in ${SUITE}")
endif()

# The exit status of one parse: 0 parsed, 1 rejected.
function(parse_status case out)
  execute_process(COMMAND ${QEN} parse --strict --single "--space=\\x20\\t\\n\\r" ${GRAMMAR} ${case}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  set(${out} ${status} PARENT_SCOPE)
endfunction()

foreach(case IN LISTS accept_cases)
  parse_status(${case} status)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "valid JSON not accepted (status ${status}): ${case}")
  endif()
endforeach()
foreach(case IN LISTS reject_cases)
  parse_status(${case} status)
  if(NOT status EQUAL 1)
    message(SEND_ERROR "invalid JSON not rejected (status ${status}): ${case}")
  endif()
endforeach()
list(LENGTH accept_cases accept_count)
list(LENGTH reject_cases reject_count)
message("y_ cases checked: ${accept_count}, n_ cases checked: ${reject_count}")
