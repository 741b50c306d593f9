# Installs the library, its headers (written and generated), the license, a
# CMake package (find_package(qen), target qen::qen) and a pkg-config file.
include(CMakePackageConfigHelpers)

set(QEN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qen)
set(QEN_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS qen EXPORT qenTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/lib/include/qen ${QEN_GENERATED_INCLUDE_DIR}/qen
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# Not CMAKE_INSTALL_DOCDIR: a parent project that set up GNUInstallDirs first
# has it name the parent's folder.
# The documents keep their places relative to each other, so the README's
# links to docs/ still lead somewhere in the installed copy.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/qen)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/qen/docs
  FILES_MATCHING PATTERN "*.md")
install(EXPORT qenTargets NAMESPACE qen:: DESTINATION ${QEN_CMAKE_DIR})

# Every 0.x release may break the one before, so while the major version is 0
# a release promises compatibility only within its minor version.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(qen_compatibility SameMinorVersion)
else()
  set(qen_compatibility SameMajorVersion)
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qenConfig.cmake.in
  ${PROJECT_BINARY_DIR}/qenConfig.cmake INSTALL_DESTINATION ${QEN_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qenConfigVersion.cmake
  COMPATIBILITY ${qen_compatibility})
install(FILES ${PROJECT_BINARY_DIR}/qenConfig.cmake ${PROJECT_BINARY_DIR}/qenConfigVersion.cmake
  DESTINATION ${QEN_CMAKE_DIR})

# The pkg-config file finds the prefix from its own place (${pcfiledir}), so
# it stays right for `cmake --install --prefix` and for a moved tree; only
# absolute install folders are written as they are.
function(qen_pkgconfig_path out folder)
  if(IS_ABSOLUTE "${folder}")
    set(${out} "${folder}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${folder}" PARENT_SCOPE)
  endif()
endfunction()
if(IS_ABSOLUTE "${QEN_PKGCONFIG_DIR}")
  set(QEN_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH qen_pc_up /prefix/${QEN_PKGCONFIG_DIR} /prefix)
  string(REGEX REPLACE "/$" "" qen_pc_up "${qen_pc_up}")
  set(QEN_PC_PREFIX "\${pcfiledir}/${qen_pc_up}")
endif()
qen_pkgconfig_path(QEN_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
qen_pkgconfig_path(QEN_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
get_target_property(qen_type qen TYPE)
if(qen_type STREQUAL "STATIC_LIBRARY")
  set(QEN_PC_CFLAGS " -DQEN_STATIC_DEFINE")
else()
  set(QEN_PC_CFLAGS "")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/qen.pc.in ${PROJECT_BINARY_DIR}/qen.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qen.pc DESTINATION ${QEN_PKGCONFIG_DIR})
