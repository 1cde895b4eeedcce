# Runs the playthrough driver on a route that must fail, and passes only when the driver ends with
# status 1 and its message names the route file and line, the area and the leader's tile.
#   cmake -D DRIVER=<playthrough> -D PROGRAM=<ferrowyn> -D DATA=<folder> -D ROUTE=<file>
#         -D LINE=<n> -D AREA=<name> -D TILE="<x> <y>" -P expect_failure.cmake
execute_process(COMMAND ${DRIVER} ${PROGRAM} ${DATA} ${ROUTE} RESULT_VARIABLE status OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("${out}${err}")

# The failed run keeps its temporary home for a person to look into; here it is only litter.
string(REGEX MATCH "last state: ([^\n]*/ferrowyn-playthrough-[0-9]+)/state.txt" kept "${err}")
if(kept)
  file(REMOVE_RECURSE "${CMAKE_MATCH_1}")
endif()

if(NOT status EQUAL 1)
  message(FATAL_ERROR "the driver ended with ${status}, not 1")
endif()
get_filename_component(route_name ${ROUTE} NAME)
string(REPLACE "." "\\." route_name "${route_name}")
foreach(expected "at ${route_name} line ${LINE}:" "area ${AREA}, leader's tile ${TILE} " "screenshot: ")
  if(NOT err MATCHES "${expected}")
    message(FATAL_ERROR "the failure does not name the place: no \"${expected}\"")
  endif()
endforeach()
