// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <png.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "host/captures/capture_file.h"
#include "host/captures/dump.h"
#include "host/captures/png.h"
#include "platform/frame.h"
#include "platform/machine.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t be32(const std::string& s, std::size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
         uint32_t(uint8_t(s[at + 3]));
}

std::string temp_path(const char* name) {
  return std::string("/tmp/z100-capture-") + std::to_string(getpid()) + "-" + name;
}

// A folder of its own for each test, removed afterwards.
class Folder {
 public:
  Folder() {
    char tmpl[] = "/tmp/z100-capture-XXXXXX";
    if (const char* d = mkdtemp(tmpl)) dir_ = d;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string file(const char* name) const { return (dir_ / name).string(); }
  // The names of the files in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::filesystem::path dir_;
};

// A frame of `colours` colours whose pixels need no pattern to be told apart.
platform::Frame noisy_frame(unsigned width, unsigned height, unsigned colours) {
  platform::Frame f;
  f.width = width;
  f.height = height;
  std::mt19937 random(width * 31 + height);
  for (unsigned c = 0; c < colours; ++c)
    f.palette.push_back({uint8_t(c * 37), uint8_t(255 - c * 11), uint8_t(c * 5 + 1)});
  f.index.resize(std::size_t(width) * height);
  for (auto& i : f.index) i = uint8_t(random() % colours);
  return f;
}

// Decodes a PNG to 8-bit RGB with libpng's simplified reader.
bool decode(const std::string& path, unsigned& width, unsigned& height, std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  width = image.width;
  height = image.height;
  rgb.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

TEST(Capture, PngIsAPaletteImageThatDecodesToTheFramesColours) {
  // Odd widths end a 4-bit row on half a byte.
  const struct {
    unsigned width, height, colours;
    int depth;
  } cases[] = {{5, 3, 8, 4}, {640, 225, 8, 4}, {7, 2, 2, 4}, {9, 4, 16, 4}, {11, 5, 17, 8}, {640, 480, 256, 8}};
  Folder dir;
  for (const auto& c : cases) {
    const platform::Frame frame = noisy_frame(c.width, c.height, c.colours);
    const std::string path = dir.file("p.png");
    std::string error;
    ASSERT_TRUE(host::write_png(frame, path, error)) << error;
    const std::string png = slurp(path);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(int(png[24]), c.depth) << c.colours << " colours";  // IHDR bit depth
    EXPECT_EQ(int(png[25]), 3) << c.colours << " colours";        // colour type: palette
    const std::size_t plte = png.find("PLTE");
    ASSERT_NE(plte, std::string::npos);
    EXPECT_EQ(be32(png, plte - 4), 3 * c.colours);
    unsigned w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(decode(path, w, h, rgb));
    ASSERT_EQ(w, c.width);
    ASSERT_EQ(h, c.height);
    for (std::size_t i = 0; i < frame.index.size(); ++i) {
      const platform::Rgb& want = frame.rgb(i);
      ASSERT_TRUE(std::equal(want.begin(), want.end(), &rgb[i * 3])) << c.width << "x" << c.height << " pixel " << i;
    }
  }
}

TEST(Capture, PngHasTheFrameSizeAndThePixelAspect) {
  // Console geometry with line 25: 640 x 225, pixels 15:32 (taller than wide).
  platform::Video video;
  video.reset();
  platform::Crtc crtc;
  crtc.set_reg(6, 25);
  platform::Frame frame;
  platform::render_frame(video, crtc, frame);
  EXPECT_EQ(frame.width, 640u);
  EXPECT_EQ(frame.height, 225u);
  EXPECT_EQ(frame.aspect_x, 15u);
  EXPECT_EQ(frame.aspect_y, 32u);

  const std::string path = temp_path("a.png");
  std::string error;
  ASSERT_TRUE(host::write_png(frame, path, error)) << error;
  const std::string png = slurp(path);
  std::remove(path.c_str());
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(be32(png, 16), 640u);  // IHDR width, height
  EXPECT_EQ(be32(png, 20), 225u);
  const std::size_t phys = png.find("pHYs");
  ASSERT_NE(phys, std::string::npos);
  // Pixels per unit: 32 across, 15 down, unit unknown.
  EXPECT_EQ(be32(png, phys + 4), 32u);
  EXPECT_EQ(be32(png, phys + 8), 15u);
  EXPECT_EQ(png[phys + 12], 0);
}

TEST(Capture, ACommentGoesInATextChunkNamedCommentAndNoneIsWrittenWithout) {
  const platform::Frame frame = noisy_frame(8, 2, 8);
  Folder dir;
  const std::string comment = "mandelbrot-explorer --keys='x-0.75\\r0.1\\r0.01\\rx'";
  std::string error;
  ASSERT_TRUE(host::write_png(frame, dir.file("c.png"), error, comment)) << error;
  ASSERT_TRUE(host::write_png(frame, dir.file("n.png"), error)) << error;
  const std::string png = slurp(dir.file("c.png"));
  const std::size_t text = png.find("tEXt");
  ASSERT_NE(text, std::string::npos);
  const std::string body = std::string("Comment") + '\0' + comment;
  EXPECT_EQ(be32(png, text - 4), body.size());
  EXPECT_EQ(png.substr(text + 4, body.size()), body);
  EXPECT_LT(text, png.find("IDAT"));  // read before the picture
  EXPECT_EQ(slurp(dir.file("n.png")).find("tEXt"), std::string::npos);
  // The picture is the same either way.
  unsigned w1, h1, w2, h2;
  std::vector<uint8_t> with, without;
  ASSERT_TRUE(decode(dir.file("c.png"), w1, h1, with));
  ASSERT_TRUE(decode(dir.file("n.png"), w2, h2, without));
  EXPECT_EQ(with, without);
}

TEST(Capture, DumpIsThePlanesInSegmentOrder) {
  platform::Video video;
  video.reset();
  video.plane(platform::kBlue)[0] = 0x11;
  video.plane(platform::kRed)[1] = 0x22;
  video.plane(platform::kGreen)[0xFFFF] = 0x33;
  const std::string path = temp_path("d.bin");
  std::string error;
  ASSERT_TRUE(host::write_dump(video, path, error)) << error;
  const std::string d = slurp(path);
  std::remove(path.c_str());
  ASSERT_EQ(d.size(), 3u * 65536);
  EXPECT_EQ(uint8_t(d[0]), 0x11);
  EXPECT_EQ(uint8_t(d[65536 + 1]), 0x22);
  EXPECT_EQ(uint8_t(d[3 * 65536 - 1]), 0x33);
}

TEST(Capture, UnwritablePathsAreReported) {
  platform::Video video;
  platform::Frame frame;
  platform::Crtc crtc;
  platform::render_frame(video, crtc, frame);
  std::string error;
  EXPECT_FALSE(host::write_png(frame, "/nonexistent-dir/x.png", error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
  EXPECT_FALSE(host::write_dump(video, "/nonexistent-dir/x.bin", error));
}

TEST(Capture, AColourOutsideThePaletteIsRefusedAndNothingIsWritten) {
  // Frames come from the displays' renderers, which keep inside their
  // palettes; one that did not must not become a picture that readers decode
  // as they each see fit.
  Folder dir;
  const std::string png = dir.file("x.png");
  for (const std::size_t colours : {std::size_t(8), std::size_t(16), std::size_t(17)}) {
    platform::Frame frame = noisy_frame(64, 8, colours);
    frame.index[100] = uint8_t(colours);
    std::string error;
    EXPECT_FALSE(host::write_png(frame, png, error)) << colours << " colours";
    EXPECT_NE(error.find("outside its palette"), std::string::npos) << error;
    EXPECT_TRUE(dir.names().empty());
  }
}

// Runs `write` in a child process whose files may grow to at most 4,096
// bytes; the child exits 0 when `write` reports failure with a message
// naming `path` and the system's reason.
int write_under_size_limit(const std::function<bool(std::string&)>& write, const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool ok = write(error);
    _exit(!ok && error == "cannot write " + path + ": File too large" ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Capture, AFailedWriteLeavesTheOldFileAndNoOther) {
  Folder dir;
  const std::string png = dir.file("x.png"), dump = dir.file("x.bin");
  std::ofstream(png) << "the good picture";
  std::ofstream(dump) << "the good dump";
  const platform::Frame frame = noisy_frame(640, 480, 8);  // well over 4,096 bytes as a PNG
  platform::Video video;
  video.reset();
  EXPECT_EQ(write_under_size_limit([&](std::string& e) { return host::write_png(frame, png, e); }, png), 0);
  EXPECT_EQ(write_under_size_limit([&](std::string& e) { return host::write_dump(video, dump, e); }, dump), 0);
  EXPECT_TRUE(slurp(png) == "the good picture") << "the old picture was lost";
  EXPECT_TRUE(slurp(dump) == "the good dump") << "the old dump was lost";
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"x.bin", "x.png"}));
}

TEST(Capture, ACompleteWriteReplacesTheFileItNamesKeepingItsModeAndLinks) {
  Folder dir;
  const std::string real = dir.file("real.bin"), link = dir.file("link.bin"), fresh = dir.file("new.bin");
  std::ofstream(real) << "old";
  chmod(real.c_str(), 0640);
  std::filesystem::create_symlink("real.bin", link);
  platform::Video video;
  video.reset();
  std::string error;
  ASSERT_TRUE(host::write_dump(video, link, error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(slurp(real).size(), 3u * 65536);
  struct stat st{};
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // A new file gets the permissions the umask allows.
  const mode_t mask = umask(022);
  ASSERT_TRUE(host::write_dump(video, fresh, error)) << error;
  umask(mask);
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.bin", "new.bin", "real.bin"}));
}

// What a call writes to standard error.
std::string stderr_of(const std::function<void()>& call) {
  std::fflush(stderr);
  char tmpl[] = "/tmp/z100-stderr-XXXXXX";
  const int fd = mkstemp(tmpl);
  const int saved = dup(2);
  dup2(fd, 2);
  call();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(fd);
  const std::string text = slurp(tmpl);
  std::remove(tmpl);
  return text;
}

TEST(Capture, AFullDeviceIsOneMessageWithTheSystemsReason) {
  // Large enough that the writes fail while encoding, not only at the end.
  const platform::Frame frame = noisy_frame(640, 480, 8);
  platform::Video video;
  video.reset();
  std::string png_error, dump_error;
  const std::string printed = stderr_of([&] {
    EXPECT_FALSE(host::write_png(frame, "/dev/full", png_error));
    EXPECT_FALSE(host::write_dump(video, "/dev/full", dump_error));
  });
  EXPECT_EQ(png_error, "cannot write /dev/full: No space left on device");
  EXPECT_EQ(dump_error, "cannot write /dev/full: No space left on device");
  EXPECT_EQ(printed, "");
}

// F12's numbered pictures in a folder others may write (a shared capture
// folder): another user who swaps a name for a link to the victim's file as
// soon as it appears must not get that file replaced. Every name appears only
// with its complete picture (a name seen before that is the moment a swap
// is followed), so a swap replaces the picture, never the file.
TEST(Capture, ANumberedNameSwappedForALinkNeverReplacesWhatTheLinkNames) {
  Folder dir;
  const std::string victim = dir.file("victim");
  std::ofstream(victim) << "precious";
  const platform::Frame frame = noisy_frame(320, 200, 8);
  std::atomic<bool> done{false};
  std::atomic<int> swaps{0}, incomplete{0};
  std::thread swapper([&] {
    while (!done.load()) {
      for (const auto& e : std::filesystem::directory_iterator(dir.file(""))) {
        const std::string name = e.path().filename().string();
        if (name.rfind("z100-", 0) != 0 || std::filesystem::is_symlink(e.symlink_status())) continue;
        if (slurp(e.path().string()).substr(0, 8) != "\x89PNG\r\n\x1a\n") ++incomplete;
        const std::string bait = dir.file("bait");
        std::error_code ec;
        std::filesystem::create_symlink(victim, bait, ec);
        if (!ec && std::rename(bait.c_str(), e.path().c_str()) == 0) ++swaps;
      }
    }
  });
  unsigned next = 1;
  for (int i = 0; i < 60; ++i) {
    std::string path, error;
    EXPECT_TRUE(host::write_numbered_png(frame, dir.file(""), next, path, error)) << error;
  }
  done = true;
  swapper.join();
  EXPECT_GT(swaps.load(), 0);  // the swapper did find the names
  EXPECT_EQ(incomplete.load(), 0);
  EXPECT_EQ(slurp(victim), "precious");
}

// A kill while a capture is written (a named target or a numbered one) leaves
// no temporary file behind: the folder holds complete captures only.
TEST(Capture, AKillDuringACaptureLeavesNoTemporaryFile) {
  const platform::Frame frame = noisy_frame(1600, 1200, 8);  // tens of milliseconds to encode
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    for (const int delay_ms : {5, 20, 45, 80}) {
      Folder dir;
      const pid_t pid = fork();
      if (pid == 0) {
        unsigned next = 1;
        for (;;) {
          std::string path, error;
          host::write_png(frame, dir.file("shot.png"), error);
          host::write_numbered_png(frame, dir.file(""), next, path, error);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      kill(pid, sig);
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
      for (const std::string& name : dir.names())
        EXPECT_TRUE(name == "shot.png" || name.rfind("z100-", 0) == 0)
            << name << " left after signal " << sig << " at " << delay_ms << " ms";
    }
  }
}

// A target the user may not write (mode 444) is refused, as the shell's `>`
// and cp refuse it: one message with the system's reason, the old file kept
// with its mode. Run as an ordinary user (root writes any file).
TEST(Capture, AFileTheUserMayNotWriteIsRefusedAndKept) {
  Folder dir;
  const std::string png = dir.file("x.png"), dump = dir.file("x.bin");
  for (const std::string& p : {png, dump}) {
    std::ofstream(p) << "read only";
    chmod(p.c_str(), 0444);
  }
  chmod(dir.file("").c_str(), 0777);
  const platform::Frame frame = noisy_frame(64, 8, 8);
  platform::Video video;
  video.reset();
  const pid_t pid = fork();
  if (pid == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    std::string png_error, dump_error;
    const bool refused = !host::write_png(frame, png, png_error) && !host::write_dump(video, dump, dump_error);
    _exit(refused && png_error == "cannot write " + png + ": Permission denied" &&
                  dump_error == "cannot write " + dump + ": Permission denied"
              ? 0
              : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (const std::string& p : {png, dump}) {
    EXPECT_EQ(slurp(p), "read only");
    struct stat st{};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"x.bin", "x.png"}));
}

TEST(Frame, PortD8ChoosesThePlanesShown) {
  platform::Video video;
  video.reset();
  platform::Crtc crtc;  // 24 rows of 9 lines
  video.plane(platform::kBlue)[0] = 0x80;   // pixel (0,0): blue + green = cyan
  video.plane(platform::kGreen)[0] = 0x80;
  video.plane(platform::kRed)[0x800] = 0x80;  // first pixel of character row 2: red, line 9
  const struct {
    uint8_t control;
    uint8_t first, line9;
  } cases[] = {
      {0x78, 5, 2},  // all shown
      {0x08, 5, 2},  // the console's value: all shown too
      {0x7C, 4, 2},  // blue off
      {0x77, 0, 0},  // nothing shown, and the whole screen shows that
      {0x70, 7, 7},  // flash with all enabled: the whole screen white
  };
  for (const auto& c : cases) {
    video.set_control(c.control);
    platform::Frame f;
    platform::render_frame(video, crtc, f);
    ASSERT_EQ(f.height, 216u);
    EXPECT_EQ(f.index[0], c.first) << int(c.control);
    EXPECT_EQ(f.index[9 * 640], c.line9) << int(c.control);
  }
}

}  // namespace

namespace {

// The names in `dir` that begin with a dot: private names left behind.
std::vector<std::string> hidden_names(const Folder& dir) {
  std::vector<std::string> hidden;
  for (const std::string& name : dir.names())
    if (name[0] == '.') hidden.push_back(name);
  return hidden;
}

bool is_png(const std::string& path) { return slurp(path).substr(0, 8) == "\x89PNG\r\n\x1a\n"; }

// Names up to the longest a folder takes are written, made new and replaced
// alike (a private name beside one is cut to fit); one longer is refused with
// the system's reason, naming the target.
TEST(Capture, EveryLegalNameIsWrittenAndALongerOneIsRefusedByName) {
  const platform::Frame frame = noisy_frame(16, 4, 8);
  platform::Video video;
  video.reset();
  for (std::size_t length = 248; length <= 256; ++length) {
    Folder dir;
    const std::string name = std::string(length - 4, 'n') + ".png";
    const std::string path = dir.file(name.c_str());
    for (int time = 0; time < 2; ++time) {  // new, then replaced
      std::string png_error, dump_error;
      const bool png = host::write_png(frame, path, png_error);
      const bool dump = host::write_dump(video, path, dump_error);
      if (length <= 255) {
        EXPECT_TRUE(png) << length << ": " << png_error;
        EXPECT_TRUE(dump) << length << ": " << dump_error;
        EXPECT_EQ(dir.names(), std::vector<std::string>{name}) << length;
      } else {
        EXPECT_FALSE(png);
        EXPECT_EQ(png_error, "cannot write " + path + ": File name too long");
        EXPECT_EQ(dump_error, "cannot write " + path + ": File name too long");
        EXPECT_TRUE(dir.names().empty());
      }
    }
    if (length <= 255) {
      EXPECT_EQ(slurp(path).size(), 3u * 65536) << length;  // the dump, written last
    }
  }
}

// A dangling link as the target makes the file it names, as the shell's `>`
// does, and stays a link; links that go round, or that end in a folder that
// is not there, are refused with one line and kept.
TEST(Capture, ADanglingLinkMakesItsFileAndALoopIsRefused) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // name, text
    std::string made;    // the file the capture makes, "" when refused
    std::string reason;  // when refused
  } cases[] = {
      {"dangling", {{"l.png", "t.png"}}, "t.png", ""},
      {"into a folder", {{"l.png", "sub/t.png"}}, "sub/t.png", ""},
      {"through another link", {{"l.png", "m.png"}, {"m.png", "sub/../t.png"}}, "t.png", ""},
      {"absolute", {{"l.png", "@/sub/t.png"}}, "sub/t.png", ""},
      {"a loop", {{"l.png", "m.png"}, {"m.png", "l.png"}}, "", "Too many levels of symbolic links"},
      {"itself", {{"l.png", "l.png"}}, "", "Too many levels of symbolic links"},
      {"into no folder", {{"l.png", "none/t.png"}}, "", "No such file or directory"},
  };
  const platform::Frame frame = noisy_frame(16, 4, 8);
  for (const auto& c : cases) {
    Folder dir;
    std::filesystem::create_directory(dir.file("sub"));
    for (const auto& [name, text] : c.links) {
      const std::string to = text[0] == '@' ? dir.file("") + text.substr(2) : text;
      std::filesystem::create_symlink(to, dir.file(name.c_str()));
    }
    const std::string path = dir.file("l.png");
    std::string error;
    const bool written = host::write_png(frame, path, error);
    EXPECT_EQ(written, !c.made.empty()) << c.name << ": " << error;
    if (written) EXPECT_TRUE(is_png(dir.file(c.made.c_str()))) << c.name;
    else EXPECT_EQ(error, "cannot write " + path + ": " + c.reason) << c.name;
    for (const auto& link : c.links) EXPECT_TRUE(std::filesystem::is_symlink(dir.file(link.first.c_str()))) << c.name;
    EXPECT_TRUE(hidden_names(dir).empty()) << c.name;
  }
}

// Another user's file that the user may write, in a sticky folder others may
// write (as /tmp): the folder keeps the file from being replaced, and it is
// written in place instead, as the shell's `>` writes it. Run as an ordinary
// user; the file is root's.
TEST(Capture, AnothersWritableFileInAStickyFolderIsWrittenInPlace) {
  if (getuid() != 0) GTEST_SKIP() << "needs root, to give the file to another user than the one who writes it";
  Folder dir;
  chmod(dir.file("").c_str(), 01777);
  const std::string png = dir.file("theirs.png"), dump = dir.file("theirs.bin");
  for (const std::string& p : {png, dump}) {
    std::ofstream(p) << "theirs";
    chmod(p.c_str(), 0666);
  }
  const platform::Frame frame = noisy_frame(64, 8, 8);
  platform::Video video;
  video.reset();
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    std::string png_error, dump_error;
    const bool png_ok = host::write_png(frame, png, png_error);
    const bool dump_ok = host::write_dump(video, dump, dump_error);
    if (!png_ok) std::fprintf(stderr, "%s\n", png_error.c_str());
    if (!dump_ok) std::fprintf(stderr, "%s\n", dump_error.c_str());
    _exit(png_ok && dump_ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(is_png(png));
  EXPECT_EQ(slurp(dump).size(), 3u * 65536);
  struct stat st{};
  ASSERT_EQ(stat(png.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);  // the same file, still theirs
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"theirs.bin", "theirs.png"}));
}

// SIGKILL, which nothing can hold back, at any moment of captures to names
// not yet taken (a named target and F12's numbered ones): no private name is
// ever made for them, so none can be left.
TEST(Capture, AKillAtAnyMomentLeavesNoHiddenFileBesideANewName) {
  const platform::Frame frame = noisy_frame(64, 8, 8);  // a capture of well under a millisecond
  std::mt19937 random(29);
  int left = 0;
  constexpr int kRuns = 300;
  for (int run = 0; run < kRuns; ++run) {
    Folder dir;
    const pid_t pid = fork();
    if (pid == 0) {
      unsigned next = 1;
      for (;;) {
        std::string path, error;
        ::unlink(dir.file("shot.png").c_str());
        host::write_png(frame, dir.file("shot.png"), error);
        host::write_numbered_png(frame, dir.file(""), next, path, error);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 3000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto hidden = hidden_names(dir);
    left += !hidden.empty();
    EXPECT_TRUE(hidden.empty()) << hidden.front() << " left at run " << run;
  }
  EXPECT_EQ(left, 0) << "of " << kRuns << " runs";
}

// The first program of `names` found on the PATH, or "".
std::string on_path(std::initializer_list<const char*> names) {
  const char* path = std::getenv("PATH");
  for (const char* name : names) {
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t at = 0; at <= dirs.size();) {
      const std::size_t end = std::min(dirs.find(':', at), dirs.size());
      const std::string candidate = dirs.substr(at, end - at) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      at = end + 1;
    }
  }
  return {};
}

// A folder seen through a FUSE file system (bindfs), which takes no unnamed
// files: captures there use private temporary files with the ending signals
// held. Skipped where the machine has no FUSE.
class FuseFolder {
 public:
  FuseFolder() {
    const std::string bindfs = on_path({"bindfs"});
    unmount_ = on_path({"fusermount3", "fusermount"});
    if (bindfs.empty() || unmount_.empty() || access("/dev/fuse", R_OK | W_OK) != 0) {
      why_ = "no FUSE here (bindfs, fusermount3 and /dev/fuse are needed)";
      return;
    }
    const std::string command = bindfs + " " + source_.file("") + " " + view_.file("") + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
      why_ = "bindfs could not mount a folder here";
      return;
    }
    mounted_ = true;
    const int fd = open(view_.file("").c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd >= 0) {
      close(fd);
      why_ = "this FUSE takes unnamed files";
    }
  }
  ~FuseFolder() {
    if (mounted_) std::system((unmount_ + " -u " + view_.file("") + " 2>/dev/null").c_str());
  }
  // Why the folder cannot serve, or "".
  const std::string& why_not() const { return why_; }
  const Folder& view() const { return view_; }
  const Folder& source() const { return source_; }

 private:
  Folder source_, view_;
  std::string unmount_, why_;
  bool mounted_ = false;
};

// F12's numbered pictures and the named captures on a file system without
// unnamed files leave the signal mask as it was: a SIGTERM afterwards still
// ends the process (a window program then exits with 143). No temporary file
// is left.
TEST(Capture, WithoutUnnamedFilesTheEndingSignalsAreHeldOnlyWhileACaptureIsWritten) {
  FuseFolder fuse;
  if (!fuse.why_not().empty()) GTEST_SKIP() << fuse.why_not();
  const platform::Frame frame = noisy_frame(64, 8, 8);
  platform::Video video;
  video.reset();
  const std::string dir = fuse.view().file("");
  const pid_t pid = fork();
  if (pid == 0) {
    sigset_t before, after;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    unsigned next = 1;
    std::string path, error;
    bool ok = host::write_numbered_png(frame, dir, next, path, error) &&
              host::write_numbered_png(frame, dir, next, path, error) &&
              host::write_png(frame, fuse.view().file("shot.png"), error) &&
              host::write_png(frame, fuse.view().file("shot.png"), error) &&
              host::write_dump(video, fuse.view().file("planes.bin"), error);
    if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU})
      if (sigismember(&after, sig) != sigismember(&before, sig)) {
        std::fprintf(stderr, "signal %d is held after the captures\n", sig);
        ok = false;
      }
    if (!ok) _exit(1);
    kill(getpid(), SIGTERM);
    _exit(2);  // not reached while SIGTERM ends the process
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
      << (WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status)) : "a signal");
  EXPECT_EQ(fuse.source().names(),
            (std::vector<std::string>{"planes.bin", "shot.png", "z100-0001.png", "z100-0002.png"}));
}

}  // namespace

namespace {

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process as the user nobody (no other groups); its
// exit status, or 128 + the signal that ended it.
int as_nobody(const std::function<bool()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0)
      _exit(2);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Writes `text` as a new file `path` of `owner` (root's group for root,
// nobody's for nobody) with `mode`.
void make_owned(const std::string& path, const std::string& text, uid_t owner, mode_t mode) {
  std::ofstream(path) << text;
  ASSERT_EQ(chown(path.c_str(), owner, owner == 0 ? 0 : kNobody), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

ino_t inode_of(const std::string& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A capture whose content is `text`, with `meanwhile` run once it is written
// and before it is put in place: the moment another user may swap the name.
bool write_text(const std::string& path, const std::string& text, const std::function<void()>& meanwhile,
                std::string& error) {
  return host::write_capture_file(
      path,
      [&](std::FILE* file, const std::string& name, std::string& e) {
        if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
          e = host::cannot_write(name, std::strerror(errno));
          return false;
        }
        meanwhile();
        return true;
      },
      error);
}

// Targets with nothing to replace are written as they stand, a link the user
// names followed: a pipe by its name and through a link, a pipe and a file
// with no name reached through a descriptor's link in /proc.
TEST(Capture, WhatHasNothingToReplaceIsWrittenAsItStands) {
  Folder dir;
  const std::string fifo = dir.file("fifo"), link = dir.file("link");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("fifo", link);
  const std::string text = "the capture";
  for (const std::string& name : {fifo, link, std::string("pipe"), std::string("unnamed file")}) {
    int reader = -1, writer = -1;
    std::string target = name;
    if (name == "pipe") {
      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      reader = ends[0];
      writer = ends[1];
      target = "/proc/self/fd/" + std::to_string(writer);
    } else if (name == "unnamed file") {
      reader = open(dir.file("").c_str(), O_TMPFILE | O_RDWR, 0600);
      ASSERT_GE(reader, 0);
      target = "/proc/self/fd/" + std::to_string(reader);
    } else {
      reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // so that the write need not wait for a reader
    }
    std::string error;
    EXPECT_TRUE(write_text(target, text, [] {}, error)) << name << ": " << error;
    char got[64] = {};
    ssize_t n = pread(reader, got, sizeof got, 0);  // from the start of the file
    if (n < 0 && errno == ESPIPE) n = read(reader, got, sizeof got);  // as a pipe hands it on
    EXPECT_EQ(std::string(got, std::size_t(std::max<ssize_t>(n, 0))), text) << name;
    close(reader);
    if (writer >= 0) close(writer);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"fifo", "link"}));
}

// While a capture is written, another file takes its name: what is there at
// the end is checked as the first was before it is replaced. A file the user
// may not write is refused and kept, a link is refused and not followed; a
// file the user may write (another run's capture of the same name) and a name
// gone are written. Run as nobody in a folder of theirs; root's file is one
// they may replace there but not write.
TEST(Capture, ANameTakenByAnotherFileWhileACaptureIsWrittenIsCheckedAgain) {
  if (getuid() != 0) GTEST_SKIP() << "needs root, to write as nobody beside a file of root's";
  const struct {
    const char* name;
    std::function<void(const Folder&)> swap;  // run as nobody while the capture is written
    std::string reason;                       // "" when written
  } cases[] = {
      {"root's file", [](const Folder& d) { std::rename(d.file("roots").c_str(), d.file("x.png").c_str()); },
       "Permission denied"},
      {"a link", [](const Folder& d) { std::rename(d.file("to-other").c_str(), d.file("x.png").c_str()); },
       "it was swapped for another file meanwhile"},
      {"a file of theirs", [](const Folder& d) { std::rename(d.file("other").c_str(), d.file("x.png").c_str()); }, ""},
      {"nothing", [](const Folder& d) { unlink(d.file("x.png").c_str()); }, ""},
  };
  for (const auto& c : cases) {
    Folder dir;
    ASSERT_EQ(chown(dir.file("").c_str(), kNobody, kNobody), 0);
    chmod(dir.file("").c_str(), 0755);
    make_owned(dir.file("x.png"), "mine", kNobody, 0644);
    make_owned(dir.file("roots"), "root's", 0, 0644);
    make_owned(dir.file("other"), "other", kNobody, 0644);
    ASSERT_EQ(symlink("other", dir.file("to-other").c_str()), 0);
    ASSERT_EQ(lchown(dir.file("to-other").c_str(), kNobody, kNobody), 0);
    const ino_t roots = inode_of(dir.file("roots")), to_other = inode_of(dir.file("to-other"));
    const std::string path = dir.file("x.png");
    const int status = as_nobody([&] {
      std::string error;
      const bool written = write_text(path, "the capture", [&] { c.swap(dir); }, error);
      if (written == c.reason.empty() && (written || error == "cannot write " + path + ": " + c.reason)) return true;
      std::fprintf(stderr, "%s: %s\n", c.name, written ? "written" : error.c_str());
      return false;
    });
    EXPECT_EQ(status, 0) << c.name;
    if (c.reason.empty()) {
      EXPECT_EQ(slurp(path), "the capture") << c.name;
      EXPECT_FALSE(std::filesystem::is_symlink(path)) << c.name;
    } else if (inode_of(path) == roots) {
      EXPECT_EQ(slurp(path), "root's") << c.name;  // root's file, kept under the name it took
    } else {
      EXPECT_EQ(inode_of(path), to_other) << c.name;  // the link, kept and not followed
      EXPECT_EQ(slurp(dir.file("other")), "other") << c.name;
    }
    EXPECT_TRUE(hidden_names(dir).empty()) << c.name;
  }
}

// A folder that takes no new files (mode 755, root's) may still hold a file
// the user may write: it is written in place, the same file, named or
// reached through a link. Run as nobody.
TEST(Capture, AWritableFileInAFolderThatTakesNoNewFilesIsWrittenInPlace) {
  if (getuid() != 0) GTEST_SKIP() << "needs root, to write as nobody in a folder of root's";
  Folder dir;
  chmod(dir.file("").c_str(), 0755);
  const std::string file = dir.file("open.png"), link = dir.file("link.png");
  make_owned(file, std::string(200, 'o'), 0, 0666);  // longer than the captures: they must truncate it
  ASSERT_EQ(symlink("open.png", link.c_str()), 0);
  for (const std::string& target : {file, link}) {
    const ino_t before = inode_of(file);
    const int status = as_nobody([&] {
      std::string error;
      if (write_text(target, "the capture " + target, [] {}, error)) return true;
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    });
    EXPECT_EQ(status, 0) << target;
    EXPECT_EQ(inode_of(file), before) << target;
    EXPECT_EQ(slurp(file), "the capture " + target);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.png", "open.png"}));
}

// Another user's writable file in a sticky folder is written in place (the
// folder keeps it from being replaced). If that user swaps it for a link to a
// file of the writer's while the capture is written, the write is refused
// and neither file changes: the name is opened without following a link, and
// only the file checked is truncated.
TEST(Capture, ALinkSwappedInForAFileWrittenInPlaceIsNotFollowed) {
  if (getuid() != 0) GTEST_SKIP() << "needs root, to write as nobody a file of root's";
  Folder dir;
  chmod(dir.file("").c_str(), 0755);
  const std::string shared = dir.file("shared"), home = dir.file("home");
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  chmod(shared.c_str(), 01777);
  ASSERT_EQ(chown(home.c_str(), kNobody, kNobody), 0);
  const std::string theirs = shared + "/theirs.png", aside = dir.file("aside"), precious = home + "/precious";
  make_owned(theirs, "theirs", 0, 0666);
  make_owned(precious, "precious", kNobody, 0644);
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  std::thread swapper([&] {
    // The owner swaps the file for a link once the capture is written.
    char byte;
    if (read(ready[0], &byte, 1) == 1) {
      std::rename(theirs.c_str(), aside.c_str());
      symlink(precious.c_str(), theirs.c_str());
    }
    (void)!write(done[1], "s", 1);
  });
  const int status = as_nobody([&] {
    std::string error;
    const bool written = write_text(theirs, "the capture", [&] {
      char byte;
      (void)!write(ready[1], "w", 1);
      (void)!read(done[0], &byte, 1);
    }, error);
    if (!written && error == "cannot write " + theirs + ": it was swapped for another file meanwhile") return true;
    std::fprintf(stderr, "%s\n", written ? "written" : error.c_str());
    return false;
  });
  close(ready[1]);  // lets the swapper go if the writer never got as far
  swapper.join();
  for (const int fd : {ready[0], done[0], done[1]}) close(fd);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(slurp(precious), "precious");
  EXPECT_EQ(slurp(aside), "theirs");
  EXPECT_TRUE(std::filesystem::is_symlink(theirs));
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(shared)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"theirs.png"});  // no private name left
}

}  // namespace
