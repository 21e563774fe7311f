# SPDX-License-Identifier: MIT
# The four programs, in the one list that the install, the tests and the
# page's module take them from: each executable's name and its main's source,
# relative to the project's source folder. The root project includes this
# file before its folders, the page's build where it compiles the mains.
set(z100_program_main_sources
  mandelbrot-explorer explorer/main.cpp
  mandelbrot-direct direct/main.cpp
  sierpinski-triangle triangle/main.cpp
  gfx-example examples/gfx_example.cpp)
set(Z100_PROGRAMS)
set(z100_rest ${z100_program_main_sources})
while(z100_rest)
  list(POP_FRONT z100_rest z100_program z100_source)
  list(APPEND Z100_PROGRAMS ${z100_program})
endwhile()
unset(z100_rest)
unset(z100_program)
unset(z100_source)
# The programs a desktop's menu shows: all but the library's example.
set(Z100_MENU_PROGRAMS ${Z100_PROGRAMS})
list(REMOVE_ITEM Z100_MENU_PROGRAMS gfx-example)

# The four programs' mains, each compiled under its own name (NAME_main:
# mandelbrot_explorer_main) for the targets of the calling folder, so that
# one executable holds them all: the page's module and the test of many runs
# in one process. `root` is the project's source folder; the sources are set
# in `out`.
function(z100_program_mains out root)
  set(mains ${z100_program_main_sources})
  set(sources)
  while(mains)
    list(POP_FRONT mains program source)
    string(REPLACE "-" "_" name ${program})
    set_source_files_properties(${root}/${source} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                                PROPERTIES COMPILE_DEFINITIONS main=${name}_main)
    list(APPEND sources ${root}/${source})
  endwhile()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# `out`: whether this build has every program's target (the native build;
# the page's builds none).
function(z100_programs_built out)
  foreach(program ${Z100_PROGRAMS})
    if(NOT TARGET ${program})
      set(${out} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

# Each program's path given to `target` as a string macro named after the
# program (mandelbrot-explorer: MANDELBROT_EXPLORER), and the program built
# before it.
function(z100_program_paths target)
  foreach(program ${Z100_PROGRAMS})
    if(TARGET ${program})
      string(REPLACE "-" "_" define ${program})
      string(TOUPPER ${define} define)
      target_compile_definitions(${target} PRIVATE ${define}="$<TARGET_FILE:${program}>")
      add_dependencies(${target} ${program})
    endif()
  endforeach()
endfunction()
