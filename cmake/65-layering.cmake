# The layers' include rules, kept live: probes compiled as files of a layer
# (not part of `all`), and a test that builds them. Each layer's plain probe
# must compile; each wrong one includes a header the layer may not see and
# must fail to compile for want of it.
#
#   domain   lib/
#   shell    application/, infrastructure/, presentation/, lib/

# quorvane_layering_probe(<name> <layer target> <source> [<header out of reach>])
set(QUORVANE_LAYERING_ALLOWED "")
set(QUORVANE_LAYERING_WRONG "")
function(quorvane_layering_probe name layer source)
  set(target layering_probe_${name})
  add_library(${target} OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/layering/${source})
  target_link_libraries(${target} PRIVATE ${layer})
  if(ARGC GREATER 3)
    target_compile_definitions(${target} PRIVATE "QUORVANE_WRONG_INCLUDE=\"${ARGV3}\"")
    set(QUORVANE_LAYERING_WRONG "${QUORVANE_LAYERING_WRONG},${target}=${ARGV3}" PARENT_SCOPE)
  else()
    set(QUORVANE_LAYERING_ALLOWED "${QUORVANE_LAYERING_ALLOWED},${target}" PARENT_SCOPE)
  endif()
endfunction()

quorvane_layering_probe(allowed quorvane_domain domain_probe.cpp)
quorvane_layering_probe(wrong quorvane_domain domain_probe.cpp lib/dispatch.hpp)
if(QUORVANE_BUILD_SHELL)
  quorvane_layering_probe(shell_allowed quorvane_shell shell_probe.cpp)
  quorvane_layering_probe(shell_application quorvane_shell shell_probe.cpp application/use_cases/keep_recording.hpp)
  quorvane_layering_probe(shell_infrastructure quorvane_shell shell_probe.cpp infrastructure/updater/updater.hpp)
  quorvane_layering_probe(shell_presentation quorvane_shell shell_probe.cpp presentation/state/app_state.hpp)
  quorvane_layering_probe(shell_lib quorvane_shell shell_probe.cpp lib/shell_facilities.hpp)
endif()

add_test(NAME layering_wrong_include_fails
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} "-DALLOWED=${QUORVANE_LAYERING_ALLOWED}"
          "-DWRONG=${QUORVANE_LAYERING_WRONG}" -P ${CMAKE_SOURCE_DIR}/tests/layering/check.cmake)
# It runs the build tool in this build folder: never beside another build.
set_tests_properties(layering_wrong_include_fails PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
