# SPDX-License-Identifier: MIT
# The host's folders each add their own sources to the one library z100_host,
# natively (host/CMakeLists.txt) and in the page (web/CMakeLists.txt), so no
# host/ file is named outside its folder.
function(z100_host_folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  target_sources(z100_host PRIVATE ${sources})
endfunction()
