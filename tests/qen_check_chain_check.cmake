# qen check on a chain of 100,000 definitions, each beginning with the next,
# under a CPU-time cap of 10 s: a check that swept every definition once per
# link (the work grows with the square of the chain) needs minutes here, one
# that passes each fact along each reference once needs well under a second,
# so the cap tells them apart on a loaded machine without timing anything.
# Needs QEN and WORK_DIR.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# The chain is written by awk: building a text this long in CMake takes longer
# than the check itself.
execute_process(COMMAND awk "BEGIN { print \"main = d0;\"; for (i = 1; i < 100000; i++) printf \"d%d = d%d, 'x';\\n\", i - 1, i; print \"d99999 = 'y';\" }"
  OUTPUT_FILE ${WORK_DIR}/chain.def.txt RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "awk could not write the chain: ${written}")
endif()

execute_process(COMMAND sh -c "ulimit -t 10 && exec \"$0\" check \"$1\"" ${QEN} ${WORK_DIR}/chain.def.txt
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "qen check on the chain ended with '${result}' (a signal: the CPU cap ran out) and '${errors}'")
endif()
