// SPDX-License-Identifier: MIT
// The `window` front end: the frame in a window of the window module, at
// most about 60 presents a second and only when the frame changed; the
// window's keys as typed keys; F12 screenshots, Shift+F12 recordings; the
// final screen kept until a key or close.
//
// Console output is already drawn into the planes by the emulated console, so
// the window shows it. Its raw bytes go to standard output only when that is
// redirected (a file or a pipe keeps what a headless run would have written);
// a terminal there gets nothing, as the window is the screen.
#include "host/window/window_front_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "host/captures/png.h"
#include "host/explore/explore.h"
#include "host/io/io.h"
#include "host/modules/module.h"
#include "host/run/options.h"
#include "host/captures/record.h"
#include "platform/frame.h"
#include "platform/machine.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// Looks at the frame (renders, compares, presents if changed) at most this
// often while the program draws, a period from the end of one look to the
// start of the next...
constexpr auto kPresentPeriod = std::chrono::microseconds(16'667);
// ...and never for more than one part in this of the time: where presenting is
// slow (a software renderer, a remote display) it happens less often rather
// than slowing the drawing.
constexpr int kTimeShare = 50;
// While the program draws, the window's events are looked at this often (a
// look costs microseconds; the program asks for keys about once a millisecond).
constexpr auto kEventPeriod = std::chrono::milliseconds(5);
// A wait wakes this often even with no event (nothing needs it; a bound).
constexpr int32_t kWaitMs = 1000;
// The wheel's notches come in bursts (a flick, a free-spinning wheel): those
// that come within this long of each other are one zoom of their combined
// notches, drawn once.
constexpr auto kWheelSettle = std::chrono::milliseconds(80);

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

class WindowFrontEnd final : public FrontEnd {
 public:
  WindowFrontEnd(const WindowSettings& settings, const z100_window_api* api) : settings_(settings), api_(api) {
    if (settings_.picture) explorer_.emplace(*settings_.picture, settings_.title);
  }
  ~WindowFrontEnd() override { stop(); }

  bool start(std::string& error) override {
    if (window_) return true;
    if (!api_ && !(api_ = open_window_module(error))) return false;
    // The first size from the machine's screen at power-up.
    platform::Video video;
    video.reset();
    platform::Crtc crtc;
    platform::Frame first;
    platform::render_frame(video, crtc, first);
    const z100_window_open_args args{settings_.title.c_str(), first.width,  first.height,
                                     aspect_x(first),         aspect_y(first), settings_.scale};
    char why[256] = {};
    window_ = api_->open(&args, why, sizeof why);
    if (!window_) {
      error = why[0] ? why : "cannot open a window";
      return false;
    }
    raw_to_stdout_ = !::isatty(STDOUT_FILENO);
    return true;
  }

  void stop() override {
    end_recording();
    if (!window_) return;
    api_->close(window_);
    window_ = nullptr;
  }

  bool output_failed() const override { return output_failed_; }
  int output_error() const override { return output_error_; }
  std::string lost() const override { return lost_; }

  platform::HostAnswer poll(std::vector<platform::Key>& out) override {
    const Clock::time_point now = Clock::now();
    if (now < next_events_) return {};
    next_events_ = now + kEventPeriod;
    take_events(0, out);
    return std::exchange(ending_, {});
  }

  platform::HostAnswer wait(std::vector<platform::Key>& out) override {
    show();  // what the program shows while it waits, however recent the last present
    const std::size_t before = out.size();
    while (out.size() == before && !ending_.ends_run()) take_events(kWaitMs, out);
    return std::exchange(ending_, {});
  }

  void console_output(std::string_view bytes) override {
    if (raw_to_stdout_ && !output_failed_ && !write_all(STDOUT_FILENO, bytes)) {
      output_failed_ = true;
      output_error_ = errno;
    }
  }

  platform::HostAnswer turn(const platform::Machine& m) override {
    machine_ = &m;
    const Clock::time_point now = Clock::now();
    if (now < next_look_) return {};
    show();
    // Spaced from the end of this look, where its present (if any) was made:
    // a later look that renders faster than this one still presents no
    // sooner than a period after it.
    const Clock::time_point done = Clock::now();
    next_look_ = done + std::max<Clock::duration>(kPresentPeriod, (done - now) * kTimeShare);
    return {};
  }

  void capture(const platform::Machine& m) override { machine_ = &m; }

  // The drawing sampled while Shift+F12's recording runs; between recordings
  // the machine still asks back now and then, so that one can start.
  uint32_t work(const platform::Machine& m, uint32_t calls) override {
    if (!recording_) return kIdleWork;
    machine_ = &m;
    return recording_->work(m, calls);
  }

  platform::HostAnswer finished(const platform::Machine& m, int status) override {
    machine_ = &m;
    ended_ = true;
    show();
    title_ = settings_.title + " ended (status " + std::to_string(status) + ")";
    note_.clear();
    set_title();
    // Until a key or close; F12 still saves the final screen. A key pressed
    // before the end and not yet looked at is not that key.
    constexpr uint32_t kClose = Z100_WINDOW_CLOSED | Z100_WINDOW_INTERRUPT | Z100_WINDOW_LOST;
    std::vector<platform::Key> ignored;
    if (!(take_events(0, ignored) & kClose) && !ending_.ends_run()) {
      do ignored.clear();
      while (!(take_events(kWaitMs, ignored) & (kClose | Z100_WINDOW_KEY_PRESSED)) && !ending_.ends_run());
    }
    // The program's end ends a recording; a rerun by pointing goes on in it.
    if (ending_.kind != platform::HostAnswer::kRerun) end_recording();
    return std::exchange(ending_, {});
  }

  // Any other end of the run (an interrupt, an exception) ends a recording
  // too, with the screen as the run left it: the last moment the machine is
  // there to sample. Then nothing of the run is kept.
  void run_ended(const platform::Machine& m) override {
    machine_ = &m;
    if (m.ended().kind != platform::RunEnd::kRerun) end_recording();
    machine_ = nullptr;
  }

 private:
  static constexpr uint32_t kIdleWork = 4096;

  // Shift+F12: starts a recording from the screen shown now, or ends it and
  // saves it as the next numbered GIF; the title says which, or that none
  // can be made.
  void toggle_recording() {
    if (recording_) {
      end_recording();
      return;
    }
    if (std::string why; !load_gif_library(why)) {
      std::fprintf(stderr, "%s: cannot record: %s\n", settings_.title.c_str(), printable(why).c_str());
      note_ = " - cannot record: " + printable(why);
      set_title();
      return;
    }
    recording_.emplace(settings_.record_seconds);
    if (machine_) recording_->take(*machine_);
    note_.clear();
    set_title();
  }

  void end_recording() {
    if (!recording_) return;
    if (machine_) recording_->take(*machine_);
    std::string path, error;
    const std::string comment = explorer_ ? explorer_->command_line() : std::string();
    if (recording_->empty()) {
      note_ = " - nothing recorded";
    } else if (write_numbered_gif(*recording_, settings_.capture_dir, next_recording_, path, error, comment)) {
      note_ = " - saved " + path;
    } else {
      std::fprintf(stderr, "%s: %s\n", settings_.title.c_str(), printable(error).c_str());
      note_ = " - recording not saved";
    }
    recording_.reset();
    if (window_) set_title();
  }

  uint32_t aspect_x(const platform::Frame& f) const { return settings_.square_pixels ? 1 : f.aspect_x; }
  uint32_t aspect_y(const platform::Frame& f) const { return settings_.square_pixels ? 1 : f.aspect_y; }

  // Renders the frame and presents it if it changed since the last present.
  void show() {
    if (!machine_ || !window_) return;
    platform::render_frame(*machine_, next_);
    if (explorer_) {
      explorer_->look(machine_->picture_shown(), next_.width, next_.height);
      set_title();
    }
    if (shown_once_ && next_ == shown_) return;
    std::swap(next_, shown_);
    shown_once_ = true;
    std::vector<uint8_t>& rgb = palette_rgb_;
    rgb.resize(shown_.palette.size() * 3);
    for (std::size_t i = 0; i < shown_.palette.size(); ++i) std::memcpy(&rgb[3 * i], shown_.palette[i].data(), 3);
    api_->present(window_, shown_.index.data(), shown_.width, shown_.height, aspect_x(shown_), aspect_y(shown_),
                  rgb.data(), uint32_t(shown_.palette.size()));
  }

  // One look at the window's events: keys into `out`, screenshots taken, and
  // in ending_ the answer that ends the run when the user ended it (an
  // interrupt while the program runs, a region asked for). Returns the flags.
  uint32_t take_events(int32_t timeout_ms, std::vector<platform::Key>& out) {
    if (!window_) return Z100_WINDOW_CLOSED;
    if (wheel_.notches != 0) {  // a burst's zoom is due: wait no longer than that
      const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(wheel_.last + kWheelSettle - Clock::now());
      timeout_ms = std::clamp<int32_t>(int32_t(due.count()) + 1, 0, timeout_ms);
    }
    z100_window_events ev{};
    api_->events(window_, timeout_ms, &ev);
    if (ev.flags & Z100_WINDOW_LOST) {
      // Gone, whatever the run was doing (its last screen too): the run ends
      // at once, a recording is saved as at a close, and the process ends
      // saying why.
      if (lost_.empty()) {
        ev.lost[sizeof ev.lost - 1] = '\0';
        lost_ = ev.lost[0] ? printable(ev.lost) : "lost the window";
      }
      end_recording();
      ending_ = {platform::HostAnswer::kInterrupt, {}};
      return ev.flags;
    }
    for (uint32_t i = 0; i < ev.screenshots; ++i) screenshot();
    for (uint32_t i = 0; i < ev.recordings; ++i) toggle_recording();
    if (ev.flags & Z100_WINDOW_CLOSED) end_recording();
    if (!ended_ && (ev.flags & (Z100_WINDOW_CLOSED | Z100_WINDOW_INTERRUPT))) {
      ending_ = {platform::HostAnswer::kInterrupt, {}};
      return ev.flags;
    }
    for (uint32_t i = 0; i < ev.key_count && i < Z100_WINDOW_MAX_KEYS; ++i) out.push_back({ev.keys[i], true});
    if (explorer_ && (ev.pointer_count || wheel_.notches != 0)) explore(ev);
    return ev.flags;
  }

  // The pointer's events: the band outlined, the title kept, and a region
  // asked for drawn by the program run again.
  void explore(const z100_window_events& ev) {
    for (uint32_t i = 0; i < ev.pointer_count && i < Z100_WINDOW_MAX_POINTER; ++i) {
      const z100_window_pointer& p = ev.pointer[i];
      PointerEvent e{PointerEvent::kMove, p.x, p.y, 0};
      switch (p.kind) {
        case Z100_POINTER_PRESS: e.kind = PointerEvent::kPress; break;
        case Z100_POINTER_RELEASE: e.kind = PointerEvent::kRelease; break;
        case Z100_POINTER_BACK: e.kind = PointerEvent::kBack; break;
        case Z100_POINTER_FORWARD: e.kind = PointerEvent::kForward; break;
        case Z100_POINTER_WHEEL:  // gathered, below
          wheel_.notches += p.wheel;
          wheel_.x = p.x;
          wheel_.y = p.y;
          wheel_.last = Clock::now();
          continue;
        case Z100_POINTER_LEAVE: e.kind = PointerEvent::kLeave; break;
        default: break;
      }
      explorer_->pointer(e);
    }
    if (wheel_.notches != 0 && Clock::now() - wheel_.last >= kWheelSettle) {
      explorer_->pointer({PointerEvent::kWheel, wheel_.x, wheel_.y, wheel_.notches});
      wheel_ = {};
    }
    const std::optional<Band> band = explorer_->band();
    const Band b = band.value_or(Band{});
    api_->set_band(window_, b.x, b.y, uint32_t(b.width), uint32_t(b.height));
    if (std::optional<std::string> keys = explorer_->take_request()) {
      platform::HostAnswer again{platform::HostAnswer::kRerun, {}};
      std::string error;
      // The description's keys always parse; were they ever not, the run goes on.
      if (!platform::parse_key_script(*keys, again.keys, error)) return;
      // A fresh run in this window: it starts as the first did.
      ended_ = false;
      note_.clear();
      set_title();
      ending_ = std::move(again);
      return;
    }
    set_title();
  }

  // The window's title: the program's (or its end), the last F12's note, and
  // the region and point of an explorer's picture.
  void set_title() {
    std::string title = ended_ ? title_ : settings_.title;
    if (recording_) title += " - recording";
    title += note_;
    if (explorer_) {
      const std::string status = explorer_->status();
      if (!status.empty()) title += "  " + status;
    }
    if (title == window_title_) return;
    window_title_ = title;
    api_->set_title(window_, title.c_str());
  }

  // F12: the frame shown now, as the next numbered PNG; the title says which.
  void screenshot() {
    if (!machine_) return;
    platform::Frame frame;
    platform::render_frame(*machine_, frame);
    std::string path, error;
    // An explorer's picture carries the command line that draws it again.
    const std::string comment = explorer_ ? explorer_->command_line() : std::string();
    if (write_numbered_png(frame, settings_.capture_dir, next_screenshot_, path, error, comment)) {
      note_ = " - saved " + path;
    } else {
      std::fprintf(stderr, "%s: %s\n", settings_.title.c_str(), printable(error).c_str());
      note_ = " - screenshot not saved";
    }
    set_title();
  }

  WindowSettings settings_;
  const z100_window_api* api_;
  z100_window* window_ = nullptr;
  // The machine of the run in progress, lent from the first call that hands
  // it over until run_ended: what the keys' calls (a wait's present, F12,
  // Shift+F12) read. Null between runs.
  const platform::Machine* machine_ = nullptr;
  platform::Frame shown_, next_;
  bool shown_once_ = false;
  std::vector<uint8_t> palette_rgb_;
  Clock::time_point next_look_{};
  Clock::time_point next_events_{};
  unsigned next_screenshot_ = 1;
  std::optional<Recorder> recording_;  // Shift+F12's, while it runs
  unsigned next_recording_ = 1;
  std::string title_;
  std::string note_;          // what the last F12 did, after the title
  std::string window_title_;  // the title last set
  std::optional<PictureExplorer> explorer_;
  bool ended_ = false;
  platform::HostAnswer ending_;  // the user's end of the run, until it is answered
  struct {
    int notches = 0;  // gathered since the last zoom
    double x = 0, y = 0;
    Clock::time_point last{};
  } wheel_;
  bool raw_to_stdout_ = false;
  bool output_failed_ = false;
  int output_error_ = 0;
  std::string lost_;  // why the window is gone, once it is
};

}  // namespace

const z100_window_api* open_window_module(std::string& error) {
  // Without a display server there is nothing to open (SDL_VIDEODRIVER names
  // another way in on purpose), and SDL2 is not even loaded.
  if (!env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY") && !env_set("SDL_VIDEODRIVER")) {
    error = "no display server: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return nullptr;
  }
  void* entry = open_module("window", Z100_WINDOW_ENTRY, error);
  if (!entry) return nullptr;
  const z100_window_api* api = reinterpret_cast<z100_window_entry_fn>(entry)();
  if (!api || api->version != Z100_WINDOW_ABI_VERSION) {
    error = "the window module (z100-window.so) is of another version than this program";
    return nullptr;
  }
  return api;
}

std::unique_ptr<FrontEnd> make_window_front_end(const WindowSettings& settings, const z100_window_api* api) {
  return std::make_unique<WindowFrontEnd>(settings, api);
}

std::unique_ptr<FrontEnd> make_window_front_end(const WindowSettings& settings) {
  return make_window_front_end(settings, nullptr);
}

}  // namespace host
