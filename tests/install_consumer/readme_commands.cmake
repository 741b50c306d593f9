# Runs the install commands of README.md, in order, as a new user would: on a
# fresh copy of the sources (no build folder), each line through the shell,
# with HOME a folder of its own. Then checks that the programs stand where the
# README says and that the prefix holds what it promises. The prefix it
# leaves is the static install that install.static goes on to use.
# Needs README, SOURCE_DIR and WORK_DIR.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../check_steps.cmake)

function(fail text)
  message(SEND_ERROR "readme: ${text}")
endfunction()

# --- the commands: the sh block after the marker, one command a line
file(READ ${README} readme)
set(marker "<!-- install commands -->\n```sh\n")
string(FIND "${readme}" "${marker}" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md has no block marked 'install commands'")
endif()
string(LENGTH "${marker}" marker_length)
math(EXPR start "${start} + ${marker_length}")
string(SUBSTRING "${readme}" ${start} -1 rest)
string(FIND "${rest}" "```\n" end)
string(SUBSTRING "${rest}" 0 ${end} block)
string(REPLACE "\n" ";" commands "${block}")
list(FILTER commands EXCLUDE REGEX "^ *(#.*)?$")

# --- a fresh copy of the sources, without any build folder or history
file(REMOVE_RECURSE ${WORK_DIR})
set(clone ${WORK_DIR}/clone)
set(home ${WORK_DIR}/home)
file(MAKE_DIRECTORY ${home})
file(COPY ${SOURCE_DIR}/ DESTINATION ${clone}
  REGEX "^${SOURCE_DIR}/(build|\\.git)$" EXCLUDE)

find_program(SHELL sh REQUIRED)
foreach(command IN LISTS commands)
  message(STATUS "$ ${command}")
  step(${CMAKE_COMMAND} -E env HOME=${home} ${SHELL} -c "${command}" WORKING_DIRECTORY ${clone})
endforeach()

# --- the programs where the README says they are, and the install
set(programs print_qen format_check json_check json_sample qen)
foreach(program IN LISTS programs)
  if(NOT EXISTS ${clone}/build/release/programs/${program})
    fail("the main job did not build build/release/programs/${program}")
  endif()
endforeach()
set(prefix ${home}/.local)
list(TRANSFORM programs PREPEND bin/ OUTPUT_VARIABLE expected)
list(APPEND expected include/qen/book.h lib/libqen.a lib/cmake/qen/qenConfig.cmake lib/pkgconfig/qen.pc
  share/doc/qen/LICENSE share/doc/qen/README.md share/doc/qen/docs/library.md
  share/doc/qen/docs/definition-format.md)
foreach(file IN LISTS expected)
  if(NOT EXISTS ${prefix}/${file})
    fail("the install put no ${file} under the prefix")
  endif()
endforeach()
execute_process(COMMAND ${prefix}/bin/qen --version RESULT_VARIABLE result OUTPUT_VARIABLE version)
if(NOT result EQUAL 0 OR NOT version MATCHES "^qen [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  fail("the installed qen --version gave status ${result} and '${version}'")
endif()
