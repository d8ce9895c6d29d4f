# Builds the layering probes of tests/layering in BUILD_DIR: each of ALLOWED
# (",target,...") must compile; each of WRONG (",target=header,...") includes
# a header out of its layer's reach and must fail for want of that header.
# Run by CTest as `cmake -P`.
foreach(var IN ITEMS BUILD_DIR ALLOWED WRONG)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} must be set")
  endif()
endforeach()

string(REGEX REPLACE "^," "" allowed "${ALLOWED}")
string(REPLACE "," ";" allowed "${allowed}")
foreach(target IN LISTS allowed)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${target}: a layer's own includes do not compile:\n${out}")
  endif()
endforeach()

string(REGEX REPLACE "^," "" wrong "${WRONG}")
string(REPLACE "," ";" wrong "${wrong}")
list(LENGTH wrong count)
if(count EQUAL 0)
  message(FATAL_ERROR "no wrong include to check")
endif()
foreach(probe IN LISTS wrong)
  string(REPLACE "=" ";" parts "${probe}")
  list(GET parts 0 target)
  list(GET parts 1 header)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${target}: including ${header} compiled: the layers are not enforced")
  endif()
  string(REPLACE "." "\\." header_pattern "${header}")
  if(NOT out MATCHES "${header_pattern}: No such file or directory")
    message(FATAL_ERROR "${target}: including ${header} failed for another reason:\n${out}")
  endif()
  message(STATUS "${target}: ${header} is out of the layer's reach")
endforeach()
