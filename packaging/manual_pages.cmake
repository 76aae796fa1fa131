# The manual pages: one scdoc source per installed program in docs/man, made
# into a page (NAME.1, what the tests render) and its gzip -9n copy (what is
# installed, as Debian wants it) by the target manual_pages, part of the
# default build. Every page is built, so that each source is checked while
# its program is still being written; a page is installed with its program.
find_program(SCDOC_EXECUTABLE scdoc REQUIRED)
find_program(GZIP_EXECUTABLE gzip REQUIRED)

# The programs with a page; each page's source is docs/man/<program>.1.scd.
set(FENNIC_MANUAL_PROGRAMS Station1 Station2 Tessary fennic-gen fennic-run)
# The programs of the development kit; their pages go with them.
set(FENNIC_KIT_PROGRAMS fennic-gen fennic-run)
# The date the pages carry: that of the release they describe (the latest
# entry of debian/changelog), the same in every build.
set(FENNIC_MANUAL_DATE_EPOCH 1797508800)

set(manual_dir ${CMAKE_CURRENT_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${manual_dir})
set(manual_files)
# For the tests: a line per page, its program's name, the page, and the
# program when the build makes it (empty otherwise), tab-separated.
set(manual_list "")
foreach(program IN LISTS FENNIC_MANUAL_PROGRAMS)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${program}.1.scd)
  set(page ${manual_dir}/${program}.1)
  add_custom_command(OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${FENNIC_MANUAL_DATE_EPOCH}
            ${SCDOC_EXECUTABLE} < ${source} > ${page}
    COMMAND ${GZIP_EXECUTABLE} -9nkf ${page}
    DEPENDS ${source}
    COMMENT "Manual page ${program}(1)")
  list(APPEND manual_files ${page} ${page}.gz)
  if(TARGET ${program})
    set(component programs)
    if(program IN_LIST FENNIC_KIT_PROGRAMS)
      set(component dev)
    endif()
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
    string(APPEND manual_list "${program}\t${page}\t$<TARGET_FILE:${program}>\n")
  else()
    string(APPEND manual_list "${program}\t${page}\t\n")
  endif()
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${manual_files})
file(GENERATE OUTPUT ${manual_dir}/pages.tsv CONTENT "${manual_list}")
# An installation after ./run.sh's build holds the pages too.
add_dependencies(demo_programs manual_pages)
