# qen playground DIR writes the page kept in the repository, byte for byte,
# into a new or an existing folder, and ends with status 2 and a reason when
# the folder cannot be made or the page cannot be written.
# Needs QEN, SOURCE_DIR and WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(page ${SOURCE_DIR}/playground/prebuilt/index.html)

function(expect_page folder)
  execute_process(COMMAND ${QEN} playground ${folder} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(SEND_ERROR "qen playground ${folder}: status ${status}, standard error:\n${errors}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${folder}/index.html ${page} RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(SEND_ERROR "qen playground ${folder} wrote another page than ${page}")
  endif()
endfunction()

expect_page(${WORK_DIR}/new)
# Again into the same folder: the page is replaced, not appended to.
expect_page(${WORK_DIR}/new)

# A folder under a file cannot be made; a folder named like a file is refused.
file(WRITE ${WORK_DIR}/plain "x")
foreach(folder IN ITEMS ${WORK_DIR}/plain/sub ${WORK_DIR}/plain)
  execute_process(COMMAND ${QEN} playground ${folder} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 2 OR NOT errors MATCHES "^qen: error: cannot make the folder ${folder}: ")
    message(SEND_ERROR "qen playground ${folder}: status ${status}, standard error:\n${errors}")
  endif()
endforeach()
