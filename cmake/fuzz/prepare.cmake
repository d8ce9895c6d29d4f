# The fuzzing build's dependencies: Boost.JSON compiled from its sources with
# the same instrumentation as the rest, so that the fuzzer sees inside it.
find_package(Boost 1.81 REQUIRED)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUORVANE_FUZZ needs clang (-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain/clang-fuzz.cmake)")
endif()

# libstdc++ 12 offers std::expected only when __cpp_concepts is 202002; clang
# 16 to 18 implement what it needs (conditionally trivial special members)
# but still announce 201907.
execute_process(COMMAND ${CMAKE_COMMAND} -E echo __cpp_concepts
  COMMAND ${CMAKE_CXX_COMPILER} -std=c++2b -E -P -x c++ -
  OUTPUT_VARIABLE concepts OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "[^0-9]" "" concepts "${concepts}")
if(concepts LESS 202002)
  add_compile_options(-D__cpp_concepts=202002L -Wno-builtin-macro-redefined -Wno-macro-redefined)
endif()
add_compile_options(-fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
add_compile_definitions(BOOST_JSON_NO_LIB BOOST_CONTAINER_NO_LIB)

file(WRITE ${CMAKE_BINARY_DIR}/generated/boost_json.cpp "#include <boost/json/src.hpp>\n")
add_library(quorvane_fuzz_boost_json STATIC ${CMAKE_BINARY_DIR}/generated/boost_json.cpp)
target_link_libraries(quorvane_fuzz_boost_json PUBLIC Boost::headers)
add_library(Boost::json ALIAS quorvane_fuzz_boost_json)
add_library(quorvane_fuzz_boost_system INTERFACE)
target_link_libraries(quorvane_fuzz_boost_system INTERFACE Boost::headers)
add_library(Boost::system ALIAS quorvane_fuzz_boost_system)
