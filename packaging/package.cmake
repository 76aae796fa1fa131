# The Debian packages: cpack -G DEB in the build directory packs what the
# install rules install, under /usr, with stripped programs and the
# dependencies dpkg-shlibdeps finds, one package per install component:
# `fennic` (component programs: the example nodes and Tessary) and
# `fennic-dev` (component dev: the development kit).
set(CPACK_PACKAGE_NAME fennic)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Valdane)
set(CPACK_PACKAGE_CONTACT "Fennic maintainers <maintainers@fennic.invalid>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs dev)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME fennic)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${FENNIC_KIT_PACKAGE_NAME})
# Each description's first line is its synopsis; Debian's checker refuses
# one that begins with the package's name.
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION
    "real-time kernel example nodes and their trace viewer\n"
    "Fennic is a small real-time kernel whose nodes run as console programs and\n"
    "talk to each other over TCP links. This package holds Station1 and Station2,\n"
    "the two nodes of its example application, which record their kernel's events\n"
    "and write them as trace files, and Tessary, the desktop viewer for those\n"
    "files: tasks, hubs, events, a time chart of the nodes side by side and task\n"
    "statistics.")
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "development kit for systems of real-time kernel nodes\n"
    "Fennic is a small real-time kernel whose nodes run as console programs and\n"
    "talk to each other over TCP links. This package holds what a system of\n"
    "one's own is built with: the kernel's static libraries and headers, the\n"
    "table generator fennic-gen, which turns a system's description into each\n"
    "node's tables, the runner fennic-run, which starts a system's nodes on this\n"
    "machine, and the CMake package (find_package(Fennic) and the function\n"
    "fennic_add_system).")
foreach(component IN ITEMS PROGRAMS DEV)
  string(JOIN "" CPACK_DEBIAN_${component}_DESCRIPTION ${CPACK_DEBIAN_${component}_DESCRIPTION})
endforeach()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins at run time, where dpkg-shlibdeps cannot see
# them; the help viewer is a program of its own, started on demand.
if(FENNIC_BUILD_VIEWER)
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS qt6-qpa-plugins)
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS assistant-qt6)
endif()
# Building a system with the kit takes CMake and a C++ compiler; fennic-run
# shows the system's traces in Tessary, which the programs' package holds.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "cmake (>= 3.25), g++")
set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS fennic)

# What Debian wants beside every package's files: the copyright and the
# changelog, compressed as for the manual pages. The changelog changes with
# each release only, so it is compressed when the build is configured.
set(debian_changelog ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_changelog})
execute_process(COMMAND ${GZIP_EXECUTABLE} -9n -c ${debian_changelog}
  OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
foreach(component IN ITEMS PROGRAMS DEV)
  string(TOLOWER ${component} component_name)
  install(FILES debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${component}_PACKAGE_NAME}
    COMPONENT ${component_name})
endforeach()

include(CPack)
