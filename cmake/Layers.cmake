# The code is in four layers, each a library that links only the layers below it:
#
#   engine  <-  monetization  <-  game  <-  app
#
# Every include names its layer's folder ("engine/core/World.h"), so a layer sees another's headers
# only through that folder. Each library gets an include root of its own in the build tree that
# holds just its folder, published to whoever links it: a header of a layer above is then not on
# the include path at all, and including one fails the build. tests/scripts/layers.sh draws the
# folder graph from the includes and fails on a back-arrow or a cycle as a second line.

# tidelark_layer(<folder> [EXCLUDE <file>...]), called from src/<folder>/CMakeLists.txt: the
# library tidelark_<folder>, built from every .cpp under that folder but the excluded ones.
function(tidelark_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
  set(source_dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${source_dir}/*.cpp)
  foreach(excluded IN LISTS arg_EXCLUDE)
    list(REMOVE_ITEM sources ${source_dir}/${excluded})
  endforeach()
  add_library(tidelark_${folder} STATIC ${sources})

  set(root ${PROJECT_BINARY_DIR}/layers/${folder})
  set(link ${root}/${folder})
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} target)
    if(NOT target STREQUAL source_dir)
      file(REMOVE ${link})
    endif()
  endif()
  if(NOT EXISTS ${link})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${source_dir} ${link} SYMBOLIC)
  endif()
  target_include_directories(tidelark_${folder} PUBLIC ${root})
endfunction()
