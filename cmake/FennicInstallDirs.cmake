# Where an installation puts what the programs read at run time. The
# programs find these directories relative to their own (bin/), so an
# installation works under any prefix it is installed or unpacked to.
set(FENNIC_INSTALL_ENTITIESDIR ${CMAKE_INSTALL_DATADIR}/fennic)
set(TESSARY_INSTALL_HELPDIR ${CMAKE_INSTALL_DATADIR}/tessary)
# The development kit's CMake package, where find_package looks for it.
set(FENNIC_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Fennic)
set(FENNIC_INSTALL_FULL_ENTITIESDIR ${CMAKE_INSTALL_PREFIX}/${FENNIC_INSTALL_ENTITIESDIR})
set(TESSARY_INSTALL_FULL_HELPDIR ${CMAKE_INSTALL_PREFIX}/${TESSARY_INSTALL_HELPDIR})
