# Installs the library, its headers, the license and an exported CMake
# package, so that another project can find_package(qen) and link qen::qen.
include(CMakePackageConfigHelpers)

set(QEN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qen)

install(TARGETS qen EXPORT qenTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/lib/include/qen DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# Not CMAKE_INSTALL_DOCDIR: a parent project that set up GNUInstallDirs first
# has it name the parent's folder.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/qen)
install(EXPORT qenTargets NAMESPACE qen:: DESTINATION ${QEN_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qenConfig.cmake.in
  ${PROJECT_BINARY_DIR}/qenConfig.cmake INSTALL_DESTINATION ${QEN_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qenConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/qenConfig.cmake ${PROJECT_BINARY_DIR}/qenConfigVersion.cmake
  DESTINATION ${QEN_CMAKE_DIR})
