# One library per subsystem, built from the sources of its folder.
function(crackbem_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC crackbem_options ${ARG_DEPENDS})
  else()
    # A subsystem whose routines are not written yet.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE crackbem_options ${ARG_DEPENDS})
  endif()
endfunction()
