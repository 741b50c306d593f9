cmake_minimum_required(VERSION 3.25)
# `qen parse --tree=text` and `--tree=json` write the tree as they walk it:
# their peak memory stays within twice that of `--tree=none`, which holds
# the text and the tree but writes nothing. Measured as the smallest limit
# of address space (ulimit -v) under which --tree=none succeeds, found by
# bisection; both tree outputs must then succeed under twice that limit and
# write every byte they write without one. The inputs are chosen so that
# the outputs together exceed that limit: a deeply nested JSON text,
# whose tree print's indentation grows with the square of its depth, and a
# one-line array of one-digit numbers, a few nodes per byte. Needs QEN,
# GRAMMAR and WORK_DIR; not run under sanitizers, whose shadow memory does
# not fit such limits.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
string(REPEAT "[" 3000 open)
string(REPEAT "]" 3000 close)
file(WRITE ${WORK_DIR}/nested.json "${open}1${close}\n")
string(REPEAT "7," 400000 numbers)
file(WRITE ${WORK_DIR}/numbers.json "[${numbers}7]\n")
set(numbers "")

# Runs qen parse --tree=FORMAT on the input under a limit in KiB (0: none);
# gives its status and the count of bytes it wrote to standard output.
function(run_parse format input limit status_out bytes_out)
  set(cap "")
  if(limit GREATER 0)
    set(cap "ulimit -v ${limit} && ")
  endif()
  execute_process(
    COMMAND bash -c "set -o pipefail; ${cap}\"$0\" parse --tree=${format} \"$1\" \"$2\" | wc -c"
            ${QEN} ${GRAMMAR} ${WORK_DIR}/${input}
    RESULT_VARIABLE status OUTPUT_VARIABLE bytes ERROR_VARIABLE complaint)
  string(STRIP "${bytes}" bytes)
  set(${status_out} ${status} PARENT_SCOPE)
  set(${bytes_out} "${bytes}" PARENT_SCOPE)
endfunction()

foreach(input IN ITEMS nested.json numbers.json)
  run_parse(none ${input} 0 status bytes)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "qen parse --tree=none ${input}: status ${status}")
  endif()
  # The smallest limit that lets --tree=none through, within 2%.
  set(low 1024)
  set(high 4194304)
  while(TRUE)
    math(EXPR gap "${high} - ${low}")
    math(EXPR precision "${high} / 50")
    if(gap LESS_EQUAL precision)
      break()
    endif()
    math(EXPR middle "(${low} + ${high}) / 2")
    run_parse(none ${input} ${middle} status bytes)
    if(status EQUAL 0)
      set(high ${middle})
    else()
      set(low ${middle})
    endif()
  endwhile()
  math(EXPR twice "2 * ${high}")
  message(STATUS "${input}: --tree=none needs ${high} KiB of address space")

  set(output_total 0)
  foreach(format IN ITEMS text json)
    run_parse(${format} ${input} 0 status expected_bytes)
    run_parse(${format} ${input} ${twice} status bytes)
    math(EXPR output_kib "${expected_bytes} / 1024")
    message(STATUS "${input}: --tree=${format} writes ${output_kib} KiB; under ${twice} KiB: status ${status}")
    if(NOT status EQUAL 0 OR NOT bytes STREQUAL expected_bytes)
      message(SEND_ERROR "qen parse --tree=${format} ${input} under ${twice} KiB: status ${status}, "
                         "${bytes} of ${expected_bytes} bytes")
    endif()
    math(EXPR output_total "${output_total} + ${output_kib}")
  endforeach()
  # Held whole, the two outputs together would not fit: the limits show streaming.
  if(output_total LESS twice)
    message(SEND_ERROR "the outputs of ${input} (${output_total} KiB) are too small to show that they are streamed")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
