# print_qen running out of memory: a 16 MB text of letters, each a leaf of the
# tree (8 bytes of packed record each, 128 MB in all), under a 100 MB limit
# of address space. The parse gives up with its
# out-of-memory report after what the program had printed (the book dump and
# the line ends before the tree), like any other failed parse, and frees what
# it held; the program goes on, prints what it always printed after the tree,
# and ends with status 1 and one line on standard error. Needs PRINT_QEN and
# WORK_DIR; not run under sanitizers, whose shadow memory does not fit such a
# limit.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/letters.def.txt "solid letters = *CTYPE_alpha;\n")
string(REPEAT "a" 16000000 letters)
file(WRITE ${WORK_DIR}/letters.txt "${letters}")
set(letters "")

execute_process(COMMAND ${PRINT_QEN} letters.def.txt WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE dump)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "print_qen letters.def.txt: status ${status}")
endif()

execute_process(COMMAND sh -c "ulimit -v 100000 && exec \"$0\" \"$@\"" ${PRINT_QEN} letters.def.txt letters.txt
                WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE complaint)
set(report "[report in qen_book] 173 parse\nmemory ran out; the parse gives up.\n")
if(NOT status EQUAL 1 OR NOT complaint STREQUAL "print_qen: out of memory\n")
  message(SEND_ERROR "print_qen under a memory limit: status ${status}, said '${complaint}'")
endif()
if(NOT printed STREQUAL "${dump}${report}\n\n")
  message(SEND_ERROR "print_qen under a memory limit printed: '${printed}'")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
