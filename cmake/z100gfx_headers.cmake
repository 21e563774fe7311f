# SPDX-License-Identifier: MIT
# The library's C headers as a program includes them, <z100gfx/gd.h>,
# <z100gfx/world.h> and <z100gfx/run.h>: copies of gfxlib/gd.h, world/world.h
# and capi/run.h themselves under include/z100gfx/ in the build folder, as
# they are installed, natively (capi/) and for the page (web/), whose
# gfx-example includes them. Sets z100gfx_headers (the files) and
# z100gfx_include (the folder that holds z100gfx/) in the caller's scope.
macro(z100gfx_stage_headers root)
  set(z100gfx_headers ${root}/gfxlib/gd.h ${root}/world/world.h ${root}/capi/run.h)
  set(z100gfx_include ${CMAKE_BINARY_DIR}/include)
  foreach(z100gfx_header ${z100gfx_headers})
    get_filename_component(z100gfx_name ${z100gfx_header} NAME)
    configure_file(${z100gfx_header} ${z100gfx_include}/z100gfx/${z100gfx_name} COPYONLY)
  endforeach()
endmacro()
