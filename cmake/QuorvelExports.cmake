# SPDX-License-Identifier: MIT
# The export lists, derived at configure time from the one place each is written:
#  - the library's exports from src/frame/quorvel.def (name and ordinal), with each
#    function's argument count from its declaration in include/quorvel.h;
#  - the Linux layer's exports from the QPL_API declarations of its headers.
# Editing the .def or a header configures the build again.

# Writes `text` to `path` only when it differs, so that nothing rebuilds needlessly.
function(quorvel_write_if_changed path text)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${text}")
endfunction()

# names (in ordinal order) and ordinals of the .def file's EXPORTS lines "name @N".
function(quorvel_read_def def names_var ordinals_var)
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${def}")
  file(STRINGS "${def}" lines)
  set(pairs "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]+@([0-9]+)[ \t]*$")
      # Zero-padded ordinals sort as numbers.
      string(LENGTH "${CMAKE_MATCH_2}" digits)
      math(EXPR pad "6 - ${digits}")
      string(REPEAT "0" ${pad} zeros)
      list(APPEND pairs "${zeros}${CMAKE_MATCH_2}:${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(SORT pairs)
  set(names "")
  set(ordinals "")
  foreach(pair IN LISTS pairs)
    string(REPLACE ":" ";" parts "${pair}")
    list(GET parts 0 ordinal)
    list(GET parts 1 name)
    math(EXPR ordinal "${ordinal}")
    list(APPEND names ${name})
    list(APPEND ordinals ${ordinal})
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "${def} lists no exports")
  endif()
  set(${names_var} ${names} PARENT_SCOPE)
  set(${ordinals_var} ${ordinals} PARENT_SCOPE)
endfunction()

# The number of arguments of each function as the header declares it.
function(quorvel_argument_counts header names counts_var)
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")
  file(READ "${header}" text)
  set(counts "")
  foreach(name IN LISTS names)
    if(NOT text MATCHES "QUORVEL_CALL ${name}\\(([^)]*)\\)")
      message(FATAL_ERROR "${name} is exported by the .def file but not declared in ${header}")
    endif()
    string(STRIP "${CMAKE_MATCH_1}" arguments)
    if(arguments STREQUAL "void" OR arguments STREQUAL "")
      set(count 0)
    else()
      string(REGEX MATCHALL "," commas "${arguments}")
      list(LENGTH commas count)
      math(EXPR count "${count} + 1")
    endif()
    list(APPEND counts ${count})
  endforeach()
  set(${counts_var} ${counts} PARENT_SCOPE)
endfunction()

# The function names that lines starting with `marker` declare in the headers.
function(quorvel_declared_functions marker names_var)
  set(names "")
  foreach(header IN LISTS ARGN)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")
    file(STRINGS "${header}" lines REGEX "^${marker} ")
    foreach(line IN LISTS lines)
      if(line MATCHES "[ *]([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\(")
        list(APPEND names ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  set(${names_var} ${names} PARENT_SCOPE)
endfunction()

# A GNU ld version script that makes exactly `names` global.
function(quorvel_write_version_script path)
  set(text "/* Made by the build from the export list; not to be edited. */\n{\n  global:\n")
  foreach(name IN LISTS ARGN)
    string(APPEND text "    ${name};\n")
  endforeach()
  string(APPEND text "  local:\n    *;\n};\n")
  quorvel_write_if_changed("${path}" "${text}")
endfunction()

set(QUORVEL_DEF_FILE ${PROJECT_SOURCE_DIR}/src/frame/quorvel.def)
quorvel_read_def(${QUORVEL_DEF_FILE} QUORVEL_EXPORT_NAMES QUORVEL_EXPORT_ORDINALS)
quorvel_argument_counts(${PROJECT_SOURCE_DIR}/include/quorvel.h "${QUORVEL_EXPORT_NAMES}"
                        QUORVEL_EXPORT_ARGUMENT_COUNTS)
file(GLOB QUORVEL_PLATFORM_HEADERS ${PROJECT_SOURCE_DIR}/platform/include/*.h
     ${PROJECT_SOURCE_DIR}/platform/testing/*.h)
quorvel_declared_functions(QPL_API QUORVEL_PLATFORM_EXPORT_NAMES ${QUORVEL_PLATFORM_HEADERS})

set(QUORVEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
quorvel_write_version_script(${QUORVEL_GENERATED_DIR}/quorvel.map ${QUORVEL_EXPORT_NAMES})
quorvel_write_version_script(${QUORVEL_GENERATED_DIR}/quorvel_platform.map
                             ${QUORVEL_PLATFORM_EXPORT_NAMES})

# The same lists for the tests, as C++ tables.
set(table "// Made by the build from src/frame/quorvel.def, include/quorvel.h and the Linux\n")
string(APPEND table "// layer's headers; not to be edited.\n#pragma once\n\nnamespace quorvel_exports {\n\n")
string(APPEND table "struct Export {\n  const char *name;\n  int ordinal;\n  int argumentCount;\n};\n\n")
string(APPEND table "// In ordinal order.\nconst Export kLibrary[] = {\n")
foreach(name ordinal count IN ZIP_LISTS QUORVEL_EXPORT_NAMES QUORVEL_EXPORT_ORDINALS
        QUORVEL_EXPORT_ARGUMENT_COUNTS)
  string(APPEND table "    {\"${name}\", ${ordinal}, ${count}},\n")
endforeach()
string(APPEND table "};\n\n// In alphabetical order.\nconst char *const kPlatform[] = {\n")
foreach(name IN LISTS QUORVEL_PLATFORM_EXPORT_NAMES)
  string(APPEND table "    \"${name}\",\n")
endforeach()
string(APPEND table "};\n\n}  // namespace quorvel_exports\n")
quorvel_write_if_changed(${QUORVEL_GENERATED_DIR}/quorvel_export_list.h "${table}")
