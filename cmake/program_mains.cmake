# SPDX-License-Identifier: MIT
# The four programs' mains, each compiled under its own name (NAME_main) for
# the targets of the calling folder, so that one executable holds them all:
# the page's module and the test of many runs in one process. `root` is the
# project's source folder; the sources are set in `out`.
function(z100_program_mains out root)
  set(mains
    mandelbrot_explorer_main ${root}/explorer/main.cpp
    mandelbrot_direct_main ${root}/direct/main.cpp
    sierpinski_triangle_main ${root}/triangle/main.cpp
    gfx_example_main ${root}/examples/gfx_example.cpp)
  set(sources)
  while(mains)
    list(POP_FRONT mains name source)
    set_source_files_properties(${source} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                                PROPERTIES COMPILE_DEFINITIONS main=${name})
    list(APPEND sources ${source})
  endwhile()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
