// SPDX-License-Identifier: MIT
// Test tool: a program that writes a file of console bytes to the console, in
// pieces of 1 to 13 bytes so sequences are split everywhere, then writes the
// console's cells to a file and waits for a key, so the screen can be read.
// Usage: console_stream STREAM CELLS [machine options]
//
// CELLS holds a first line "cursor ROW COLUMN shown 0|1 line25 0|1", then one
// line per console row 1-25: its 80 characters, a blank, its 80 foreground
// digits, a blank, its 80 background digits (as the cells show them, reverse
// video applied).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/run/run.h"
#include "platform/dos/dos.h"
#include "platform/machine.h"

namespace {

std::string g_stream;
const char* g_cells_path = nullptr;

bool write_cells(const platform::Console& con) {
  std::FILE* f = std::fopen(g_cells_path, "w");
  if (!f) return false;
  std::fprintf(f, "cursor %d %d shown %d line25 %d\n", con.row(), con.column(), con.cursor_shown() ? 1 : 0,
               con.line25() ? 1 : 0);
  for (int r = 1; r <= platform::Console::kRows; ++r) {
    std::string line;
    for (int c = 1; c <= platform::Console::kColumns; ++c) line += con.cell(r, c);
    line += ' ';
    for (int c = 1; c <= platform::Console::kColumns; ++c) line += char('0' + (con.colours(r, c) & 7));
    line += ' ';
    for (int c = 1; c <= platform::Console::kColumns; ++c) line += char('0' + ((con.colours(r, c) >> 4) & 7));
    std::fprintf(f, "%s\n", line.c_str());
  }
  return std::fclose(f) == 0;
}

int main_flow() {
  std::size_t piece = 1;
  for (std::size_t at = 0; at < g_stream.size(); at += piece, piece = piece % 13 + 1)
    platform::console_out(std::string_view(g_stream).substr(at, piece));
  // Written where nobody reads it first: a path of its own, then the name.
  const std::string temporary = std::string(g_cells_path) + ".tmp";
  const char* final_path = g_cells_path;
  g_cells_path = temporary.c_str();
  if (!write_cells(platform::machine().console) || std::rename(temporary.c_str(), final_path) != 0) return 1;
  platform::dos_read_key();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: console_stream STREAM CELLS [machine options]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "console_stream: cannot read %s\n", argv[1]);
    return 2;
  }
  g_stream.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  g_cells_path = argv[2];
  std::vector<char*> args{argv[0]};
  args.insert(args.end(), argv + 3, argv + argc);
  args.push_back(nullptr);
  static const host::ProgramInfo info{"console_stream", "writes a file of console bytes to the console"};
  return host::run_program(int(args.size() - 1), args.data(), info, main_flow);
}
