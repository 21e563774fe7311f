// SPDX-License-Identifier: MIT
#include "host/captures/capturing_front_end.h"

#include <optional>
#include <utility>

#include "host/captures/dump.h"
#include "host/captures/png.h"
#include "host/captures/record.h"
#include "host/explore/explore.h"
#include "platform/frame.h"
#include "platform/machine.h"

namespace host {

namespace {

// Stands between the machine and the front end: takes the captures at their
// moment and passes everything else on.
class CapturingFrontEnd final : public FrontEnd {
 public:
  CapturingFrontEnd(std::unique_ptr<FrontEnd> front, const Options& options, const ProgramInfo& info)
      : front_(std::move(front)), options_(options), program_(info.name) {
    if (!options_.record.empty()) {
      recorder_.emplace(options_.record_seconds);
      if (info.picture) explorer_.emplace(*info.picture, info.name);
    }
  }

  bool start(std::string& error) override { return front_->start(error); }
  void stop() override { front_->stop(); }
  bool output_failed() const override { return front_->output_failed(); }
  int output_error() const override { return front_->output_error(); }
  std::string errors() const override { return front_->errors() + errors_; }
  std::string lost() const override { return front_->lost(); }

  platform::HostAnswer poll(std::vector<platform::Key>& out) override { return front_->poll(out); }
  platform::HostAnswer wait(std::vector<platform::Key>& out) override { return front_->wait(out); }
  platform::HostAnswer pause(std::chrono::steady_clock::duration d) override { return front_->pause(d); }

  void console_output(std::string_view bytes) override { front_->console_output(bytes); }
  void console_changed(const platform::Machine& m) override { front_->console_changed(m); }
  platform::HostAnswer turn(const platform::Machine& m) override { return front_->turn(m); }
  // The front end's and the recording's samples of the work, each at its own
  // spacing: the machine is asked back at the nearer.
  uint32_t work(const platform::Machine& m, uint32_t calls) override {
    front_work_.due(calls, [&](uint32_t n) { return front_->work(m, n); });
    if (recorder_) record_work_.due(calls, [&](uint32_t n) { return recorder_->work(m, n); });
    if (!front_work_.left) return recorder_ ? record_work_.left : 0;
    return recorder_ && record_work_.left && record_work_.left < front_work_.left ? record_work_.left : front_work_.left;
  }
  // The captures have been taken: the status the front end shows is the one
  // the process will end with.
  platform::HostAnswer finished(const platform::Machine& m, int status) override {
    return front_->finished(m, process_status(status, *this));
  }
  void run_ended(const platform::Machine& m) override { front_->run_ended(m); }

  void capture(const platform::Machine& m) override {
    front_->capture(m);
    std::string error;
    // The frame shown, rendered once for the screenshot and the explorer's look.
    platform::Frame frame;
    if (!options_.screenshot.empty() || (recorder_ && explorer_)) platform::render_frame(m, frame);
    if (!options_.screenshot.empty() && !write_png(frame, options_.screenshot, error)) fail(error);
    if (!options_.dump.empty() && !write_dump(m, options_.dump, error)) fail(error);
    if (recorder_) {
      // The last frame: the picture as the screenshot shows it. A rerun's
      // frames follow, and its capture writes the whole recording again.
      recorder_->take(m);
      std::string comment;
      if (explorer_) {
        explorer_->look(m.picture_shown(), frame.width, frame.height);
        comment = explorer_->command_line();
      }
      if (!write_gif(*recorder_, options_.record, comment, error)) fail(error);
    }
  }

 private:
  void fail(const std::string& error) { errors_ += std::string(program_) + ": " + printable(error) + "\n"; }

  // One of the work's samplers: the calls until it is due (0: never again)
  // and those made since it was last called, which it is given when due.
  struct Sampler {
    uint32_t left = 1, since = 0;
    template <typename Call>
    void due(uint32_t calls, const Call& call) {
      if (!left) return;
      since += calls;
      if (calls < left) {
        left -= calls;
        return;
      }
      left = call(std::exchange(since, 0));
    }
  };

  std::unique_ptr<FrontEnd> front_;
  Options options_;
  const char* program_;
  std::string errors_;
  std::optional<Recorder> recorder_;
  std::optional<PictureExplorer> explorer_;  // an explorer's command line for the recording's comment
  Sampler front_work_, record_work_;
};

}  // namespace

bool captures_can_be_taken(const Options& options, std::string& error) {
  std::string why;
  if (options.record.empty() || load_gif_library(why)) return true;
  error = "cannot record " + printable(options.record) + ": " + why;
  return false;
}

std::unique_ptr<FrontEnd> with_captures(std::unique_ptr<FrontEnd> front, const Options& options,
                                        const ProgramInfo& info) {
  return std::make_unique<CapturingFrontEnd>(std::move(front), options, info);
}

}  // namespace host
