# The public web roots that the statistics service client trusts, compiled
# into the program from the ca-certificates package's own Mozilla set:
#
#   /usr/share/ca-certificates/mozilla/*.crt --this file, script mode-->
#       ${CMAKE_BINARY_DIR}/generated/ca_roots.cpp
#
# Not the merged store /etc/ssl/certs/ca-certificates.crt: that one also holds
# the authorities a machine's administrator added, which must not be able to
# vouch for the statistics service. The program never reads a certificate
# store at run time; a new package version is picked up by the next build.
#
# This file is read twice: by the project (it then declares the rule), and by
# that rule itself in script mode (it then writes the source).

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT DEFINED QUORVANE_CA_DIR OR NOT DEFINED QUORVANE_CA_OUTPUT)
    message(FATAL_ERROR "QUORVANE_CA_DIR and QUORVANE_CA_OUTPUT must be set")
  endif()
  file(GLOB files "${QUORVANE_CA_DIR}/*.crt")
  list(SORT files)
  set(bundle "")
  foreach(f IN LISTS files)
    file(READ "${f}" one)
    string(APPEND bundle "${one}\n")
  endforeach()
  string(REPLACE "\r" "" bundle "${bundle}")
  string(REGEX MATCHALL "-----BEGIN CERTIFICATE-----[A-Za-z0-9+/=\n]+-----END CERTIFICATE-----" certificates "${bundle}")
  list(LENGTH certificates count)
  if(count EQUAL 0)
    message(FATAL_ERROR "no certificate in ${QUORVANE_CA_DIR} (install ca-certificates)")
  endif()

  set(out "// Generated from ${QUORVANE_CA_DIR}/*.crt by cmake/55-ca-bundle.cmake; do not edit.\n")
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

set(QUORVANE_CA_DIR /usr/share/ca-certificates/mozilla CACHE PATH
  "Folder of the public roots (*.crt, PEM) compiled into the statistics service client")
set(QUORVANE_CA_SOURCE ${CMAKE_BINARY_DIR}/generated/ca_roots.cpp)
file(GLOB QUORVANE_CA_FILES CONFIGURE_DEPENDS ${QUORVANE_CA_DIR}/*.crt)
if(NOT QUORVANE_CA_FILES)
  message(FATAL_ERROR "no certificate in ${QUORVANE_CA_DIR} (install ca-certificates)")
endif()

add_custom_command(
  OUTPUT ${QUORVANE_CA_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -DQUORVANE_CA_DIR=${QUORVANE_CA_DIR} -DQUORVANE_CA_OUTPUT=${QUORVANE_CA_SOURCE}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${QUORVANE_CA_FILES} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Embedding the public root certificates"
  VERBATIM)
target_sources(quorvane_infrastructure PRIVATE ${QUORVANE_CA_SOURCE})
