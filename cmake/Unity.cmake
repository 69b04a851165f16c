# Unity build: -DTIDELARK_UNITY=ON compiles each layer's library in batches of its source files, so
# the headers and templates they share are parsed and instantiated once a batch instead of once a
# file (under the sanitizers the layers then build in a little over half the time). CI builds this
# way; day-to-day builds stay file by file, where an edit recompiles one file, not its batch. The
# tests stay file by file too: their file-scope using-declarations of fixtures with the same name
# (Level, kFrame, GameData) would meet in a batch.
option(TIDELARK_UNITY "Compile each layer in batches of source files (a unity build)" OFF)

# tidelark_unity(TARGET [ALONE FILE...]): TARGET built in batches when TIDELARK_UNITY is on; the
# files named (relative to the target's folder) are compiled on their own. A batch is one
# translation unit: two files with a file-local helper of the same name, a using-declaration that
# meets a type of the same name from another file, or a class of the .cpp holding a file-local
# type (GCC's -Wsubobject-linkage, once the .cpp is included) do not build together.
function(tidelark_unity target)
  if(NOT TIDELARK_UNITY)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ALONE")
  get_target_property(dir ${target} SOURCE_DIR)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  foreach(file IN LISTS arg_ALONE)
    set_source_files_properties(${dir}/${file} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
