# Makes BUNDLE_DIR a copy of ASSETS_DIR (less the devserver's world) with
# FONT_FILE linked as font/default.ttf. Copies only what changed and drops files that left assets/.
# cmake -DASSETS_DIR=... -DBUNDLE_DIR=... -DFONT_FILE=... -P AssembleBundle.cmake
cmake_minimum_required(VERSION 3.21)
foreach(var ASSETS_DIR BUNDLE_DIR FONT_FILE)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "AssembleBundle: ${var} is not set")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${ASSETS_DIR}")
  message(FATAL_ERROR "AssembleBundle: no assets folder at ${ASSETS_DIR}")
endif()

set(font_link "font/default.ttf")
file(MAKE_DIRECTORY "${BUNDLE_DIR}")

file(GLOB_RECURSE asset_files RELATIVE "${ASSETS_DIR}" "${ASSETS_DIR}/*")
# The devserver's world is the server's, not the client's.
list(FILTER asset_files EXCLUDE REGEX "^devserver/")
foreach(rel IN LISTS asset_files)
  get_filename_component(dir "${BUNDLE_DIR}/${rel}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${ASSETS_DIR}/${rel}" "${BUNDLE_DIR}/${rel}" ONLY_IF_DIFFERENT)
endforeach()

# Files that are no longer in assets/ leave the bundle too.
file(GLOB_RECURSE bundle_files RELATIVE "${BUNDLE_DIR}" LIST_DIRECTORIES false "${BUNDLE_DIR}/*")
foreach(rel IN LISTS bundle_files)
  if(NOT rel STREQUAL font_link AND NOT rel IN_LIST asset_files)
    file(REMOVE "${BUNDLE_DIR}/${rel}")
  endif()
endforeach()

# Folders left empty go too, deepest first.
file(GLOB_RECURSE bundle_dirs RELATIVE "${BUNDLE_DIR}" LIST_DIRECTORIES true "${BUNDLE_DIR}/*")
list(SORT bundle_dirs)
list(REVERSE bundle_dirs)
foreach(rel IN LISTS bundle_dirs)
  if(IS_DIRECTORY "${BUNDLE_DIR}/${rel}" AND NOT IS_SYMLINK "${BUNDLE_DIR}/${rel}")
    file(GLOB children "${BUNDLE_DIR}/${rel}/*")
    if(NOT children)
      file(REMOVE_RECURSE "${BUNDLE_DIR}/${rel}")
    endif()
  endif()
endforeach()

if(NOT EXISTS "${FONT_FILE}")
  message(WARNING "AssembleBundle: ${FONT_FILE} is missing (scripts/deps.sh installs fonts-wqy-microhei); "
                  "texts will not render")
endif()
file(MAKE_DIRECTORY "${BUNDLE_DIR}/font")
file(CREATE_LINK "${FONT_FILE}" "${BUNDLE_DIR}/${font_link}" SYMBOLIC)
