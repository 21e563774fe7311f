// The input-status service, counted for the page's pace control. The keyboard
// asks the front end for keys only about once a millisecond, so the front end
// alone cannot count the calls; the web module is linked with
// --wrap=<the service's symbol>, which sends every call through here first.
#include <cstdint>

#include "web/front_end.h"

#define INPUT_STATUS _ZN8platform16dos_input_statusEv  // platform::dos_input_status()
#define CONCAT2(a, b) a##b
#define CONCAT(a, b) CONCAT2(a, b)

extern "C" uint8_t CONCAT(__real_, INPUT_STATUS)();

extern "C" uint8_t CONCAT(__wrap_, INPUT_STATUS)() {
  web::before_input_status();
  return CONCAT(__real_, INPUT_STATUS)();
}
