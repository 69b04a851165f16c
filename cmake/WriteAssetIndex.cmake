# cmake -DROOT=<folder> -P WriteAssetIndex.cmake
# Writes ROOT/index.txt: every file below ROOT, one '/'-separated relative path a line, in name
# order. The game lists an asset root from it where the root is no folder (inside an Android
# package). The file is only rewritten when the list changes.
if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "WriteAssetIndex: ROOT must be a folder, not '${ROOT}'")
endif()
file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/*")
list(REMOVE_ITEM files index.txt)
list(FILTER files EXCLUDE REGEX "(^|/)[.]|[.]tmp$")
list(SORT files)
set(text "")
foreach(f IN LISTS files)
  string(APPEND text "${f}\n")
endforeach()
set(old "")
if(EXISTS "${ROOT}/index.txt")
  file(READ "${ROOT}/index.txt" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${ROOT}/index.txt" "${text}")
endif()
