# qen ends with exit status 2 and says why when standard output cannot be
# written: a pipe nobody reads (never the silent end of SIGPIPE) and a full
# device. Needs QEN, PIPE_RUNNER (closed_pipe_runner) and SOURCE_DIR; the
# full device is skipped without /dev/full.
foreach(arguments IN ITEMS "dump;${SOURCE_DIR}/examples/arithmetic/grammar.def.txt" "--version")
  execute_process(COMMAND ${PIPE_RUNNER} ${QEN} ${arguments} ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 2 OR NOT errors STREQUAL "qen: error: cannot write standard output: Broken pipe\n")
    message(SEND_ERROR "qen ${arguments} on a closed pipe: exit status ${status}, said '${errors}'")
  endif()
endforeach()

if(NOT EXISTS /dev/full)
  message("SKIPPED: no /dev/full")
  return()
endif()

set(grammar ${SOURCE_DIR}/examples/arithmetic/grammar.def.txt)
set(input ${SOURCE_DIR}/examples/arithmetic/input.txt)
# Some outputs fit stdio's buffer and fail at the final flush, others fail
# on the way; either way the reason is told once.
string(REPEAT "${input};" 40 many_inputs)
foreach(arguments IN ITEMS "parse;--tree=text;${grammar};${input}" "parse;--tree=json;--jobs=2;${grammar};${many_inputs}"
                           "dump;${grammar}" "--help" "--version")
  execute_process(COMMAND ${QEN} ${arguments}
    OUTPUT_FILE /dev/full ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 2)
    message(SEND_ERROR "qen ${arguments} > /dev/full: exit status ${status}, expected 2")
  endif()
  if(NOT errors STREQUAL "qen: error: cannot write standard output: No space left on device\n")
    message(SEND_ERROR "qen ${arguments} > /dev/full: standard error says:\n${errors}")
  endif()
endforeach()
