# cmake -DFROM=<system directory> -DTO=<program directory> -P CopyEntities.cmake
#
# Copies the entities files fennic-gen wrote into FROM to TO, leaving those
# whose content is the same alone. A script, because the build knows the
# nodes by name, and the files are named by node number.
file(GLOB entities ${FROM}/Fennic_Node*.entities)
file(MAKE_DIRECTORY ${TO})
foreach(file IN LISTS entities)
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${TO}/${name} COPYONLY)
endforeach()
