# The CMake package of the development kit: what find_package(Fennic) reads
# in an installation. The targets join the export set FennicTargets where
# they are defined, with their install rules.
include(CMakePackageConfigHelpers)

install(EXPORT FennicTargets NAMESPACE Fennic:: DESTINATION ${FENNIC_INSTALL_CMAKEDIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/FennicConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/FennicConfig.cmake
  INSTALL_DESTINATION ${FENNIC_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_BINDIR)
# A project that asks for 1.0 takes any 1.x.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/FennicConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/FennicConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/FennicConfigVersion.cmake
  DESTINATION ${FENNIC_INSTALL_CMAKEDIR} COMPONENT dev)
