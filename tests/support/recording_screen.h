// SPDX-License-Identifier: MIT
// Test support: a screen that keeps every console byte and counts captures.
#pragma once
#include <string>

#include "platform/host_io.h"

namespace testing_support {

class RecordingScreen : public platform::Screen {
 public:
  void console_output(std::string_view bytes) override { text.append(bytes); }
  void capture(const platform::Machine&) override { ++captures; }
  std::string text;
  int captures = 0;
};

}  // namespace testing_support
