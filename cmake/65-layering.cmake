# The layers' include rules, kept live: two probes compiled as files of the
# domain layer (not part of `all`), and a test that builds them. The probe
# that includes a lib/ header must fail to compile.
foreach(probe IN ITEMS allowed wrong)
  add_library(layering_probe_${probe} OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/layering/domain_probe.cpp)
  target_link_libraries(layering_probe_${probe} PRIVATE quorvane_domain)
endforeach()
target_compile_definitions(layering_probe_wrong PRIVATE QUORVANE_WRONG_INCLUDE)

add_test(NAME layering_wrong_include_fails
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -P ${CMAKE_SOURCE_DIR}/tests/layering/check.cmake)
# It runs the build tool in this build folder: never beside another build.
set_tests_properties(layering_wrong_include_fails PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
