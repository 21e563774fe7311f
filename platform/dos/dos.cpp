// SPDX-License-Identifier: MIT
#include "platform/dos/dos.h"

#include <cstring>

namespace platform {

uint8_t dos_read_key() {
  Machine& m = machine();
  // Comes before the read, which may wait for a key; rt_read_line keeps the same order.
  m.before_key_wait();
  return m.keyboard.read().byte;
}

void dos_print_string(const char* text) {
  // Text without a '$' goes out up to its terminating zero.
  const char* end = std::strchr(text, '$');
  console_out(std::string_view(text, end ? std::size_t(end - text) : std::strlen(text)));
}

DosDate dos_get_date() { return machine().date(); }
DosTime dos_get_time() { return machine().time_of_day(); }

uint16_t dos_get_device_info(uint16_t handle) {
  return handle == 0 ? machine().stdin_device_info : 0x80D3;
}

void dos_set_device_info(uint16_t handle, uint16_t info) {
  // A set on any other handle is dropped; a get there still answers 80D3h.
  if (handle == 0) machine().stdin_device_info = info;
}

void dos_exit(uint8_t status) { machine().exit(status); }

void console_out(std::string_view bytes) {
  Machine& m = machine();
  for (const char c : bytes) m.console.write(uint8_t(c));
  if (m.screen()) {
    m.screen()->console_output(bytes);
    m.screen()->console_changed(m);
  }
  // Must follow console_changed, which gets the machine with the changes still recorded; outside
  // the test, so they are forgotten without a screen too.
  m.console.forget_changes();
}

}  // namespace platform
