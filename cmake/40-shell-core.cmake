# The desktop shell's headless core (configuration, permission table, embedded
# interface assets, asset protocol helpers, accelerators) and the web interface
# build that feeds it.
#
#   ui/package-lock.json --npm ci--> ui/node_modules
#   ui/src, ui/index.html, configs --vite build--> ${CMAKE_BINARY_DIR}/ui-dist
#   ui-dist --embed_assets--> ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp
#
# Several build folders may share ui/node_modules; every npm/vite/vitest step
# takes a lock on ui/package-lock.json (exclusive for npm ci, shared otherwise),
# a file that none of them writes.

# Vite, Vitest and jsdom run on Node.js 20.19+, 22.13+ or 24+. When the
# machine's node is older (Debian 12 ships 18) or missing,
# scripts/install-deps.sh puts one in .tools/node; that one, when present, is
# the one used. Every step below runs with its folder first on PATH, because
# npm, npx and the tools' own scripts find their node through PATH.
set(QUORVANE_TOOLS_NODE_BIN ${CMAKE_SOURCE_DIR}/.tools/node/bin)
if(EXISTS ${QUORVANE_TOOLS_NODE_BIN}/node)
  set(QUORVANE_NODE ${QUORVANE_TOOLS_NODE_BIN}/node)
  set(QUORVANE_NPM ${QUORVANE_TOOLS_NODE_BIN}/npm)
  set(QUORVANE_NPX ${QUORVANE_TOOLS_NODE_BIN}/npx)
else()
  find_program(QUORVANE_NODE node)
  find_program(QUORVANE_NPM npm)
  find_program(QUORVANE_NPX npx)
endif()
foreach(tool NODE NPM NPX)
  if(NOT QUORVANE_${tool} OR NOT EXISTS ${QUORVANE_${tool}})
    string(TOLOWER ${tool} name)
    message(FATAL_ERROR " ${name} not found: the interface's build needs Node.js 20.19+, 22.13+ or 24+ with npm; bash scripts/install-deps.sh brings one")
  endif()
endforeach()
execute_process(COMMAND ${QUORVANE_NODE} --version
  OUTPUT_VARIABLE QUORVANE_NODE_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
  RESULT_VARIABLE QUORVANE_NODE_STATUS)
string(REGEX MATCH "^v([0-9]+)\\.([0-9]+)\\." QUORVANE_NODE_MATCHED "${QUORVANE_NODE_VERSION}")
set(QUORVANE_NODE_OK FALSE)
if(QUORVANE_NODE_STATUS EQUAL 0 AND QUORVANE_NODE_MATCHED)
  if((CMAKE_MATCH_1 EQUAL 20 AND CMAKE_MATCH_2 GREATER_EQUAL 19)
     OR (CMAKE_MATCH_1 EQUAL 22 AND CMAKE_MATCH_2 GREATER_EQUAL 13)
     OR CMAKE_MATCH_1 GREATER_EQUAL 24)
    set(QUORVANE_NODE_OK TRUE)
  endif()
endif()
if(NOT QUORVANE_NODE_OK)
  message(FATAL_ERROR " Node.js ${QUORVANE_NODE_VERSION} (${QUORVANE_NODE}) is too old for the interface's build tools, which need 20.19+, 22.13+ or 24+: bash scripts/install-deps.sh brings one into .tools/node")
endif()
get_filename_component(QUORVANE_NODE_BIN ${QUORVANE_NODE} DIRECTORY)
# npm's check for a newer npm of its own is noise in a build.
set(QUORVANE_WITH_NODE ${CMAKE_COMMAND} -E env --modify PATH=path_list_prepend:${QUORVANE_NODE_BIN}
  npm_config_update_notifier=false)
find_program(QUORVANE_FLOCK flock REQUIRED)

set(QUORVANE_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(QUORVANE_UI_DIST ${CMAKE_BINARY_DIR}/ui-dist)
set(QUORVANE_UI_LOCK ${QUORVANE_UI_DIR}/package-lock.json)
set(QUORVANE_NPM_STAMP ${CMAKE_BINARY_DIR}/ui-npm-ci.stamp)
set(QUORVANE_EMBEDDED_ASSETS ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)

# npm ci runs again when the lock changes, or when node_modules went away
# (npm keeps its own copy of the lock in node_modules/.package-lock.json).
add_custom_command(
  OUTPUT ${QUORVANE_NPM_STAMP} ${QUORVANE_UI_DIR}/node_modules/.package-lock.json
  COMMAND ${QUORVANE_WITH_NODE} ${QUORVANE_FLOCK} ${QUORVANE_UI_LOCK} ${QUORVANE_NPM} ci --no-audit --no-fund --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch ${QUORVANE_NPM_STAMP}
  DEPENDS ${QUORVANE_UI_LOCK} ${QUORVANE_UI_DIR}/package.json
  WORKING_DIRECTORY ${QUORVANE_UI_DIR}
  COMMENT "Installing the interface's npm packages (npm ci)"
  VERBATIM)

file(GLOB_RECURSE QUORVANE_UI_SOURCES CONFIGURE_DEPENDS ${QUORVANE_UI_DIR}/src/*)
set(QUORVANE_UI_CONFIGS
  ${QUORVANE_UI_DIR}/index.html
  ${QUORVANE_UI_DIR}/package.json
  ${QUORVANE_UI_DIR}/vite.config.ts
  ${QUORVANE_UI_DIR}/tsconfig.json)
add_custom_command(
  OUTPUT ${QUORVANE_UI_DIST}/index.html
  COMMAND ${QUORVANE_WITH_NODE} ${QUORVANE_FLOCK} --shared ${QUORVANE_UI_LOCK}
          ${QUORVANE_NPX} --no-install vite build --logLevel warn --outDir ${QUORVANE_UI_DIST} --emptyOutDir
  DEPENDS ${QUORVANE_NPM_STAMP} ${QUORVANE_UI_SOURCES} ${QUORVANE_UI_CONFIGS}
  WORKING_DIRECTORY ${QUORVANE_UI_DIR}
  COMMENT "Building the web interface (vite build)"
  VERBATIM)

# The generator shares the MIME table with the shell.
add_executable(quorvane_embed_assets tools/embed_assets.cpp src/shell/core/mime.cpp)
quorvane_layer_root(quorvane_embed_assets shell ${CMAKE_SOURCE_DIR}/src/shell PRIVATE)

add_custom_command(
  OUTPUT ${QUORVANE_EMBEDDED_ASSETS}
  COMMAND quorvane_embed_assets ${QUORVANE_UI_DIST} ${QUORVANE_EMBEDDED_ASSETS}
  DEPENDS quorvane_embed_assets ${QUORVANE_UI_DIST}/index.html
  COMMENT "Embedding the web interface"
  VERBATIM)

file(GLOB QUORVANE_SHELL_CORE_SOURCES CONFIGURE_DEPENDS
  src/shell/core/*.cpp ${CMAKE_SOURCE_DIR}/config/*.cpp)
# The generated table and the core's own sources stand on nothing of the
# program; keeping them in object libraries of their own lets the interface
# build run in parallel with the rest.
add_library(quorvane_embedded_assets OBJECT ${QUORVANE_EMBEDDED_ASSETS})
quorvane_layer_root(quorvane_embedded_assets shell ${CMAKE_SOURCE_DIR}/src/shell PRIVATE)
add_library(quorvane_shell_core_objects OBJECT ${QUORVANE_SHELL_CORE_SOURCES})
# The update feed and the public key its packages must verify against
# (Base64 of a minisign public-key file), compiled into the configuration.
set(QUORVANE_UPDATE_ENDPOINT "https://updates.quorvane.gg/updates/latest.json" CACHE STRING
  "HTTPS address of the update manifest")
set(QUORVANE_UPDATE_PUBKEY
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEZGNjIyRUQxRTQ2RDA2QzgKUldUSUJtM2swUzVpLzRRcXdxL3M2WmdjVEF6d1ZxMGp6VCttTnF1L3llMUFpR1FSd0lnQzRPY2QK"
  CACHE STRING "Base64 of the minisign public-key file that update packages are verified against")
set_source_files_properties(${CMAKE_SOURCE_DIR}/config/app_config.cpp PROPERTIES COMPILE_DEFINITIONS
  "QUORVANE_UPDATE_ENDPOINT=\"${QUORVANE_UPDATE_ENDPOINT}\";QUORVANE_UPDATE_PUBKEY=\"${QUORVANE_UPDATE_PUBKEY}\"")
quorvane_layer_root(quorvane_shell_core_objects shell ${CMAKE_SOURCE_DIR}/src/shell)
target_link_libraries(quorvane_shell_core_objects PUBLIC quorvane_base Boost::json Threads::Threads)

add_library(quorvane_shell_core STATIC
  $<TARGET_OBJECTS:quorvane_shell_core_objects> $<TARGET_OBJECTS:quorvane_embedded_assets>)
quorvane_layer_root(quorvane_shell_core shell ${CMAKE_SOURCE_DIR}/src/shell)
target_link_libraries(quorvane_shell_core PUBLIC quorvane_base Boost::json Threads::Threads)

# The interface's own unit tests.
enable_testing()
add_test(NAME ui_vitest
  COMMAND ${QUORVANE_FLOCK} --shared ${QUORVANE_UI_LOCK} ${QUORVANE_NPX} --no-install vitest run
  WORKING_DIRECTORY ${QUORVANE_UI_DIR})
set_tests_properties(ui_vitest PROPERTIES TIMEOUT 300 ENVIRONMENT "CI=true;NO_COLOR=1;npm_config_update_notifier=false"
  ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${QUORVANE_NODE_BIN}")

# Parts of the interface's types are written from native tables by a tool of
# tools/: `ninja <name>` refreshes the checked-in copy ui/src/api/<file> and
# the test <name>_current fails while that copy is behind the tables.
function(quorvane_ts_generator name source file)
  get_filename_component(tool ${source} NAME_WE)
  set(tool quorvane_${tool})
  add_executable(${tool} ${source})
  target_link_libraries(${tool} PRIVATE ${ARGN})
  add_custom_target(${name}
    COMMAND ${tool} ${QUORVANE_UI_DIR}/src/api/${file}
    COMMENT "Writing ui/src/api/${file} from the native tables"
    VERBATIM)
  add_test(NAME ${name}_current COMMAND ${tool} --check ${QUORVANE_UI_DIR}/src/api/${file})
endfunction()

# The records, from their field tables.
quorvane_ts_generator(ui_records tools/ts_records.cpp records.generated.ts stats_model quorvane_domain)
# The commands (names, argument keys and types, answers), from the table
# that dispatch reads (lib/command_table.hpp).
quorvane_ts_generator(ui_commands tools/ts_commands.cpp commands.generated.ts quorvane_lib)

# The interface's types, checked by the compiler.
add_test(NAME ui_typecheck
  COMMAND ${QUORVANE_FLOCK} --shared ${QUORVANE_UI_LOCK} ${QUORVANE_NPX} --no-install tsc -p .
  WORKING_DIRECTORY ${QUORVANE_UI_DIR})
set_tests_properties(ui_typecheck PROPERTIES TIMEOUT 300 ENVIRONMENT "NO_COLOR=1;npm_config_update_notifier=false"
  ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${QUORVANE_NODE_BIN}")
