// SPDX-License-Identifier: MIT
// Marks a function that never gives a page's event loop its thread: it draws,
// counts or presents and returns, reaching no turn, key wait or pause. The
// page's build rewrites every function that might be on the stack when the
// program hands the page its thread, and it takes any function that makes an
// indirect call (a driver table's, say) to be such a one; it leaves the
// functions so marked as compiled, so that the picture's inner loop runs
// without the rewriting's checks. The mark is a tag in the function's name
// there (web/CMakeLists.txt names the tag, not the functions, but for the
// library's C entries gd_plot and gd_set_color: a C name carries no tag), and
// nothing elsewhere. A marked function that could reach a turn would break the
// page's runs: mark only what plainly cannot.
#pragma once

#ifndef Z100_NEVER_YIELDS
#if defined(__EMSCRIPTEN__)
#define Z100_NEVER_YIELDS __attribute__((abi_tag("z100_never_yields")))
#else
#define Z100_NEVER_YIELDS
#endif
#endif
