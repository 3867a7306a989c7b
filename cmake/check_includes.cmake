# The include check: every file of a layer may include the headers of its own layer and of the
# layers it reaches, nothing above or beside it. The build's link order keeps calls going down;
# this keeps the declarations going down too, which a header-only dependency would slip past.
#
#   cmake -DMANIFEST=<layers.cmake> -DSOURCE_DIR=<source folder> -P check_includes.cmake
#
# The manifest (written at configure time) lists each target's files relative to SOURCE_DIR in
# PUMO_FILES_<target> and the targets it may reach in PUMO_REACH_<target>. A quoted include is
# resolved against SOURCE_DIR; one naming no file there (a generated header) is not checked,
# one naming a file that no layer lists is an error, so every header has an owner.
#
# Every folder belongs to one layer: a folder whose files two layers list is an error, so a
# folder name says which layer a file is in. The targets in PUMO_PROGRAMS (the program's entry,
# which lives with the layer it starts) are exempt. As the layers form a chain downward, no two
# folders can then include each other.
cmake_minimum_required(VERSION 3.25)
if(NOT MANIFEST OR NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DMANIFEST=... -DSOURCE_DIR=... -P check_includes.cmake")
endif()
include("${MANIFEST}")

foreach(target IN LISTS PUMO_TARGETS)
  foreach(file IN LISTS PUMO_FILES_${target})
    if(DEFINED "owner/${file}")
      message(SEND_ERROR "${file} is listed by both ${owner/${file}} and ${target}")
    endif()
    set("owner/${file}" ${target})
    if(target IN_LIST PUMO_PROGRAMS)
      continue()
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    if(DEFINED "folder/${folder}" AND NOT "${folder/${folder}}" STREQUAL target)
      message(SEND_ERROR "${folder}/ is split between ${folder/${folder}} and ${target} "
                         "(${file}): a folder holds one layer")
    endif()
    set("folder/${folder}" ${target})
  endforeach()
endforeach()

set(faults 0)
foreach(target IN LISTS PUMO_TARGETS)
  foreach(file IN LISTS PUMO_FILES_${target})
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
      if(NOT EXISTS "${SOURCE_DIR}/${header}")
        continue()
      endif()
      if(NOT DEFINED "owner/${header}")
        message(SEND_ERROR "${file} (${target}) includes ${header}, which no layer lists")
        math(EXPR faults "${faults} + 1")
        continue()
      endif()
      set(owner ${owner/${header}})
      if(owner STREQUAL target OR owner IN_LIST PUMO_REACH_${target})
        continue()
      endif()
      message(SEND_ERROR "${file} (${target}) includes ${header} of ${owner}, "
                         "which ${target} may not reach")
      math(EXPR faults "${faults} + 1")
    endforeach()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers")
endif()
