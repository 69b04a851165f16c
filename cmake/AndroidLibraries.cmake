# On Android the libraries come from their source releases, added by android/app/jni/CMakeLists.txt
# before this project; this file gives them the names the desktop build finds them under, so the
# rest of the build is the same on both.
foreach(target SDL2::SDL2 box2d nlohmann_json::nlohmann_json CURL::libcurl)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "The Android build needs the target ${target}: configure through "
                        "android/app/jni/CMakeLists.txt (docs/android.md)")
  endif()
endforeach()

function(tidelark_first_target out)
  foreach(candidate IN LISTS ARGN)
    if(TARGET ${candidate})
      set(${out} ${candidate} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "None of the targets ${ARGN} exists (docs/android.md)")
endfunction()
tidelark_first_target(sdl_image SDL2_image::SDL2_image-static SDL2_image::SDL2_image SDL2_image)
tidelark_first_target(sdl_mixer SDL2_mixer::SDL2_mixer-static SDL2_mixer::SDL2_mixer SDL2_mixer)
tidelark_first_target(vorbisfile Vorbis::vorbisfile vorbisfile)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::SDL2 PROPERTIES
                      INTERFACE_LINK_LIBRARIES "SDL2::SDL2;${sdl_image};${sdl_mixer}")
# The engine streams music through libvorbisfile where it finds it (src/engine/CMakeLists.txt).
add_library(PkgConfig::VORBISFILE INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::VORBISFILE PROPERTIES INTERFACE_LINK_LIBRARIES "${vorbisfile}")
set(VORBISFILE_FOUND TRUE)
if(NOT TARGET box2d::box2d)
  add_library(box2d::box2d ALIAS box2d)
endif()
