# The Debian package: cpack -G DEB in the build directory packs what the
# install rules above install, under /usr, with stripped programs and the
# dependencies dpkg-shlibdeps finds.
set(CPACK_PACKAGE_NAME fennic)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Valdane)
set(CPACK_PACKAGE_CONTACT "Fennic maintainers <maintainers@fennic.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Fennic real-time kernel example nodes and the Tessary trace viewer")
set(CPACK_PACKAGE_DESCRIPTION
    "Station1 and Station2, the two nodes of the Fennic example application, which\n"
    "record their kernel's events and write them as trace files, and Tessary, the\n"
    "desktop viewer for those files: tasks, hubs, events, a time chart of the\n"
    "nodes side by side and task statistics.")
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

include(CPack)
