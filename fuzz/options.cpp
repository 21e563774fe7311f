// SPDX-License-Identifier: MIT
// The option parser on any command line (arguments split at NUL bytes): it
// runs, asks for help or the version, or refuses with one line that is safe
// to print once made printable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "host/run/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"prog"};
  std::string current;
  for (std::size_t i = 0; i < size && args.size() < 64; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(char(data[i]));
    }
  }
  if (!current.empty()) args.push_back(current);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  host::Options options;
  std::string error;
  const host::ParseResult result = host::parse_options(int(args.size()), argv.data(), options, error);
  if (result == host::ParseResult::kError) {
    FUZZ_CHECK(!error.empty());
    for (const char c : host::printable(error)) FUZZ_CHECK(uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F);
  }
  if (result == host::ParseResult::kRun) {
    FUZZ_CHECK(options.scale <= 16);
    FUZZ_CHECK(options.pace <= 100000000);
    FUZZ_CHECK(options.screenshot.empty() || options.screenshot != options.dump);
  }
  return 0;
}
