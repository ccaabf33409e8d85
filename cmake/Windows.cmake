# Small Windows programs, cross-built with Debian's MinGW compilers where they are installed: the
# stand-in engine for the Wine road, and the programs the tests and benchmarks run under Wine. The rest
# of the project is never cross-built. Found once: MENU_MINGW_CC_32 and MENU_MINGW_CC_64 (C).
find_program(MENU_MINGW_CC_32 i686-w64-mingw32-gcc)
find_program(MENU_MINGW_CC_64 x86_64-w64-mingw32-gcc)

# menu_windows_program(NAME BITS OUTPUT SOURCES source... [FLAGS flag...])
# Builds OUTPUT from C sources of the calling folder with the BITS (32 or 64) compiler, warnings as
# errors, as target NAME in the default build. Where that compiler is missing, says so and makes no
# target: a test that needs the program is then skipped.
function(menu_windows_program name bits output)
  cmake_parse_arguments(W "" "" "SOURCES;FLAGS" ${ARGN})
  set(cc ${MENU_MINGW_CC_${bits}})
  if(NOT cc)
    message(STATUS "No ${bits}-bit MinGW C compiler: ${name} is not built")
    return()
  endif()
  set(sources)
  foreach(s ${W_SOURCES})
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${s})
  endforeach()
  get_filename_component(dir ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                     COMMAND ${cc} -O2 -Wall -Wextra -Werror ${W_FLAGS} -o ${output} ${sources}
                     DEPENDS ${W_SOURCES}
                     COMMENT "Cross-compiling ${name} (${bits}-bit Windows)"
                     VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${output})
endfunction()
