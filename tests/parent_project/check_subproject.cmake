# Configures, builds and installs the parent project, which pulls qen in from
# SOURCE_DIR (METHOD: add_subdirectory or fetchcontent), with the parent's
# build type BUILD_TYPE (empty: the parent sets none) and QEN_INSTALL given
# as INSTALL (empty: qen's default). Checks that qen leaves the parent's build
# type alone, builds nothing but the library, and installs itself only when
# asked. Needs METHOD, BUILD_TYPE, INSTALL, SOURCE_DIR, WORK_DIR, PARENT_DIR,
# GENERATOR and CXX. With REUSE_BUILD=ON the build folder of the case before
# is configured again instead of afresh: qen lands in the same folder by
# either method and is compiled with the same flags (the parent's Debug flags
# are empty), so its objects are built once for both cases.
cmake_minimum_required(VERSION 3.25)
set(build ${WORK_DIR}/build)
set(prefix ${WORK_DIR}/prefix)
if(REUSE_BUILD)
  file(REMOVE_RECURSE ${prefix})
else()
  file(REMOVE_RECURSE ${WORK_DIR})
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../check_steps.cmake)

function(fail text)
  message(SEND_ERROR "${METHOD}: ${text}")
endfunction()

# The parent's choices, passed only when it makes them.
set(choices "")
if(NOT BUILD_TYPE STREQUAL "")
  list(APPEND choices -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
endif()
if(NOT INSTALL STREQUAL "")
  list(APPEND choices -DQEN_INSTALL=${INSTALL})
endif()
if(BUILD_TYPE STREQUAL "Debug")
  # What is checked is that qen keeps the build type, not what -g does.
  list(APPEND choices -DCMAKE_CXX_FLAGS_DEBUG=)
endif()
step(${CMAKE_COMMAND} -S ${PARENT_DIR} -B ${build} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
     -DQEN_METHOD=${METHOD} -DQEN_SOURCE_DIR=${SOURCE_DIR} ${choices})

# --- the cache: the parent's build type as it left it, qen's extras off
load_cache(${build} READ_WITH_PREFIX cache_ CMAKE_BUILD_TYPE QEN_BUILD_PROGRAMS QEN_BUILD_TESTS QEN_INSTALL)
if(NOT "${cache_CMAKE_BUILD_TYPE}" STREQUAL "${BUILD_TYPE}")
  fail("the parent's build type became '${cache_CMAKE_BUILD_TYPE}' instead of '${BUILD_TYPE}'")
endif()
if(cache_QEN_BUILD_PROGRAMS OR cache_QEN_BUILD_TESTS)
  fail("programs '${cache_QEN_BUILD_PROGRAMS}' and tests '${cache_QEN_BUILD_TESTS}' are not off by default")
endif()
if(INSTALL STREQUAL "" AND cache_QEN_INSTALL)
  fail("QEN_INSTALL is on by default inside another project")
endif()

# --- the build: the parent's program and the library, nothing else of qen
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target help OUTPUT_VARIABLE targets RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT targets MATCHES "qen_objects")
  fail("the build offers no list of targets: ${targets}")
endif()
foreach(target IN ITEMS main_job print_qen format_check json_check json_sample qen_tests golden_runner)
  if(targets MATCHES "(^|[ \n/])${target}[:\n ]")
    fail("the parent's build has the target ${target}")
  endif()
endforeach()

step(${CMAKE_COMMAND} --build ${build} -j 2)
step(${build}/parent)
file(GLOB_RECURSE built LIST_DIRECTORIES false ${build}/*)
set(library_found FALSE)
foreach(file IN LISTS built)
  get_filename_component(name ${file} NAME)
  if(name MATCHES "^libqen\\.(a|so)$")
    set(library_found TRUE)
  elseif(name MATCHES "^(print_qen|format_check|json_check|json_sample|qen_tests|golden_runner)$")
    fail("built ${file}")
  endif()
endforeach()
if(NOT library_found)
  fail("the library was not built")
endif()

# --- the install: the parent's program, and qen only when asked for
step(${CMAKE_COMMAND} --install ${build} --prefix ${prefix})
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
if(INSTALL)
  set(expected bin/parent include/qen/book.h include/qen/export.h include/qen/version.h lib/libqen.a
      lib/cmake/qen/qenConfig.cmake lib/cmake/qen/qenConfigVersion.cmake lib/pkgconfig/qen.pc share/doc/qen/LICENSE)
  foreach(file IN LISTS expected)
    if(NOT file IN_LIST installed)
      fail("QEN_INSTALL=ON did not install ${file} (installed: ${installed})")
    endif()
  endforeach()
  foreach(file IN LISTS installed)
    if(file MATCHES "^bin/" AND NOT file STREQUAL "bin/parent")
      fail("installed the program ${file}, which was not built for the parent")
    endif()
  endforeach()
elseif(NOT installed STREQUAL "bin/parent")
  fail("the install holds more than the parent's program: ${installed}")
endif()
