// SPDX-License-Identifier: MIT
// For the layer's tests only: the state lives for the whole program, so a test
// that wants program-start conditions asks for them here.
#pragma once

namespace world {

// Puts the layer's state, wc_status included, back to all zero.
void reset_for_test();

}  // namespace world
