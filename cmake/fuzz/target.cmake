# The readers of outside input under libFuzzer: one fuzz/<name>_fuzz.cpp per
# target, over the layers it reads (scripts/fuzz.sh runs them).
add_executable(stats_model_fuzz ${CMAKE_SOURCE_DIR}/fuzz/stats_model_fuzz.cpp)
target_link_libraries(stats_model_fuzz PRIVATE stats_model)

add_executable(bridge_message_fuzz ${CMAKE_SOURCE_DIR}/fuzz/bridge_message_fuzz.cpp)
target_link_libraries(bridge_message_fuzz PRIVATE quorvane_json)

# The lockfile parser alone, not the whole adapter layer (no TLS, no URLs).
file(GLOB QUORVANE_FUZZ_DOMAIN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/domain/*.cpp)
add_library(quorvane_fuzz_domain STATIC ${QUORVANE_FUZZ_DOMAIN_SOURCES})
quorvane_layer_root(quorvane_fuzz_domain domain ${CMAKE_SOURCE_DIR}/src/domain)
target_link_libraries(quorvane_fuzz_domain PUBLIC quorvane_json)
add_executable(lockfile_fuzz ${CMAKE_SOURCE_DIR}/fuzz/lockfile_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/src/infrastructure/lcu/lockfile.cpp)
quorvane_layer_root(lockfile_fuzz infrastructure ${CMAKE_SOURCE_DIR}/src/infrastructure PRIVATE)
target_link_libraries(lockfile_fuzz PRIVATE quorvane_fuzz_domain)

# Where a capture stops being whole: the box reader alone.
add_executable(mp4_layout_fuzz ${CMAKE_SOURCE_DIR}/fuzz/mp4_layout_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/src/infrastructure/ffmpeg/mp4_layout.cpp)
quorvane_layer_root(mp4_layout_fuzz infrastructure ${CMAKE_SOURCE_DIR}/src/infrastructure PRIVATE)
target_link_libraries(mp4_layout_fuzz PRIVATE quorvane_base)

foreach(fuzz_target IN ITEMS stats_model_fuzz bridge_message_fuzz lockfile_fuzz mp4_layout_fuzz)
  target_link_options(${fuzz_target} PRIVATE -fsanitize=fuzzer)
endforeach()
