# fennic_add_system(NAME <system> DESCRIPTION <file.yaml> NODES <node...> SOURCES <files...>)
#
# Builds a system from its description: fennic-gen writes every node's
# tables, identifier header, entities file and main into the system's
# directory, <current binary dir>/<system>, again whenever the description
# changes, and every node becomes a program of the node's name there, made
# of the generated files, the application's SOURCES (each node links all of
# them; an entry function none defines is a link error naming it) and the
# `fennic` library. NODES names the description's nodes in its order; the
# generator refuses a description that names others. The program targets are
# <system>_<node>; <system>_tables is the generation step.
function(fennic_add_system)
  cmake_parse_arguments(ARG "" "NAME;DESCRIPTION" "NODES;SOURCES" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_DESCRIPTION OR NOT ARG_NODES)
    message(FATAL_ERROR "fennic_add_system needs NAME, DESCRIPTION and NODES")
  endif()
  get_filename_component(description ${ARG_DESCRIPTION} ABSOLUTE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME})
  string(REPLACE ";" "," node_list "${ARG_NODES}")

  set(generated_files)
  foreach(node IN LISTS ARG_NODES)
    list(APPEND generated_files ${dir}/${node}_config.cpp ${dir}/${node}_links.cpp ${dir}/${node}_main.cpp
         ${dir}/${node}_ids.h)
  endforeach()
  # fennic-gen leaves files whose content is unchanged alone; touching them
  # tells the build they are up to date with the description.
  add_custom_command(OUTPUT ${generated_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND fennic-gen ${description} --out ${dir} --nodes ${node_list}
    COMMAND ${CMAKE_COMMAND} -E touch ${generated_files}
    DEPENDS fennic-gen ${description}
    COMMENT "Generating the tables of system ${ARG_NAME}"
    VERBATIM)
  add_custom_target(${ARG_NAME}_tables DEPENDS ${generated_files})

  foreach(node IN LISTS ARG_NODES)
    set(program ${ARG_NAME}_${node})
    add_executable(${program} ${dir}/${node}_main.cpp ${dir}/${node}_config.cpp ${dir}/${node}_links.cpp
                   ${ARG_SOURCES})
    target_include_directories(${program} PRIVATE ${dir})
    target_link_libraries(${program} PRIVATE fennic_node_command_line fennic_node_common fennic fennic_warnings)
    set_target_properties(${program} PROPERTIES OUTPUT_NAME ${node} RUNTIME_OUTPUT_DIRECTORY ${dir})
    add_dependencies(${program} ${ARG_NAME}_tables)
  endforeach()
endfunction()
