# fennic_add_system(NAME <system> DESCRIPTION <file.yaml> NODES <node...> SOURCES <files...>
#                   [TARGETS <target...>] [PROGRAM_DIRECTORIES <dir...>] [EXCLUDE_FROM_ALL])
#
# Builds a system from its description: fennic-gen writes every node's
# tables, identifier header, entities file and main into the system's
# directory, <current binary dir>/<system>, again whenever the description
# changes, and every node becomes a program of the node's name, made of the
# generated files, the application's SOURCES (each node links all of them;
# an entry function none defines is a link error naming it) and the `fennic`
# library. SOURCES are compiled once, into the object library
# <system>_sources that all the node programs share. NODES names the
# description's nodes in its order; the generator refuses a description that
# names others. <system>_tables is the generation step.
#
# TARGETS names the program targets, one per node in NODES' order (default
# <system>_<node>). PROGRAM_DIRECTORIES places the programs, one directory
# per node in NODES' order (default the system's directory); every program
# directory gets the entities files of all the system's nodes, where the
# host server looks for them. EXCLUDE_FROM_ALL leaves the programs out of
# the default build: they are built when asked for by name or by what
# depends on them.
#
# The function works the same in this build and in a project that found the
# installed kit (find_package(Fennic)): it names the generator and the
# libraries by their package names, Fennic::fennic-gen and Fennic::fennic.
#
# The system's directory also gets fennic-run.manifest, what fennic-run
# needs to run the system: the description, every node's program and, when
# the build has one or the installed package found one, Tessary.

# A cross build runs the node programs elsewhere, but fennic-gen here: it
# names a fennic-gen built for this machine.
set(FENNIC_GEN_EXECUTABLE "" CACHE FILEPATH
    "fennic-gen that generates the systems' tables; empty: the one this build makes or the installed kit holds (a cross build needs one built for the build machine)")

# Stops the configuration unless <values>, given for <keyword>, are one per node.
function(fennic_system_check_per_node keyword nodes values)
  list(LENGTH nodes node_count)
  list(LENGTH values value_count)
  if(NOT value_count EQUAL node_count)
    message(FATAL_ERROR "fennic_add_system: ${keyword} needs one value per node (${node_count}), not ${value_count}")
  endif()
endfunction()

function(fennic_add_system)
  cmake_parse_arguments(ARG "EXCLUDE_FROM_ALL" "NAME;DESCRIPTION" "NODES;SOURCES;TARGETS;PROGRAM_DIRECTORIES" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_DESCRIPTION OR NOT ARG_NODES)
    message(FATAL_ERROR "fennic_add_system needs NAME, DESCRIPTION and NODES")
  endif()
  if(FENNIC_GEN_EXECUTABLE)
    set(generator ${FENNIC_GEN_EXECUTABLE})
  elseif(CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "fennic_add_system: a cross build needs FENNIC_GEN_EXECUTABLE, a fennic-gen built for this machine")
  else()
    set(generator Fennic::fennic-gen)
  endif()
  get_filename_component(description ${ARG_DESCRIPTION} ABSOLUTE)
  # The generated files name their description relative to the source tree,
  # so that neither they nor what is built from them hold a path of this machine.
  file(RELATIVE_PATH description_in_sources ${CMAKE_SOURCE_DIR} ${description})
  if(description_in_sources MATCHES "^\\.\\./")
    set(description_in_sources ${description})
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME})
  string(REPLACE ";" "," node_list "${ARG_NODES}")
  if(ARG_TARGETS)
    fennic_system_check_per_node(TARGETS "${ARG_NODES}" "${ARG_TARGETS}")
    set(targets ${ARG_TARGETS})
  else()
    list(TRANSFORM ARG_NODES PREPEND "${ARG_NAME}_" OUTPUT_VARIABLE targets)
  endif()
  if(ARG_PROGRAM_DIRECTORIES)
    fennic_system_check_per_node(PROGRAM_DIRECTORIES "${ARG_NODES}" "${ARG_PROGRAM_DIRECTORIES}")
    set(program_dirs ${ARG_PROGRAM_DIRECTORIES})
  else()
    list(TRANSFORM ARG_NODES REPLACE ".+" "${dir}" OUTPUT_VARIABLE program_dirs)
  endif()

  set(generated_files)
  foreach(node IN LISTS ARG_NODES)
    list(APPEND generated_files ${dir}/${node}_config.cpp ${dir}/${node}_links.cpp ${dir}/${node}_main.cpp
         ${dir}/${node}_ids.h)
  endforeach()
  set(entities_copies)
  set(entities_dirs ${program_dirs})
  list(REMOVE_DUPLICATES entities_dirs)
  foreach(program_dir IN LISTS entities_dirs)
    if(NOT program_dir STREQUAL dir)
      list(APPEND entities_copies
           COMMAND ${CMAKE_COMMAND} -DFROM=${dir} -DTO=${program_dir} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CopyEntities.cmake)
    endif()
  endforeach()
  # fennic-gen leaves files whose content is unchanged alone; touching them
  # tells the build they are up to date with the description.
  add_custom_command(OUTPUT ${generated_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${generator} ${description_in_sources} --out ${dir} --nodes ${node_list}
    COMMAND ${CMAKE_COMMAND} -E touch ${generated_files}
    ${entities_copies}
    DEPENDS ${generator} ${description}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Generating the tables of system ${ARG_NAME}"
    VERBATIM)
  add_custom_target(${ARG_NAME}_tables DEPENDS ${generated_files})

  set(exclusion)
  if(ARG_EXCLUDE_FROM_ALL)
    set(exclusion EXCLUDE_FROM_ALL)
  endif()
  # The application's sources include every node's identifier header from
  # the system's directory and are the same for every node: compiled once.
  add_library(${ARG_NAME}_sources OBJECT ${exclusion} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME}_sources PRIVATE ${dir})
  # This build's warnings apply to its own systems, not to a user's.
  set(warnings $<TARGET_NAME_IF_EXISTS:fennic_warnings>)
  target_link_libraries(${ARG_NAME}_sources PRIVATE Fennic::fennic ${warnings})
  add_dependencies(${ARG_NAME}_sources ${ARG_NAME}_tables)

  set(manifest_programs)
  foreach(node program program_dir IN ZIP_LISTS ARG_NODES targets program_dirs)
    add_executable(${program} ${exclusion} ${dir}/${node}_main.cpp ${dir}/${node}_config.cpp
                   ${dir}/${node}_links.cpp)
    target_include_directories(${program} PRIVATE ${dir})
    target_link_libraries(${program} PRIVATE ${ARG_NAME}_sources Fennic::node_command_line Fennic::node_common
                          Fennic::fennic ${warnings})
    set_target_properties(${program} PROPERTIES OUTPUT_NAME ${node} RUNTIME_OUTPUT_DIRECTORY ${program_dir})
    add_dependencies(${program} ${ARG_NAME}_tables)
    string(APPEND manifest_programs "node ${node} $<TARGET_FILE:${program}>\n")
  endforeach()

  # The build's Tessary may be defined after the system, so whether there is
  # one is asked when the build files are written. $<TARGET_FILE> is expanded
  # even where its condition is false: it is given Tessary only when it exists.
  set(has_viewer "$<TARGET_EXISTS:Tessary>")
  set(viewer_entry "$<${has_viewer}:viewer $<TARGET_FILE:$<${has_viewer}:Tessary>>\n>")
  if(FENNIC_TESSARY_EXECUTABLE)
    string(APPEND viewer_entry "$<$<NOT:${has_viewer}>:viewer ${FENNIC_TESSARY_EXECUTABLE}\n>")
  endif()
  file(GENERATE OUTPUT ${dir}/fennic-run.manifest CONTENT
"# What fennic-run needs to run the system ${ARG_NAME}; written by fennic_add_system.
system ${ARG_NAME}
description ${description}
${manifest_programs}${viewer_entry}")
endfunction()
