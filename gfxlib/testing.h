// SPDX-License-Identifier: MIT
// For the library's own tests only: the library state lives for the whole
// program, so a test that wants program-start conditions asks for them here.
#pragma once

namespace gfx {

// Puts the library state, the built-in default blocks and every driver's
// persistent tables back to their values at program start.
void reset_for_test();

}  // namespace gfx
