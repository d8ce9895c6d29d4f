# Test support, linked by tests and benchmarks only, never by the program:
# the headless application, the statistics sample generator, the log
# capture, scratch folders and scoped environment variables.
file(GLOB QUORVANE_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(quorvane_test_support STATIC ${QUORVANE_TEST_SUPPORT_SOURCES})
target_include_directories(quorvane_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(quorvane_test_support PUBLIC quorvane_platform stats_model)

# Test fixtures: the fake peer (League client, game API, statistics service
# stand-in), the in-memory test certificate authority and the lockfile
# helpers, plus the standalone fake_peer program for end-to-end runs.
file(GLOB QUORVANE_FIXTURE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fixtures/*.cpp)
list(REMOVE_ITEM QUORVANE_FIXTURE_SOURCES ${CMAKE_SOURCE_DIR}/tests/fixtures/fake_peer_main.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/relaunch_recorder_main.cpp)
add_library(quorvane_test_fixtures STATIC ${QUORVANE_FIXTURE_SOURCES})
target_include_directories(quorvane_test_fixtures PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(quorvane_test_fixtures PUBLIC quorvane_test_support quorvane_base quorvane_json Boost::system
  Boost::json OpenSSL::SSL OpenSSL::Crypto PkgConfig::QUORVANE_SODIUM Threads::Threads)
# Coroutines over Beast are very heavy for g++ with full debug information
# (gigabytes per source); line tables are enough for a test fixture.
target_compile_options(quorvane_test_fixtures PRIVATE -g1)
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/unit/fake_peer_test.cpp PROPERTIES COMPILE_OPTIONS -g1)

add_executable(fake_peer ${CMAKE_SOURCE_DIR}/tests/fixtures/fake_peer_main.cpp)
target_link_libraries(fake_peer PRIVATE quorvane_test_fixtures)

# Records its own restart (the restart test runs it).
add_executable(relaunch_recorder ${CMAKE_SOURCE_DIR}/tests/fixtures/relaunch_recorder_main.cpp)
target_link_libraries(relaunch_recorder PRIVATE quorvane_lib)

# The fixture's own test runs the program; build it first. Deferred because
# the test targets are made after this file is read.
function(quorvane_fixture_test_dependencies)
  if(TARGET fake_peer_test)
    add_dependencies(fake_peer_test fake_peer)
  endif()
  if(TARGET restart_test)
    add_dependencies(restart_test relaunch_recorder)
  endif()
endfunction()
cmake_language(DEFER CALL quorvane_fixture_test_dependencies)
