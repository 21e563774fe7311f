// SPDX-License-Identifier: MIT
// Captures written while another user swaps the names they are written to.
//
//   capture_races [IN_PLACE_RUNS [RESOLVED_RUNS]]   (default 150 and 150)
//
// 1. In place: in a sticky folder anyone may write, another user's file of
//    mode 0666 is written in place (the rename over it is refused), while that
//    user swaps the name, as fast as they can, between the file and a link to
//    a file of the writer's. The writer's file may be replaced through a link
//    the check saw (a new file at its name), but never written into through one
//    swapped in after it (the same file with new content).
// 2. Resolved once: in the writer's own folder, a link the writer names is
//    swapped between a file of the writer's and a file of another user's (mode
//    0644) that the writer may replace but not write. That file is never
//    replaced, nor changed.
//
// Each run is one capture, written by a process of its own as the user
// nobody, with the swapper running throughout; a run that is refused says so
// in one line and changes nothing. Exits 0 when no run went wrong, 1 when one
// did, and 77 (skipped) where this cannot run: it needs root, to act as two
// users.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/captures/capture_file.h"

namespace {

constexpr uid_t kWriter = 65534;  // nobody
constexpr gid_t kWriterGroup = 65534;

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Makes `path` a new file holding `text`, of `owner` with `mode`; its inode.
ino_t make_file(const std::string& path, const std::string& text, uid_t owner, mode_t mode) {
  const std::string fresh = path + ".new";
  std::ofstream(fresh, std::ios::binary) << text;
  if (::chown(fresh.c_str(), owner, owner == 0 ? 0 : kWriterGroup) != 0 || ::chmod(fresh.c_str(), mode) != 0 ||
      std::rename(fresh.c_str(), path.c_str()) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  struct stat st{};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

void make_folder(const std::string& path, uid_t owner, mode_t mode) {
  if (::mkdir(path.c_str(), 0700) != 0 || ::chown(path.c_str(), owner, owner == 0 ? 0 : kWriterGroup) != 0 ||
      ::chmod(path.c_str(), mode) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

// A folder of the test's own, removed afterwards.
struct Base {
  Base() {
    char tmpl[] = "/tmp/z100-races-XXXXXX";
    if (const char* d = ::mkdtemp(tmpl)) dir = d;
    ::chmod(dir.c_str(), 0755);
  }
  ~Base() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

// Runs `swap` over and over in a process of its own (as root) until stopped.
class Swapper {
 public:
  template <typename Swap>
  explicit Swapper(const Swap& swap) {
    pid_ = ::fork();
    if (pid_ == 0) {
      for (;;) swap();
    }
  }
  ~Swapper() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;

 private:
  pid_t pid_ = -1;
};

// What a capture written as the user nobody did: written (true) or refused,
// with what it printed.
struct Outcome {
  bool written = false;
  std::string said;
};

Outcome write_as_writer(const std::string& path, const std::vector<uint8_t>& bytes) {
  int out[2];
  if (::pipe(out) != 0) std::exit(1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kWriterGroup, kWriterGroup, kWriterGroup) != 0 ||
        ::setresuid(kWriter, kWriter, kWriter) != 0)
      _exit(2);
    std::string error;
    const bool ok = host::write_capture(bytes, path, error);
    if (!ok) {
      error += '\n';
      (void)::write(out[1], error.data(), error.size());
    }
    _exit(ok ? 0 : 1);
  }
  ::close(out[1]);
  Outcome outcome;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    outcome.said.append(buffer, std::size_t(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    std::fprintf(stderr, "the writer could not run as uid %u\n", unsigned(kWriter));
    std::exit(1);
  }
  outcome.written = WEXITSTATUS(status) == 0;
  return outcome;
}

// A refusal is one line naming the target; anything else is a fault.
bool one_line_naming(const Outcome& outcome, const std::string& path) {
  const std::string& said = outcome.said;
  return said.rfind("cannot write " + path + ": ", 0) == 0 && said.find('\n') == said.size() - 1;
}

// Names beginning with a dot in `dir`: private names left behind.
int hidden_in(const std::string& dir) {
  int hidden = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) hidden += e.path().filename().string()[0] == '.';
  return hidden;
}

std::vector<uint8_t> capture_bytes() {
  std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a'};
  for (unsigned i = 0; bytes.size() < 8192; ++i) bytes.push_back(uint8_t(i * 7 + 3));
  return bytes;
}

bool is_capture(const std::string& text, const std::vector<uint8_t>& bytes) {
  return text.size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), text.begin(),
                                                   [](uint8_t b, char c) { return b == uint8_t(c); });
}

// Race 1. Failures: writes into the writer's file through a link swapped in.
int in_place(int runs) {
  Base base;
  const std::string shared = base.dir + "/shared", home = base.dir + "/home", spare = base.dir + "/spare";
  make_folder(shared, 0, 01777);
  make_folder(home, kWriter, 0755);
  make_folder(spare, 0, 0700);
  const std::string theirs = shared + "/theirs.gif", precious = home + "/precious";
  const std::string keep = spare + "/keep", file = spare + "/file", link = spare + "/link";
  make_file(theirs, "theirs", 0, 0666);
  if (::link(theirs.c_str(), keep.c_str()) != 0) return 1;
  const std::vector<uint8_t> bytes = capture_bytes();
  int through = 0, in_theirs = 0, replaced = 0, refused = 0, faults = 0;
  std::string refusal;
  {
    // Another user (root here) swaps their file for a link to the writer's
    // file and back, as fast as they can.
    Swapper swapper([&] {
      ::symlink(precious.c_str(), link.c_str());
      ::rename(link.c_str(), theirs.c_str());
      ::link(keep.c_str(), file.c_str());
      ::rename(file.c_str(), theirs.c_str());
    });
    for (int run = 0; run < runs; ++run) {
      const ino_t mine = make_file(precious, "precious", kWriter, 0644);
      {
        std::ofstream reset(keep, std::ios::binary | std::ios::trunc);
        reset << "theirs";
      }
      const Outcome outcome = write_as_writer(theirs, bytes);
      struct stat st{};
      ::stat(precious.c_str(), &st);
      const bool changed = slurp(precious) != "precious";
      if (changed && st.st_ino == mine) {
        ++through;  // the writer's own file, written into through a swapped link
      } else if (changed) {
        ++replaced;  // through a link the check saw: a new file at the writer's name
        if (!is_capture(slurp(precious), bytes)) ++faults;
      }
      if (slurp(keep) != "theirs") {
        ++in_theirs;
        if (!is_capture(slurp(keep), bytes)) ++faults;
      }
      if (!outcome.written) {
        ++refused;
        if (refusal.empty()) refusal = outcome.said;
        if (!one_line_naming(outcome, theirs) || changed || slurp(keep) != "theirs") ++faults;
      } else if (changed == (slurp(keep) != "theirs")) {
        ++faults;  // a capture written must be in exactly one of the two files
      }
    }
  }
  faults += hidden_in(shared) + hidden_in(home);
  std::printf(
      "in place: %d of %d runs wrote through a swapped link (%d written in place into the other user's file, %d "
      "replaced the writer's file through the link the check saw, %d refused, %d faults)\n",
      through, runs, in_theirs, replaced, refused, faults);
  if (!refusal.empty()) std::printf("  a refusal: %s", refusal.c_str());
  return through + faults;
}

// Race 2. Failures: replacements (or changes) of the other user's file.
int resolved_once(int runs) {
  Base base;
  const std::string dir = base.dir + "/dir", spare = base.dir + "/spare";
  make_folder(dir, kWriter, 0755);
  make_folder(spare, 0, 0700);
  const std::string mine = dir + "/mine", roots = dir + "/roots", named = dir + "/l.gif";
  const std::string to_mine = spare + "/to-mine", to_roots = spare + "/to-roots";
  make_file(mine, "mine", kWriter, 0644);
  const std::vector<uint8_t> bytes = capture_bytes();
  int lost = 0, written = 0, refused = 0, faults = 0;
  std::string refusal;
  {
    // The link the writer names goes to the writer's file, then to root's.
    Swapper swapper([&] {
      ::symlink("mine", to_mine.c_str());
      ::rename(to_mine.c_str(), named.c_str());
      ::symlink("roots", to_roots.c_str());
      ::rename(to_roots.c_str(), named.c_str());
    });
    for (int run = 0; run < runs; ++run) {
      const ino_t theirs = make_file(roots, "root's", 0, 0644);
      const Outcome outcome = write_as_writer(named, bytes);
      struct stat st{};
      const bool kept = ::stat(roots.c_str(), &st) == 0 && st.st_ino == theirs && st.st_uid == 0 &&
                        slurp(roots) == "root's";
      lost += !kept;
      if (outcome.written) {
        ++written;
        if (kept && !is_capture(slurp(mine), bytes)) ++faults;
      } else {
        ++refused;
        if (refusal.empty()) refusal = outcome.said;
        if (!one_line_naming(outcome, named)) ++faults;
      }
    }
  }
  faults += hidden_in(dir);
  std::printf(
      "resolved once: %d of %d runs replaced or changed a file the check never saw (%d written to the writer's "
      "file, %d refused, %d faults)\n",
      lost, runs, written, refused, faults);
  if (!refusal.empty()) std::printf("  a refusal: %s", refusal.c_str());
  return lost + faults;
}

}  // namespace

int main(int argc, char** argv) {
  if (::geteuid() != 0) {
    std::printf("skipped: needs root, to write as one user while another swaps the names\n");
    return 77;
  }
  const int in_place_runs = argc > 1 ? std::atoi(argv[1]) : 150;
  const int resolved_runs = argc > 2 ? std::atoi(argv[2]) : 150;
  ::umask(022);
  const int failed = in_place(in_place_runs) + resolved_once(resolved_runs);
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}
