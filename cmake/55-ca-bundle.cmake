# The public web roots that the statistics service client trusts, compiled
# into the program from Debian's ca-certificates bundle:
#
#   /etc/ssl/certs/ca-certificates.crt --this file, script mode-->
#       ${CMAKE_BINARY_DIR}/generated/ca_roots.cpp
#
# The program never reads the system's certificate store at run time; a new
# bundle is picked up by the next build.
#
# This file is read twice: by the project (it then declares the rule), and by
# that rule itself in script mode (it then writes the source).

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT DEFINED QUORVANE_CA_BUNDLE OR NOT DEFINED QUORVANE_CA_OUTPUT)
    message(FATAL_ERROR "QUORVANE_CA_BUNDLE and QUORVANE_CA_OUTPUT must be set")
  endif()
  if(NOT EXISTS "${QUORVANE_CA_BUNDLE}")
    message(FATAL_ERROR "certificate bundle not found: ${QUORVANE_CA_BUNDLE} (install ca-certificates)")
  endif()
  file(READ "${QUORVANE_CA_BUNDLE}" bundle)
  string(REPLACE "\r" "" bundle "${bundle}")
  string(REGEX MATCHALL "-----BEGIN CERTIFICATE-----[A-Za-z0-9+/=\n]+-----END CERTIFICATE-----" certificates "${bundle}")
  list(LENGTH certificates count)
  if(count EQUAL 0)
    message(FATAL_ERROR "no certificate in ${QUORVANE_CA_BUNDLE}")
  endif()

  set(out "// Generated from ${QUORVANE_CA_BUNDLE} by cmake/55-ca-bundle.cmake; do not edit.\n")
  string(APPEND out "#include \"infrastructure/http_api/ca_roots.hpp\"\n\n")
  string(APPEND out "namespace quorvane::infrastructure::http_api {\n\n")
  string(APPEND out "namespace {\nconstexpr std::string_view kRoots[] = {\n")
  foreach(certificate IN LISTS certificates)
    string(APPEND out "R\"PEM(${certificate}\n)PEM\",\n")
  endforeach()
  string(APPEND out "};\n} // namespace\n\n")
  string(APPEND out "std::span<const std::string_view> builtin_root_certificates() { return kRoots; }\n\n")
  string(APPEND out "} // namespace quorvane::infrastructure::http_api\n")

  file(WRITE "${QUORVANE_CA_OUTPUT}" "${out}")
  return()
endif()

set(QUORVANE_CA_BUNDLE /etc/ssl/certs/ca-certificates.crt CACHE FILEPATH
  "PEM bundle of the public roots compiled into the statistics service client")
set(QUORVANE_CA_SOURCE ${CMAKE_BINARY_DIR}/generated/ca_roots.cpp)
if(NOT EXISTS ${QUORVANE_CA_BUNDLE})
  message(FATAL_ERROR "certificate bundle not found: ${QUORVANE_CA_BUNDLE} (install ca-certificates)")
endif()

add_custom_command(
  OUTPUT ${QUORVANE_CA_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -DQUORVANE_CA_BUNDLE=${QUORVANE_CA_BUNDLE} -DQUORVANE_CA_OUTPUT=${QUORVANE_CA_SOURCE}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${QUORVANE_CA_BUNDLE} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Embedding the public root certificates"
  VERBATIM)
target_sources(quorvane_infrastructure PRIVATE ${QUORVANE_CA_SOURCE})
