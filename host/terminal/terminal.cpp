// SPDX-License-Identifier: MIT
// The `terminal` front end: the console's screen drawn on the user's
// terminal, the screen's pictures shown as terminal graphics, typed keys read
// in raw mode, and the terminal given back as it was found on every way out
// (normal end, Ctrl-C, SIGTERM, SIGHUP, a crash signal, exit()) and while the
// program is stopped (SIGTSTP), to be taken again on SIGCONT: held through
// the terminal's one owner (terminal_owner.h), which keeps the modes found,
// the signal handlers and the exit hook.
//
// The main screen is used, not the alternate one: the programs clear the
// screen themselves, and what they leave (the direct build's final picture,
// the cursor on line 25) stays in view after they end, as it did on the machine.
//
// Text and pictures. While the console shows only text, the terminal shows
// the console's cells: after each piece of console output, what the console
// reports changed is drawn from its cells (AnsiConsole), so a character costs
// a few bytes and a line feed scrolls. Once a program has written video memory
// since the console last cleared the screen, the screen holds a picture: the
// terminal then shows the whole frame (graphics and console text as the planes
// hold them) as one image through the terminal-graphics module, repainted at
// the front end's turns while it changes and once more before a key wait and
// at the end. Console text is then in the frame; only the bell passes. When
// the console clears the screen, the terminal is back to text, drawn whole
// from the cells, as after a stop or a resize.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/terminal/terminal.h"
#include "host/terminal/ansi_console.h"
#include "host/io/io.h"
#include "host/modules/module.h"
#include "host/terminal/termgfx/choice.h"
#include "host/terminal/termgfx/termgfx.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_owner.h"
#include "platform/frame.h"
#include "platform/machine.h"

extern char** environ;

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

void append_number(std::string& out, int n) { out += std::to_string(n); }

void move_cursor(std::string& out, int row, int column) {
  out += "\x1b[";
  append_number(out, row);
  out += ';';
  append_number(out, column);
  out += 'H';
}

class TerminalFrontEnd final : public FrontEnd {
 public:
  // `colours`: the console's colours reach the terminal.
  TerminalFrontEnd(TermGraphics graphics, bool colours) : graphics_(graphics) {
    text_.show_colours(colours);
  }
  ~TerminalFrontEnd() override {
    stop();
    if (api_ && renderer_) api_->close(renderer_);
  }

  bool start(std::string& error) override {
    if (started_) return true;
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
      error = "standard input and output must be terminals";
      return false;
    }
    // Keys one at a time, unechoed, Enter as CR (0Dh) and every byte as
    // typed. The console's bytes reach the terminal exactly: the program
    // already sends CR LF, and a bare LF moves down only, as on the console.
    if (!terminal_owner::take(terminal_owner::Use::kScreen, AnsiConsole::kRestore, error)) return false;
    started_ = true;
    read_size();
    out_.clear();
    text_.start(rows_, columns_, out_);
    write_out();
    return true;
  }

  void stop() override {
    if (!started_) return;
    started_ = false;
    terminal_owner::give_back();
    if (!graphics_error_.empty())
      std::fprintf(stderr, "%s: terminal graphics: %s\n", program_invocation_short_name, graphics_error_.c_str());
    graphics_error_.clear();
  }

  platform::HostAnswer poll(std::vector<platform::Key>& out) override {
    check_signals();
    return platform::input_goes_on(read_keys(out, 0));
  }

  platform::HostAnswer wait(std::vector<platform::Key>& out) override {
    // The picture as it stands, before a wait that may be long.
    if (machine_) show(*machine_, true);
    // Blocks until a key; SIGWINCH and SIGCONT interrupt the poll, so a
    // resize is followed and a continue retaken while the program waits.
    for (;;) {
      check_signals();
      const std::size_t before = out.size();
      if (!read_keys(out, -1)) return platform::input_goes_on(false);
      if (out.size() > before) return {};
    }
  }

  bool output_failed() const override { return write_failed_; }
  int output_error() const override { return write_error_; }

  // The console's bytes are drawn from what they changed, below.
  void console_output(std::string_view) override {}

  void console_changed(const platform::Machine& m) override {
    machine_ = &m;
    // A screen drawn anew just now already shows these changes.
    const bool redrawn = check_signals();
    out_.clear();
    if (picture_ || redrawn) {
      // The text is in the frame (or on the screen); the bell still sounds.
      out_.append(std::size_t(m.console.changes().bells), '\a');
      write_out();
      // A clear or reset ends the picture.
      if (picture_ && !m.picture_shown()) show(m, false);
      return;
    }
    text_.update(m.console, m.console.changes(), out_);
    write_out();
  }

  // A turn at a platform call: follows a resize or a continue, and shows the
  // picture while there is one.
  platform::HostAnswer turn(const platform::Machine& m) override {
    machine_ = &m;
    check_signals();
    show(m, false);
    return {};
  }

  void capture(const platform::Machine& m) override { machine_ = &m; }

  // The last picture stays on the terminal, the cursor on the line below it
  // for the shell's prompt.
  platform::HostAnswer finished(const platform::Machine& m, int) override {
    machine_ = &m;
    check_signals();
    show(m, true);
    if (picture_) {
      out_.clear();
      out_ += "\x1b[0m";
      move_cursor(out_, std::min(image_top_ + image_rows_, rows_), 1);
      out_ += "\x1b[?25h";
      write_out();
    }
    return {};
  }

  // The run is over: nothing more is drawn from it.
  void run_ended(const platform::Machine&) override { machine_ = nullptr; }

 private:
  // The terminal's size and its cells' size in pixels; 80 x 25 and unknown
  // when it does not say.
  void read_size() {
    winsize ws{};
    const bool known = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0;
    rows_ = known ? ws.ws_row : AnsiConsole::kRows;
    columns_ = known ? ws.ws_col : AnsiConsole::kColumns;
    cell_width_ = known && ws.ws_xpixel ? ws.ws_xpixel / ws.ws_col : 0;
    cell_height_ = known && ws.ws_ypixel ? ws.ws_ypixel / ws.ws_row : 0;
  }

  // True when the screen was drawn anew: after a continue (the terminal taken
  // again whole) or a resize.
  bool check_signals() {
    if (!started_) return false;
    if (!terminal_owner::continued() && !terminal_owner::resized()) return false;
    read_size();
    redraw();
    return true;
  }

  // The whole screen again, as the console holds it.
  void redraw() {
    if (picture_ && machine_) {
      begin_picture();
      paint(*machine_, true);
    } else {
      draw_text();
    }
  }

  // Text or picture as the screen now holds; `settle`: the picture is
  // repainted now if it changed, whatever the rate.
  void show(const platform::Machine& m, bool settle) {
    const bool want = graphics_ != TermGraphics::kNone && m.picture_shown() && load_graphics();
    if (want && !picture_) {
      picture_ = true;
      begin_picture();
      paint(m, true);
    } else if (want) {
      const Clock::time_point now = Clock::now();
      if (settle || now - last_check_ >= interval_) paint(m, false);
    } else if (picture_) {
      picture_ = false;
      shown_.index.clear();
      draw_text();
    }
  }

  // The terminal-graphics module, opened the first time a picture is shown.
  bool load_graphics() {
    if (renderer_) return true;
    if (graphics_failed_) return false;
    graphics_failed_ = true;
    auto entry = reinterpret_cast<z100_termgfx_entry_fn>(open_module("termgfx", Z100_TERMGFX_ENTRY, graphics_error_));
    if (!entry) return false;
    const z100_termgfx_api* api = entry();
    if (!api || api->version != Z100_TERMGFX_VERSION) {
      graphics_error_ = "the termgfx module is of another version";
      return false;
    }
    int forced = -1;
    switch (graphics_) {
      case TermGraphics::kKitty: forced = Z100_TERMGFX_KITTY; break;
      case TermGraphics::kIterm2: forced = Z100_TERMGFX_ITERM2; break;
      case TermGraphics::kSixel: forced = Z100_TERMGFX_SIXEL; break;
      case TermGraphics::kSymbols: forced = Z100_TERMGFX_SYMBOLS; break;
      case TermGraphics::kAuto:
      case TermGraphics::kNone: break;
    }
    renderer_ = api->open(const_cast<const char* const*>(environ), forced, &mode_);
    if (!renderer_) {
      graphics_error_ = "the terminal is not known to the termgfx module";
      return false;
    }
    api_ = api;
    graphics_failed_ = false;
    return true;
  }

  // A clean screen for the picture: the whole screen scrolls (an image that
  // reaches the last row must not scroll inside rows 1-24), no cursor.
  void begin_picture() {
    out_.clear();
    out_ += "\x1b[0m\x1b[?25l\x1b[r\x1b[H\x1b[2J";
    if (mode_.pixels == Z100_TERMGFX_KITTY) out_ += "\x1b_Ga=d\x1b\\";  // earlier images too
    write_out();
    shown_.index.clear();
  }

  // Paints the frame if it changed since it was last painted (or `force`).
  // The frame is looked at most every interval_: at least 100 ms, and four
  // times what a paint costs, so painting never takes more than a fifth of
  // the time however slow the terminal.
  void paint(const platform::Machine& m, bool force) {
    const Clock::time_point begin = Clock::now();
    last_check_ = begin;
    platform::render_frame(m, frame_);
    if (!force && frame_ == shown_) return;
    if (frame_.width == 0 || frame_.height == 0) return;
    // All the columns, and every row but the last, which stays for the
    // shell's prompt below a final picture.
    const termgfx::Cells cells =
        termgfx::fit_cells(static_cast<unsigned long>(frame_.width) * frame_.aspect_x,
                           static_cast<unsigned long>(frame_.height) * frame_.aspect_y, unsigned(columns_),
                           unsigned(std::max(rows_ - 1, 1)), cell_width_, cell_height_);
    rgb_.resize(std::size_t(frame_.width) * frame_.height * 3);
    for (std::size_t i = 0, n = std::size_t(frame_.width) * frame_.height; i < n; ++i)
      std::memcpy(&rgb_[i * 3], frame_.rgb(i).data(), 3);
    const z100_termgfx_image image{rgb_.data(), frame_.width, frame_.height, cells.columns, cells.rows,
                                   cell_width_, cell_height_, force ? 1 : 0};
    const char* bytes = nullptr;
    const std::size_t size = api_->render(renderer_, &image, &bytes);
    if (size == 0 || !bytes) return;
    // Centred across, from the top row.
    image_top_ = 1;
    image_rows_ = int(cells.rows);
    const int left = (columns_ - int(cells.columns)) / 2 + 1;
    out_.clear();
    // Kitty keeps every image it was sent: the last one goes before the next.
    if (mode_.pixels == Z100_TERMGFX_KITTY) out_ += "\x1b_Ga=d\x1b\\";
    const std::string_view printed(bytes, size);
    if (mode_.pixels == Z100_TERMGFX_SYMBOLS) {
      // Each text row placed where it belongs, whatever the terminal's wrap;
      // the rows as they were are left as they are.
      int row = image_top_;
      for (std::size_t at = 0; at < printed.size() && row < image_top_ + image_rows_; ++row) {
        std::size_t end = printed.find('\n', at);
        if (end == std::string_view::npos) end = printed.size();
        if (end > at) {
          move_cursor(out_, row, left);
          out_ += printed.substr(at, end - at);
        }
        at = end + 1;
      }
    } else {
      move_cursor(out_, image_top_, left);
      out_ += printed;
    }
    out_ += "\x1b[0m";
    write_out();
    std::swap(shown_, frame_);
    const Clock::duration cost = Clock::now() - begin;
    interval_ = std::max<Clock::duration>(std::chrono::milliseconds(100), 4 * cost);
  }

  // The text screen anew from the console's cells, cursor and modes.
  void draw_text() {
    out_.clear();
    if (mode_.pixels == Z100_TERMGFX_KITTY && renderer_) out_ += "\x1b_Ga=d\x1b\\";
    if (machine_)
      text_.redraw(machine_->console, rows_, columns_, out_);
    else
      text_.start(rows_, columns_, out_);  // nothing written yet: the console is at power-up
    write_out();
  }

  void write_out() {
    // A terminal that has gone away takes no more output; its hangup ends us.
    if (!out_.empty() && !write_failed_ && !write_all(STDOUT_FILENO, out_)) {
      write_failed_ = true;
      write_error_ = errno;
    }
  }

  // Reads what is there within timeout_ms; each byte a typed key. False once
  // the terminal has hung up or input has ended.
  bool read_keys(std::vector<platform::Key>& out, int timeout_ms) { return keys_.read(out, timeout_ms); }

  const TermGraphics graphics_;
  AnsiConsole text_;
  TerminalKeys keys_;
  std::string out_;
  int rows_ = AnsiConsole::kRows, columns_ = AnsiConsole::kColumns;
  unsigned cell_width_ = 0, cell_height_ = 0;
  bool started_ = false;
  bool write_failed_ = false;
  int write_error_ = 0;

  // The machine of the run in progress, lent from its first call that hands
  // it over until run_ended: what a wait's picture and a redraw draw from.
  const platform::Machine* machine_ = nullptr;
  // Pictures.
  bool picture_ = false;  // the terminal shows the frame as an image
  const z100_termgfx_api* api_ = nullptr;
  void* renderer_ = nullptr;
  z100_termgfx_mode mode_{Z100_TERMGFX_SYMBOLS, Z100_TERMGFX_COLOURS_16};
  bool graphics_failed_ = false;
  std::string graphics_error_;  // said once the terminal is given back
  platform::Frame frame_, shown_;
  std::vector<uint8_t> rgb_;
  Clock::time_point last_check_{};
  Clock::duration interval_ = std::chrono::milliseconds(100);
  int image_top_ = 1, image_rows_ = 0;
};

}  // namespace

std::unique_ptr<FrontEnd> make_terminal_front_end(TermGraphics graphics) {
  // A terminal that shows no colour or images (TERM unset, empty or dumb)
  // gets the text alone, unless an image kind is asked for.
  const char* term = std::getenv("TERM");
  const bool plain = termgfx::plain_terminal(term ? term : "");
  return std::make_unique<TerminalFrontEnd>(plain && graphics == TermGraphics::kAuto ? TermGraphics::kNone : graphics,
                                            !plain);
}

}  // namespace host
