# The game data: assets/ compiled by tools/data_compile into <build>/data, then packed
# by tools/qva into <build>/ferrowyn.qva. Part of every build: the target ferrowyn_data
# is in ALL, and programs that read data depend on it (ferrowyn_uses_data).
#
# The programs find the archive in their working directory (run them from the build
# folder) or, without one, the data folder beside the executable.

file(GLOB_RECURSE ferrowyn_asset_sources CONFIGURE_DEPENDS
  LIST_DIRECTORIES false ${CMAKE_SOURCE_DIR}/assets/*)
list(FILTER ferrowyn_asset_sources EXCLUDE REGEX "/\\.[^/]*$")

set(FERROWYN_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(FERROWYN_ARCHIVE ${CMAKE_BINARY_DIR}/ferrowyn.qva)
set(ferrowyn_data_stamp ${CMAKE_BINARY_DIR}/data.stamp)

# Sanitized tools run during the build; system libraries' leaks are not theirs to report.
set(ferrowyn_tool_env
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")

add_custom_command(
  OUTPUT ${ferrowyn_data_stamp}
  COMMAND ${CMAKE_COMMAND} -E env ${ferrowyn_tool_env}
          $<TARGET_FILE:data_compile> build ${CMAKE_SOURCE_DIR}/assets ${FERROWYN_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${ferrowyn_data_stamp}
  DEPENDS data_compile ${ferrowyn_asset_sources}
  COMMENT "Compiling the game data into data/"
  VERBATIM)

add_custom_command(
  OUTPUT ${FERROWYN_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E env ${ferrowyn_tool_env}
          $<TARGET_FILE:qva> pack ${FERROWYN_DATA_DIR} ${FERROWYN_ARCHIVE}
  DEPENDS qva ${ferrowyn_data_stamp}
  COMMENT "Packing data/ into ferrowyn.qva"
  VERBATIM)

add_custom_target(ferrowyn_data ALL DEPENDS ${FERROWYN_ARCHIVE})

# ferrowyn_uses_data(TARGET): the target is built after the data.
function(ferrowyn_uses_data target)
  add_dependencies(${target} ferrowyn_data)
endfunction()

# The engine demo reads the data it is started beside.
if(TARGET engine_demo)
  ferrowyn_uses_data(engine_demo)
endif()
