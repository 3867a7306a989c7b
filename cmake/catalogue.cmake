# The English catalogue and the sources it is made from. lupdate reads every marked text of the
# folders: tr() and QCoreApplication::translate() in the window layer, and PUMO_TRANSLATABLE in
# the core (base/translate.h), which it is told to read as one more spelling of Qt's own no-op
# mark. It finds includes from SOURCE_DIR, so a class's namespace is part of its context. The
# catalogue keeps no line numbers, so moving a text in its file leaves the catalogue alone.
#
#   cmake -DMODE=update|check -DLUPDATE=<lupdate> -DCATALOGUE=<file.ts> -DSOURCE_DIR=<folder>
#         -DFOLDERS=<a,b,...> [-DWORK=<scratch folder>] -P catalogue.cmake
#
# update: brings CATALOGUE in step with the texts of SOURCE_DIR's FOLDERS; a new text comes in
#   unfinished, for a translator to finish; a text no source has any more goes.
# check: does the same to a copy in WORK and fails when the copy differs from CATALOGUE (a text
#   is new or has vanished: the catalogue was not brought in step) or when an entry is
#   unfinished (the program would show that text in Japanese), naming the texts.
cmake_minimum_required(VERSION 3.25)
foreach(var MODE LUPDATE CATALOGUE SOURCE_DIR FOLDERS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "usage: cmake -DMODE=update|check -DLUPDATE=... -DCATALOGUE=... "
                        "-DSOURCE_DIR=... -DFOLDERS=a,b [-DWORK=...] -P catalogue.cmake")
  endif()
endforeach()

string(REPLACE "," ";" folders "${FOLDERS}")
set(inputs "")
foreach(folder IN LISTS folders)
  list(APPEND inputs "${SOURCE_DIR}/${folder}")
endforeach()

# Runs lupdate over the folders into `ts`.
function(run_lupdate ts)
  execute_process(
    COMMAND "${LUPDATE}" ${inputs} -I "${SOURCE_DIR}" -extensions cpp,h -locations none -no-obsolete -silent
            -source-language ja -target-language en
            -tr-function-alias QT_TRANSLATE_NOOP+=PUMO_TRANSLATABLE -ts "${ts}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${result}):\n${output}")
  endif()
endfunction()

# The context and source of every message of a catalogue's text, as "context: source" lines.
function(list_texts text out)
  set(found "")
  string(REGEX MATCHALL "<name>[^<]*</name>|<source>[^<]*</source>" parts "${text}")
  foreach(part IN LISTS parts)
    if(part MATCHES "^<name>([^<]*)</name>$")
      set(context "${CMAKE_MATCH_1}")
    elseif(part MATCHES "^<source>([^<]*)</source>$")
      list(APPEND found "${context}: ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "update")
  run_lupdate("${CATALOGUE}")
  return()
endif()
if(NOT MODE STREQUAL "check" OR NOT DEFINED WORK)
  message(FATAL_ERROR "MODE is update or check, and check needs WORK")
endif()

file(MAKE_DIRECTORY "${WORK}")
get_filename_component(name "${CATALOGUE}" NAME)
set(copy "${WORK}/${name}")
file(COPY_FILE "${CATALOGUE}" "${copy}")
run_lupdate("${copy}")
file(READ "${CATALOGUE}" committed)
file(READ "${copy}" updated)

set(faults "")
if(NOT committed STREQUAL updated)
  list_texts("${committed}" before)
  list_texts("${updated}" after)
  set(new ${after})
  list(REMOVE_ITEM new ${before})
  set(vanished ${before})
  list(REMOVE_ITEM vanished ${after})
  foreach(text IN LISTS new)
    string(APPEND faults "  new text: ${text}\n")
  endforeach()
  foreach(text IN LISTS vanished)
    string(APPEND faults "  vanished text: ${text}\n")
  endforeach()
  if(faults STREQUAL "")
    string(APPEND faults "  the file is laid out otherwise than lupdate writes it\n")
  endif()
endif()
# An unfinished entry: its source, then its translation marked unfinished.
string(REGEX MATCHALL "<name>[^<]*</name>|<source>[^<]*</source>[ \n]*<translation type=\"unfinished\""
       unfinished "${committed}")
foreach(part IN LISTS unfinished)
  if(part MATCHES "^<name>([^<]*)</name>$")
    set(context "${CMAKE_MATCH_1}")
  elseif(part MATCHES "^<source>([^<]*)</source>")
    string(APPEND faults "  unfinished: ${context}: ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(NOT faults STREQUAL "")
  message(FATAL_ERROR "${CATALOGUE} is not in step with the sources or not finished:\n"
                      "${faults}Bring it in step with `cmake --build <build> --target "
                      "update_translations`, then translate every unfinished entry.")
endif()
