# The desktop shell on GTK 3 + WebKitGTK 4.1 and the program itself.
#
#   quorvane_shell   windows, web views, page bridge, URI schemes, the
#                    facilities that need GTK or nothing (over the platform
#                    layer only: no application, infrastructure or
#                    presentation header is on its include path)
#   quorvane         the executable: the program's entry, lib's facilities
#                    (updater, process control), lib and the shell
#   e2e_*            end-to-end tests (tests/e2e/*_test.cpp) that drive the
#                    real program through WebKitWebDriver under X

if(QUORVANE_BUILD_SHELL)
  pkg_check_modules(QUORVANE_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 keybinder-3.0 libsoup-3.0)

  file(GLOB QUORVANE_SHELL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/*.cpp)
  add_library(quorvane_shell STATIC ${QUORVANE_SHELL_SOURCES})
  target_link_libraries(quorvane_shell PUBLIC quorvane_shell_core quorvane_platform PkgConfig::QUORVANE_GTK)
  target_compile_options(quorvane_shell PRIVATE -Wno-missing-field-initializers)

  # --- end-to-end tests ---------------------------------------------------------
  find_program(QUORVANE_WEBDRIVER WebKitWebDriver PATHS /usr/bin /usr/libexec/webkit2gtk-4.1)
  file(GLOB QUORVANE_E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*_test.cpp)
  foreach(test_source IN LISTS QUORVANE_E2E_TESTS)
    get_filename_component(test_name ${test_source} NAME_WE)
    set(target e2e_${test_name})
    add_executable(${target} ${test_source})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e)
    target_link_libraries(${target} PRIVATE quorvane_test_support Boost::json Boost::system GTest::gtest
      GTest::gtest_main Threads::Threads)
    target_compile_definitions(${target} PRIVATE
      QUORVANE_PROGRAM="$<TARGET_FILE:quorvane>"
      QUORVANE_WEBDRIVER="${QUORVANE_WEBDRIVER}"
      QUORVANE_E2E_OUTPUT="${CMAKE_BINARY_DIR}/e2e-output"
      QUORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      QUORVANE_FAKE_PEER="$<TARGET_FILE:fake_peer>")
    # The fakes of the statistics service and the static-data hosts.
    add_dependencies(${target} quorvane fake_peer)
    # The update server, League client and statistics service stand-ins that
    # run inside the test.
    if(test_name MATCHES "^(updater|replays|watcher|hotkey|road_screens|shell|library_screens|history_screens)_test$")
      target_link_libraries(${target} PRIVATE quorvane_test_fixtures)
    endif()
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 240 LABELS e2e)
    # Every running program grabs the bookmark hotkey: the test that presses
    # it runs alone.
    if(test_name STREQUAL "hotkey_test")
      set_tests_properties(${target} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
else()
  # Without the shell the program cannot show anything; it still builds.
  add_library(quorvane_shell STATIC ${CMAKE_SOURCE_DIR}/src/shell/headless/no_shell.cpp)
  target_link_libraries(quorvane_shell PUBLIC quorvane_shell_core quorvane_platform)
endif()

# The shell calls start-up only through the hooks and facilities the entry
# hands it.
add_executable(quorvane ${CMAKE_SOURCE_DIR}/src/main.cpp ${QUORVANE_ENTRY_SOURCES})
target_link_libraries(quorvane PRIVATE quorvane_lib quorvane_shell)
# The benchmarks that drive the real window like the end-to-end tests.
cmake_language(DEFER CALL _quorvane_window_benches)
function(_quorvane_window_benches)
  if(NOT (QUORVANE_BUILD_SHELL AND TARGET quorvane))
    return()
  endif()
  foreach(bench replays_bench ui_foundation_bench road_bench)
    if(TARGET ${bench})
      target_include_directories(${bench} PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e)
      target_link_libraries(${bench} PRIVATE GTest::gtest)
      target_compile_definitions(${bench} PRIVATE
        QUORVANE_PROGRAM="$<TARGET_FILE:quorvane>"
        QUORVANE_WEBDRIVER="${QUORVANE_WEBDRIVER}"
        QUORVANE_E2E_OUTPUT="${CMAKE_BINARY_DIR}/e2e-output"
        QUORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        QUORVANE_FAKE_PEER="$<TARGET_FILE:fake_peer>"
        QUORVANE_UI_DIST="${QUORVANE_UI_DIST}")
      add_dependencies(${bench} quorvane fake_peer)
    endif()
  endforeach()
endfunction()

# The start-up test runs the built program.
cmake_language(DEFER CALL _quorvane_startup_test_needs_program)
function(_quorvane_startup_test_needs_program)
  if(TARGET shell_startup_test AND TARGET quorvane)
    add_dependencies(shell_startup_test quorvane)
  endif()
endfunction()
