// SPDX-License-Identifier: MIT
// The C run entries: host::run_program with a C program's name, summary and
// operands.
#include "capi/run.h"

#include <string>
#include <vector>

#include "host/run/run.h"

namespace {

// --help's line for a program that gives none.
constexpr const char* kSummary = "Draws through the graphics device library z100gfx.";

// The C program's own check of its operands, for the one run of the process.
// (host::ProgramInfo's check is a plain function: it takes no context.)
z100gfx_take_operands c_take_operands = nullptr;

bool take_operands(const std::vector<std::string>& operands, std::string& error) {
  std::vector<const char*> words;
  words.reserve(operands.size() + 1);
  for (const std::string& word : operands) words.push_back(word.c_str());
  words.push_back(nullptr);
  char line[4096] = "";
  if (c_take_operands(int(operands.size()), words.data(), line, sizeof line) != 0) return true;
  line[sizeof line - 1] = '\0';  // whatever the program wrote there
  error = line;
  // Refused without a word of why: name what was refused.
  if (error.empty()) error = operands.empty() ? "an operand is needed" : "unusable operand '" + operands[0] + "'";
  return false;
}

}  // namespace

extern "C" int z100gfx_run_with_operands(int argc, char** argv, const char* name, const char* summary,
                                         const char* operands, z100gfx_take_operands take,
                                         int (*main_flow)(void)) {
  c_take_operands = take;
  const host::ProgramInfo info = {name, summary ? summary : kSummary, nullptr, operands,
                                  operands && take ? take_operands : nullptr};
  return host::run_program(argc, argv, info, main_flow);
}

extern "C" int z100gfx_run(int argc, char** argv, const char* name, int (*main_flow)(void)) {
  return z100gfx_run_with_operands(argc, argv, name, nullptr, nullptr, nullptr, main_flow);
}
