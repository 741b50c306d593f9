# print_qen's failure reports under a limit of address space: a failed
# attempt nested thousands of levels deep prints indentation quadratic in its
# depth, so its report must end at the report bound without being made whole
# first (the fault: 1.26 GB for the 8 KB text). The parse of the 64 KB text
# itself needs about 30 MB, so the 64 MB limit also shows that the cost stays
# linear in the text. Needs PRINT_QEN, SOURCE_DIR and WORK_DIR; not run under
# sanitizers, whose shadow memory does not fit such a limit.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(limit_kb 64000)
set(note "further reports are left out: they would print more than 1048576 bytes.\n")

# Runs print_qen under the limit; its standard output must end in the note
# in place of the report, followed by the program's two closing line ends.
function(expect_report_left_out grammar target)
  execute_process(COMMAND sh -c "ulimit -v ${limit_kb} && exec \"$0\" \"$@\"" ${PRINT_QEN} ${grammar} ${target}
                  WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE complaint)
  string(LENGTH "${printed}" length)
  math(EXPR tail_start "${length} - 200")
  if(tail_start LESS 0)
    set(tail_start 0)
  endif()
  string(SUBSTRING "${printed}" ${tail_start} -1 tail)
  if(NOT status EQUAL 0 OR NOT complaint STREQUAL "")
    message(SEND_ERROR "print_qen ${grammar} ${target}: status ${status}, said '${complaint}'")
  endif()
  string(FIND "${tail}" "\n\n\n${note}\n\n" found REVERSE)
  if(found EQUAL -1)
    message(SEND_ERROR "print_qen ${grammar} ${target} ended with: '${tail}'")
  endif()
endfunction()

# Brackets around a number, then a byte that does not belong.
foreach(depth IN ITEMS 4000 32000)
  string(REPEAT "(" ${depth} opening)
  string(REPEAT ")" ${depth} closing)
  file(WRITE ${WORK_DIR}/nested_${depth}.txt "${opening}1${closing} x")
  expect_report_left_out(${SOURCE_DIR}/examples/arithmetic/grammar.def.txt nested_${depth}.txt)
endforeach()

# A chain of 10,000 definitions whose last matches nothing: the loop report
# would print the attempt's tree, a definition a level.
set(chain "main = a1;\n")
foreach(index RANGE 1 9999)
  math(EXPR next "${index} + 1")
  string(APPEND chain "a${index} = a${next};\n")
endforeach()
string(APPEND chain "a10000 = ?'x';\n")
file(WRITE ${WORK_DIR}/chain.def.txt "${chain}")
file(WRITE ${WORK_DIR}/two.txt "yy")
expect_report_left_out(chain.def.txt two.txt)
file(REMOVE_RECURSE ${WORK_DIR})
