// SPDX-License-Identifier: MIT
// The outside program (outside/outside.c) compiled as C++ in this tree and
// linked with the library as the project's programs link it: the same calls
// through the headers' C++ side, to compare with its C builds against the
// installed package.
#include "outside/outside.c"
