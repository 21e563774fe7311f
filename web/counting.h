// SPDX-License-Identifier: MIT
#pragma once

namespace mandelbrot {
class CountsElsewhere;
}

namespace web {

// The page's counting workers, for the pictures of the programs it runs.
mandelbrot::CountsElsewhere& page_counting();

}  // namespace web
