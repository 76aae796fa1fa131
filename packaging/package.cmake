# The Debian package: cpack -G DEB in the build directory packs what the
# install rules above install, under /usr, with stripped programs and the
# dependencies dpkg-shlibdeps finds.
set(CPACK_PACKAGE_NAME fennic)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Valdane)
set(CPACK_PACKAGE_CONTACT "Fennic maintainers <maintainers@fennic.invalid>")
# Debian's checker refuses a synopsis that begins with the package's name.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time kernel example nodes and their trace viewer")
set(CPACK_PACKAGE_DESCRIPTION
    "Fennic is a small real-time kernel whose nodes run as console programs and\n"
    "talk to each other over TCP links. This package holds Station1 and Station2,\n"
    "the two nodes of its example application, which record their kernel's events\n"
    "and write them as trace files, and Tessary, the desktop viewer for those\n"
    "files: tasks, hubs, events, a time chart of the nodes side by side and task\n"
    "statistics.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins at run time, where dpkg-shlibdeps cannot see
# them; the help viewer is a program of its own, started on demand.
if(FENNIC_BUILD_VIEWER)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS assistant-qt6)
endif()

# What Debian wants beside every package's files: the copyright and the
# changelog, compressed as for the manual pages. The changelog changes with
# each release only, so it is compressed when the build is configured.
set(debian_changelog ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_changelog})
execute_process(COMMAND ${GZIP_EXECUTABLE} -9n -c ${debian_changelog}
  OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})

include(CPack)
