// SPDX-License-Identifier: MIT
#include "web/front_end.h"

#include <emscripten.h>

#include <optional>
#include <string>
#include <vector>

#include "host/explore/explore.h"
#include "host/run/run_loop.h"
#include "platform/frame.h"
#include "platform/machine.h"
#include "platform/never_yields.h"

namespace web {

namespace {

// The page's side of the bridge: `Module.page`, set by the page's script when
// it creates the module (page.js documents each member).

EM_JS(int, page_take_keys, (uint8_t* buffer, int room), { return Module.page.takeKeys(buffer, room); });
EM_JS(int, page_interrupted, (), { return Module.page.interrupted() ? 1 : 0; });
EM_JS(double, page_pace, (), { return Module.page.pace(); });
// The browser has asked for an animation frame since the last present.
EM_JS(int, page_frame_due, (), { return Module.page.frameDue() ? 1 : 0; });
// The frame as RGBA for the canvas, and as palette indices with its palette
// (three bytes a colour) for "save PNG", which writes a palette PNG as the
// native screenshot does.
EM_JS(void, page_present, (const uint8_t* rgba, unsigned width, unsigned height, unsigned aspect_x,
                           unsigned aspect_y, const uint8_t* index, const uint8_t* palette, unsigned colours),
      { Module.page.present(rgba, width, height, aspect_x, aspect_y, index, palette, colours); });
// The console's cursor, which the display shows over the frame (it is not in
// video memory): its cell's first pixel column and line, or no cursor (-1).
EM_JS(void, page_cursor, (int x, int y, int lines), { Module.page.cursor(x, y, lines); });
EM_JS(void, page_captured, (), { Module.page.captured(); });
EM_JS(void, page_set_pace, (double pace), { Module.page.setPace(pace); });
// Exploring an explorer's picture: the pointer's events (four numbers each:
// kind, x and y in the frame's pixels, wheel), the band to outline (width 0:
// none), the region and point to show, the keys of a region to draw next,
// and a run that has ended with its picture still explorable.
EM_JS(int, page_take_pointer, (double* buffer, int room), { return Module.page.takePointer(buffer, room); });
EM_JS(void, page_band, (int x, int y, int width, int height), { Module.page.band(x, y, width, height); });
// The status comes with the command line that draws the region shown, for
// the saved PNG's Comment.
EM_JS(void, page_explore_status, (const char* text, const char* command),
      { Module.page.exploreStatus(UTF8ToString(text), UTF8ToString(command)); });
// A wheel's zoom says its notches and frame pixel (notches 0: another zoom),
// kept with the history entry: a notch back at that pixel goes back to it.
EM_JS(void, page_explore, (const char* keys, int notches, int x, int y),
      { Module.page.explore(UTF8ToString(keys), notches, x, y); });
EM_JS(void, page_ended, (int status), { Module.page.ended(status); });
// The three ways of giving the browser its thread: a turn of the event loop, a
// wait for a key (or the end of the run), a timed wait that a key, a new pace
// or the end of the run cuts short.
EM_ASYNC_JS(void, page_yield, (), { await Module.page.yieldToBrowser(); });
EM_ASYNC_JS(void, page_wait_for_key, (), { await Module.page.waitForKey(); });
EM_ASYNC_JS(void, page_sleep, (double ms), { await Module.page.sleep(ms); });

// The longest the program runs without a yield: about an animation frame at
// 60 Hz. The browser draws at most once a frame and only while it has the
// thread, so yielding more often adds turns that draw nothing.
constexpr double kSliceMs = 16;

class PageFrontEnd;
PageFrontEnd* active = nullptr;  // the one front end of the running program

class PageFrontEnd final : public host::FrontEnd {
 public:
  PageFrontEnd(uint32_t pace, const char* program, const host::PictureDescription* picture) : pace_(pace) {
    if (picture) explorer_.emplace(*picture, program);
  }
  ~PageFrontEnd() override { stop(); }

  bool start(std::string&) override {
    active = this;
    if (pace_ != 0) page_set_pace(pace_);  // the run's own pace shows on the page's control
    last_yield_ = emscripten_get_now();
    frame_due_ = true;
    return true;
  }
  void stop() override {
    if (active == this) active = nullptr;
  }
  bool output_failed() const override { return false; }

  platform::HostAnswer poll(std::vector<platform::Key>& out) override {
    take_pointer();  // a region asked for interrupts the run
    if (interrupted()) return {platform::HostAnswer::kInterrupt, {}};
    take_keys(out);
    return {};  // a page's keyboard never ends
  }

  platform::HostAnswer wait(std::vector<platform::Key>& out) override {
    for (;;) {
      take_pointer();
      if (interrupted()) return {platform::HostAnswer::kInterrupt, {}};
      if (take_keys(out)) return {};
      if (machine_) present(*machine_);
      page_wait_for_key();
      resumed();
    }
  }

  // The console draws its text into the planes: the frame shows it.
  void console_output(std::string_view) override {}

  // The frame is presented as the program gives the browser its thread, which
  // draws it then, and only when the browser has asked for one since the last
  // present: at most once an animation frame, and not at all while the page is
  // hidden.
  platform::HostAnswer turn(const platform::Machine& m) override {
    // The page's pace control, as it stood when the run began, from the
    // machine's first turn (the run's own pace, if it has one, is on it).
    if (!machine_) {
      machine_ = &m;
      follow_pace();
    }
    if (emscripten_get_now() - last_yield_ >= kSliceMs) {
      if (frame_due_) present(m);
      page_yield();
      resumed();
      if (interrupted()) return {platform::HostAnswer::kInterrupt, {}};
    }
    return {};
  }

  void capture(const platform::Machine& m) override {
    present(m);
    page_captured();
  }
  // An explorer's picture left on the screen stays explorable: the run is
  // over for the page, and ends when the page starts another.
  platform::HostAnswer finished(const platform::Machine& m, int status) override {
    present(m);
    if (!explorer_ || !explorer_->region()) return {};
    page_ended(status);
    for (;;) {
      take_pointer();
      if (interrupted()) return {platform::HostAnswer::kInterrupt, {}};
      page_wait_for_key();
    }
  }

  // The run is over: nothing more is presented from it.
  void run_ended(const platform::Machine&) override { machine_ = nullptr; }

  // The keyboard keeps the pace (at most so many input-status answers a
  // second): its sleeps give the browser its thread back.
  platform::HostAnswer pause(std::chrono::steady_clock::duration d) override {
    if (machine_ && frame_due_) present(*machine_);
    page_sleep(std::chrono::duration<double, std::milli>(d).count());
    resumed();
    if (interrupted()) return {platform::HostAnswer::kInterrupt, {}};
    return {};
  }

 private:
  // Back from giving the browser its thread: what the page may have changed
  // meanwhile (only then can it change) is looked at once.
  void resumed() {
    last_yield_ = emscripten_get_now();
    frame_due_ = page_frame_due() != 0;
    follow_pace();
  }

  // The page's pace control, followed while the program runs.
  void follow_pace() {
    if (const auto pace = uint32_t(page_pace()); pace != pace_) {
      pace_ = pace;
      platform::machine().keyboard.set_pace(pace_);
    }
  }

  // The page has stopped the run (Ctrl-C, or another run chosen): the last
  // screen stays, as in a terminal.
  bool interrupted() {
    if (!page_interrupted()) return false;
    if (machine_) present(*machine_);
    return true;
  }

  // The pointer's events to the explorer; the band and the title follow, and
  // a region asked for goes to the page, which runs it (and so interrupts
  // this run).
  void take_pointer() {
    if (!explorer_) return;
    constexpr int kRoom = 16;
    double buffer[4 * kRoom];
    const int n = page_take_pointer(buffer, kRoom);
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
      const double* e = &buffer[4 * i];
      const auto kind = static_cast<host::PointerEvent::Kind>(int(e[0]));
      host::PointerEvent event{kind, e[1], e[2], int(e[3])};
      if (kind == host::PointerEvent::kPinch) {
        event.wheel = 0;
        event.scale = e[3];
      }
      explorer_->pointer(event);
    }
    const host::Band b = explorer_->band().value_or(host::Band{});
    page_band(b.x, b.y, b.width, b.height);
    show_status();
    if (std::optional<std::string> keys = explorer_->take_request()) {
      page_band(0, 0, 0, 0);
      const host::PictureExplorer::WheelStep w = explorer_->taken_wheel();
      page_explore(keys->c_str(), w.notches, w.x, w.y);
    }
  }

  void show_status() {
    std::string status = explorer_->status();
    if (status == status_) return;
    status_ = std::move(status);
    page_explore_status(status_.c_str(), explorer_->command_line().c_str());
  }

  bool take_keys(std::vector<platform::Key>& out) {
    uint8_t buffer[64];
    bool any = false;
    for (int n; (n = page_take_keys(buffer, int(sizeof buffer))) > 0;) {
      for (int i = 0; i < n; ++i) out.push_back({buffer[i], true});
      any = true;
    }
    return any;
  }

  Z100_NEVER_YIELDS void present(const platform::Machine& m) {
    frame_due_ = false;
    platform::render_frame(m, frame_);
    if (frame_.width == 0 || frame_.height == 0) return;  // the display shows no lines
    // Each index's colour as the four bytes R, G, B, A of a canvas pixel
    // (WebAssembly's memory is little-endian), written a pixel at a time.
    uint32_t rgba_of[256] = {};
    for (std::size_t c = 0; c < frame_.palette.size() && c < 256; ++c) {
      const platform::Rgb& rgb = frame_.palette[c];
      rgba_of[c] = uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16 | 0xff000000u;
    }
    rgba_.resize(frame_.index.size());
    const uint8_t* const index = frame_.index.data();
    uint32_t* const out = rgba_.data();
    for (std::size_t p = 0, n = frame_.index.size(); p < n; ++p) out[p] = rgba_of[index[p]];
    static_assert(sizeof(platform::Rgb) == 3, "the palette is passed as three bytes a colour");
    page_present(reinterpret_cast<const uint8_t*>(rgba_.data()), frame_.width, frame_.height, frame_.aspect_x, frame_.aspect_y,
                 frame_.index.data(), frame_.palette.front().data(), unsigned(frame_.palette.size()));
    show_cursor(m);
    if (explorer_) {
      explorer_->look(m.picture_shown(), frame_.width, frame_.height);
      show_status();
    }
  }

  // Shown only in the console's own layout, rows of 9 lines from the start of
  // the planes, as the console's characters are.
  static void show_cursor(const platform::Machine& m) {
    const platform::Geometry g = m.crtc.geometry();
    const int row = m.console.row() - 1, column = m.console.column() - 1;
    const bool shown = m.shown() == platform::ibm::Display::kZ100 && m.console.cursor_shown() && g.start == 0 &&
                       g.lines_per_row == unsigned(platform::Console::kLinesPerCell) && unsigned(row) < g.rows;
    if (shown) page_cursor(column * 8, row * platform::Console::kLinesPerCell, platform::Console::kLinesPerCell);
    else page_cursor(-1, -1, 0);
  }

  // The machine of the run in progress, lent from its first turn until
  // run_ended: what a wait, a pause and an interrupt present.
  const platform::Machine* machine_ = nullptr;
  uint32_t pace_;  // as the machine keeps it
  bool frame_due_ = true;  // as the page last said
  double last_yield_ = 0;
  platform::Frame frame_;
  std::vector<uint32_t> rgba_;
  std::optional<host::PictureExplorer> explorer_;
  std::string status_;  // as last shown
};

}  // namespace

std::unique_ptr<host::FrontEnd> make_page_front_end(uint32_t pace, const char* program,
                                                    const mandelbrot::PictureDescription* picture) {
  return std::make_unique<PageFrontEnd>(pace, program, picture);
}

}  // namespace web

// The page is its own display: --display names none of the native front
// ends here, and only "auto" is taken.
std::span<const host::FrontEndRow> host::front_ends() { return {}; }

// The page's programs run in the page's front end. There are no files here: a
// capture is the page's own (its "save PNG" button), so only the machine
// options matter.
std::unique_ptr<host::FrontEnd> host::open_front_end(const Options& options, const ProgramInfo& info,
                                                     std::string& error, int& status) {
  std::unique_ptr<FrontEnd> front = web::make_page_front_end(options.pace, info.name, info.picture);
  if (!front->start(error)) {
    status = 2;
    return nullptr;
  }
  return front;
}
