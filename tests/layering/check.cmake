# Builds the two layering probes of tests/layering in BUILD_DIR: the plain one
# must compile, the one that includes lib/ from the domain layer must fail
# for want of that header. Run by CTest as `cmake -P`.
foreach(var IN ITEMS BUILD_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} must be set")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layering_probe_allowed
  RESULT_VARIABLE allowed_rc OUTPUT_VARIABLE allowed_out ERROR_VARIABLE allowed_out)
if(NOT allowed_rc EQUAL 0)
  message(FATAL_ERROR "the domain layer's own includes do not compile:\n${allowed_out}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layering_probe_wrong
  RESULT_VARIABLE wrong_rc OUTPUT_VARIABLE wrong_out ERROR_VARIABLE wrong_out)
if(wrong_rc EQUAL 0)
  message(FATAL_ERROR "a domain file including lib/dispatch.hpp compiled: the layers are not enforced")
endif()
if(NOT wrong_out MATCHES "lib/dispatch\\.hpp: No such file or directory")
  message(FATAL_ERROR "the wrong include failed for another reason:\n${wrong_out}")
endif()
message(STATUS "lib/dispatch.hpp is out of the domain layer's reach")
