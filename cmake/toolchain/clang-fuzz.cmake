# Toolchain of the fuzzing build (scripts/fuzz.sh): clang 16 or later, which
# has libFuzzer; $CXX_FUZZ names another clang++. The JSON layer needs
# std::expected, which libstdc++ 12 gives clang from 16 on.
set(QUORVANE_FUZZ ON CACHE BOOL "Build the libFuzzer target only" FORCE)
if(DEFINED ENV{CXX_FUZZ} AND NOT "$ENV{CXX_FUZZ}" STREQUAL "")
  set(CMAKE_CXX_COMPILER "$ENV{CXX_FUZZ}")
else()
  find_program(QUORVANE_FUZZ_CXX NAMES clang++-19 clang++-18 clang++-17 clang++-16 REQUIRED)
  set(CMAKE_CXX_COMPILER ${QUORVANE_FUZZ_CXX})
endif()
string(REPLACE "clang++" "clang" QUORVANE_FUZZ_CC "${CMAKE_CXX_COMPILER}")
set(CMAKE_C_COMPILER ${QUORVANE_FUZZ_CC})
# Fast enough to fuzz, with line information for the findings.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g" CACHE STRING "" FORCE)
