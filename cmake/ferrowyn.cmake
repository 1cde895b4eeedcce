# Helpers shared by the layer and test CMake files.

# ferrowyn_layer(NAME DIR DEPS...): a static library from DIR/src/*.cpp with
# public headers under DIR/include. New source files are picked up without
# editing any CMake file.
function(ferrowyn_layer name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/src/*.cpp)
  if(NOT sources)
    # A layer without sources yet still exists as a target for its dependants.
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${dir}/include)
  target_link_libraries(${name} PUBLIC ${ARGN})
  ferrowyn_fuzzed(${name})
endfunction()

# ferrowyn_tool(NAME SOURCES... LIBS ...): a command-line tool in tools/.
function(ferrowyn_tool name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
endfunction()
