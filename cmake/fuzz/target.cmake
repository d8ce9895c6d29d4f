# The statistics answer readers under libFuzzer (fuzz/*.cpp, one target each).
file(GLOB QUORVANE_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
foreach(fuzz_source IN LISTS QUORVANE_FUZZ_SOURCES)
  get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
  add_executable(${fuzz_name} ${fuzz_source})
  target_link_libraries(${fuzz_name} PRIVATE stats_model)
  target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
endforeach()
