// SPDX-License-Identifier: MIT
// The page's front end: the emulated screen drawn into the page's canvas, keys
// from the page's key events and buttons, and the turns at which the program
// gives the browser back its thread, so the page stays live while it runs.
#pragma once
#include <cstdint>
#include <memory>

#include "host/run/front_end.h"

namespace web {

// The user stops the run from the page (Ctrl-C, or a new run chosen while
// this one runs): it ends at once, as an interrupt ends a native run.
// `pace` answers at most that many input-status calls a second (0: as fast as
// the machine goes); the page's pace control can change it while it runs.
// `picture`, an explorer's (else null), is explored with the page's pointer.
// `program` names it in the command line that draws the picture shown.
std::unique_ptr<host::FrontEnd> make_page_front_end(uint32_t pace, const char* program,
                                                    const mandelbrot::PictureDescription* picture);

}  // namespace web
