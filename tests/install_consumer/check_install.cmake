# Checks an install of the library (KIND: static or shared) in PREFIX and uses
# it from there alone: through find_package (a program, and a shared library
# of the consumer's that a program loads) and through pkg-config (a plain
# compiler command), all compiled as C++17. The prefix comes from one of
# three places, so that no check builds qen again where a build exists:
# - PREFIX already filled (the README's install, made by the test before);
# - INSTALL_FROM, a build tree of the right kind, installed into PREFIX here;
# - neither: the library built afresh from SOURCE_DIR (with the programs when
#   shared) and installed.
# The programs are installed with the library: they use most of the public
# API, so in a shared build they fail to link when a public declaration lacks
# its export mark.
# Needs KIND, PREFIX, WORK_DIR, CONSUMER_DIR, GENERATOR and CXX; SOURCE_DIR
# for a fresh build.
cmake_minimum_required(VERSION 3.25)
set(prefix ${PREFIX})

include(${CMAKE_CURRENT_LIST_DIR}/../check_steps.cmake)

# Runs a command and gives its standard output without the line end.
function(output_of out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(fail text)
  message(SEND_ERROR "${KIND}: ${text}")
endfunction()

if(KIND STREQUAL "shared")
  set(shared ON)
else()
  set(shared OFF)
endif()
set(programs print_qen format_check json_check json_sample qen)
file(REMOVE_RECURSE ${WORK_DIR}/cmake-consumer ${WORK_DIR}/pkgconfig-consumer)
file(MAKE_DIRECTORY ${WORK_DIR})
if(DEFINED INSTALL_FROM)
  file(REMOVE_RECURSE ${prefix})
  step(${CMAKE_COMMAND} --install ${INSTALL_FROM} --prefix ${prefix})
elseif(NOT EXISTS ${prefix}/include/qen/version.h)
  file(REMOVE_RECURSE ${WORK_DIR}/qen-build ${prefix})
  step(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/qen-build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
       -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=${shared} -DQEN_BUILD_TESTS=OFF -DQEN_BUILD_PROGRAMS=ON)
  step(${CMAKE_COMMAND} --build ${WORK_DIR}/qen-build -j 2)
  step(${CMAKE_COMMAND} --install ${WORK_DIR}/qen-build --prefix ${prefix})
endif()

# --- what the prefix holds: the version header tells which file names to expect
file(STRINGS ${prefix}/include/qen/version.h version_lines REGEX "^#define QEN_VERSION_")
foreach(part IN ITEMS MAJOR MINOR PATCH)
  string(REGEX MATCH "QEN_VERSION_${part} ([0-9]+)" found "${version_lines}")
  set(${part} ${CMAKE_MATCH_1})
endforeach()
set(version ${MAJOR}.${MINOR}.${PATCH})
if(NOT version_lines MATCHES "QEN_VERSION_STRING \"${version}\"")
  fail("version.h: QEN_VERSION_STRING disagrees with the numbers: ${version_lines}")
endif()
if(MAJOR EQUAL 0)
  set(soversion ${MAJOR}.${MINOR})
else()
  set(soversion ${MAJOR})
endif()

set(expected
  include/qen/book.h include/qen/definition.h include/qen/json.h include/qen/text.h
  include/qen/export.h include/qen/version.h
  lib/cmake/qen/qenConfig.cmake lib/cmake/qen/qenConfigVersion.cmake lib/cmake/qen/qenTargets.cmake
  lib/pkgconfig/qen.pc share/doc/qen/LICENSE)
list(TRANSFORM programs PREPEND bin/ OUTPUT_VARIABLE installed_programs)
list(APPEND expected ${installed_programs})
if(shared)
  list(APPEND expected lib/libqen.so lib/libqen.so.${soversion} lib/libqen.so.${version})
  set(unexpected lib/libqen.a)
else()
  list(APPEND expected lib/libqen.a)
  set(unexpected lib/libqen.so)
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
foreach(file IN LISTS expected)
  if(NOT file IN_LIST installed)
    fail("${file} is not installed (installed: ${installed})")
  endif()
endforeach()
foreach(file IN LISTS unexpected)
  if(file IN_LIST installed)
    fail("${file} is installed although it was not asked for")
  endif()
endforeach()

# --- the reference matcher the tests hold the machine against is no part of
# the library: neither its functions nor its parse state are in it, exported
# or not
find_program(NM nm REQUIRED)
if(shared)
  set(library ${prefix}/lib/libqen.so)
else()
  set(library ${prefix}/lib/libqen.a)
endif()
output_of(held ${NM} -C ${library})
foreach(symbol IN ITEMS "qen::detail::reference_parse" "qen::match_definition" "qen::match_alternatives"
                        "qen::match_sequence" "qen::match_element" "qen::compare1" "qen::match_subdefinition"
                        "qen::match_class" "qen::match_code" "qen::resolve_identifier" "qen::parse_context::"
                        "qen::default_space_table")
  string(FIND "${held}" "${symbol}" at)
  if(NOT at EQUAL -1)
    fail("${library} holds ${symbol}, which belongs to the reference matcher of the tests")
  endif()
endforeach()

# --- a shared library names its compatible line in the soname and exports
# the public API only
if(shared)
  find_program(OBJDUMP objdump REQUIRED)
  output_of(headers ${OBJDUMP} -p ${prefix}/lib/libqen.so)
  if(NOT headers MATCHES "SONAME +libqen\\.so\\.${soversion}\n")
    fail("the soname is not libqen.so.${soversion}")
  endif()
  output_of(exported ${NM} -D -C --defined-only ${prefix}/lib/libqen.so)
  foreach(symbol IN ITEMS "qen::book::parse" "qen::printer::write_format" "qen::skip_spaces"
                          "qen::describe" "qen::check_grammar" "qen::write_json" "qen::node::operator new")
    string(FIND "${exported}" "${symbol}" at)
    if(at EQUAL -1)
      fail("${symbol} is not exported")
    endif()
  endforeach()
  foreach(symbol IN ITEMS "qen::detail::" "qen::resolve_identifier" "qen::literal_starts" "qen::parse_context::"
                          "qen::scan_identifier" "qen::scan_marks")
    string(FIND "${exported}" "${symbol}" at)
    if(NOT at EQUAL -1)
      fail("${symbol} is exported, although it is no part of the public API")
    endif()
  endforeach()
endif()

# --- an installed program finds the library (when shared, in the folder
# beside its own) and prints exactly what the golden case holds
block()
  set(example ${CMAKE_CURRENT_LIST_DIR}/../../examples/arithmetic)
  execute_process(COMMAND ${prefix}/bin/print_qen ${example}/grammar.def.txt ${example}/input.txt
    WORKING_DIRECTORY ${WORK_DIR} OUTPUT_FILE ${WORK_DIR}/print_qen.stdout RESULT_VARIABLE result)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/print_qen.stdout ${example}/stdout
    RESULT_VARIABLE different)
  if(NOT result EQUAL 0 OR different)
    fail("the installed print_qen (status ${result}) does not print ${example}/stdout")
  endif()
  execute_process(COMMAND ${prefix}/bin/qen check ${example}/grammar.def.txt RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    fail("the installed qen check gave status ${result} on ${example}/grammar.def.txt")
  endif()
endblock()

# --- the package version file: compatible within the minor version while
# the major version is 0, within the major version from 1.0 on
function(check_compatible requested expected_answer)
  set(PACKAGE_FIND_VERSION ${requested})
  string(REPLACE "." ";" parts "${requested}.0.0")
  list(GET parts 0 PACKAGE_FIND_VERSION_MAJOR)
  list(GET parts 1 PACKAGE_FIND_VERSION_MINOR)
  list(GET parts 2 PACKAGE_FIND_VERSION_PATCH)
  include(${prefix}/lib/cmake/qen/qenConfigVersion.cmake)
  if(NOT PACKAGE_VERSION_COMPATIBLE STREQUAL expected_answer)
    fail("qen ${PACKAGE_VERSION} answers ${PACKAGE_VERSION_COMPATIBLE} to a request for ${requested}")
  endif()
endfunction()
math(EXPR next_minor "${MINOR} + 1")
math(EXPR next_major "${MAJOR} + 1")
check_compatible(${MAJOR}.${MINOR} TRUE)
check_compatible(${version} TRUE)
check_compatible(${MAJOR}.${next_minor} FALSE)
check_compatible(${next_major}.0 FALSE)
if(MAJOR EQUAL 0)
  if(MINOR GREATER 0)
    math(EXPR previous_minor "${MINOR} - 1")
    check_compatible(0.${previous_minor} FALSE)
  endif()
else()
  check_compatible(${MAJOR}.0 TRUE)
endif()

# --- a CMake project: find_package, a program, a shared library on qen
step(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/cmake-consumer -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
     -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release -DQEN_VERSION=${MAJOR}.${MINOR})
step(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-consumer -j 2)
step(${WORK_DIR}/cmake-consumer/consumer)
step(${WORK_DIR}/cmake-consumer/pair_host)

# --- a plain compiler command with the flags pkg-config gives
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
output_of(pc_version ${PKG_CONFIG} --modversion qen)
if(NOT pc_version STREQUAL version)
  fail("pkg-config tells version ${pc_version}, not ${version}")
endif()
output_of(pc_flags ${PKG_CONFIG} --cflags --libs qen)
output_of(pc_libdir ${PKG_CONFIG} --variable=libdir qen)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
step(${CXX} -std=c++17 -Wall -Wextra -Wpedantic -Werror ${CONSUMER_DIR}/main.cpp ${pc_flags}
     -Wl,-rpath,${pc_libdir} -o ${WORK_DIR}/pkgconfig-consumer)
step(${WORK_DIR}/pkgconfig-consumer)
