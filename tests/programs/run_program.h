// SPDX-License-Identifier: MIT
// Test support: runs a built program as a user would, from a shell, and
// collects its exit status, standard output and error, and captures.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace programs {

struct Run {
  int status = -1;
  std::string out, err;
  std::vector<uint8_t> dump;  // the planes C000h, D000h, E000h when --dump-video was asked
};

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Single quotes for the shell.
inline std::string quote(const std::string& s) {
  std::string q(1, '\'');
  for (const char c : s) {
    if (c == '\'') q.append("'\\''");
    else q.push_back(c);
  }
  q.push_back('\'');
  return q;
}

class Workdir {
 public:
  Workdir() {
    char tmpl[] = "/tmp/z100-test-XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (d) dir_ = d;
  }
  ~Workdir() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// Runs `program args...` with standard input from `input` (a file with that
// content; "" gives an empty file, as /dev/null would), with --dump-video.
inline Run run(const char* program, const std::vector<std::string>& args, const std::string& input = "",
               bool dump = true) {
  Workdir w;
  Run r;
  const auto in = w.path() / "in", out = w.path() / "out", err = w.path() / "err", video = w.path() / "video";
  std::ofstream(in, std::ios::binary) << input;
  std::string cmd = quote(program);
  cmd += " --display=none";
  if (dump) cmd.append(" --dump-video ").append(quote(video.string()));
  for (const auto& a : args) cmd.append(" ").append(quote(a));
  cmd.append(" < ").append(quote(in.string()));
  cmd.append(" > ").append(quote(out.string()));
  cmd.append(" 2> ").append(quote(err.string()));
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_file(out);
  r.err = read_file(err);
  const std::string v = read_file(video);
  r.dump.assign(v.begin(), v.end());
  return r;
}

}  // namespace programs
