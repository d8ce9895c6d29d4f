# ffmpeg is run from beside the executable only (binaries/ffmpeg and
# binaries/ffprobe of the application configuration), never from PATH. The
# build places links to Debian's programs beside the program and the test
# binaries, which all land in the build folder:
#
#   /usr/bin/ffmpeg  <-- ${CMAKE_BINARY_DIR}/ffmpeg
#   /usr/bin/ffprobe <-- ${CMAKE_BINARY_DIR}/ffprobe
#
# An installation places the same two links (or the programs) beside its
# executable.

find_program(QUORVANE_SYSTEM_FFMPEG ffmpeg PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(QUORVANE_SYSTEM_FFPROBE ffprobe PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/ffmpeg ${CMAKE_BINARY_DIR}/ffprobe
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${QUORVANE_SYSTEM_FFMPEG} ${CMAKE_BINARY_DIR}/ffmpeg
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${QUORVANE_SYSTEM_FFPROBE} ${CMAKE_BINARY_DIR}/ffprobe
  COMMENT "Linking ffmpeg and ffprobe beside the binaries"
  VERBATIM)
add_custom_target(quorvane_ffmpeg_links ALL DEPENDS ${CMAKE_BINARY_DIR}/ffmpeg ${CMAKE_BINARY_DIR}/ffprobe)

# Every executable of the project (program, tests, benchmarks) finds them
# once it is built.
cmake_language(DEFER CALL _quorvane_ffmpeg_links_for_all)
function(_quorvane_ffmpeg_links_for_all)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      add_dependencies(${t} quorvane_ffmpeg_links)
    endif()
  endforeach()
endfunction()
