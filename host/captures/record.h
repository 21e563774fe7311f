// SPDX-License-Identifier: MIT
// Recording the drawing: the screen sampled as the program works, kept as the
// pixels each sample changed on a 640 x 480 picture of the 4:3 monitor (in
// runs of one colour, a few bytes a run), and written as an animated GIF that
// plays the drawing in a set time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame.h"

namespace platform {
class Machine;
}

namespace host {

// The recording's picture: the monitor's 4:3 at 640 x 480, every display
// scaled to it as the window scales it (nearest pixel: a 240-line mode's rows
// doubled).
inline constexpr unsigned kRecordWidth = 640, kRecordHeight = 480;
// At most this many frames a second of play...
inline constexpr unsigned kRecordFrameRate = 25;
// ...and the last frame held this long, in hundredths of a second.
inline constexpr unsigned kRecordHold = 200;
// --record-seconds: the play time of the drawing, and its bounds.
inline constexpr unsigned kRecordSecondsDefault = 8, kRecordSecondsMost = 3600;

class Recorder {
 public:
  // A recording whose drawing plays for about `seconds` (at least 1).
  explicit Recorder(unsigned seconds);

  // The program has made `calls` more input-status calls: once a picture is
  // on show (from the moment one starts) a sample is taken every so many
  // calls, spaced further apart as the drawing goes on so that there are
  // never more than a few times the frames to play. Answers the calls until
  // the next sample.
  uint32_t work(const platform::Machine& m, uint32_t calls);
  // A sample now, whatever is on show: the capture moment, or the end of a
  // recording the user started.
  void take(const platform::Machine& m);
  // A sample of this frame (what take and work sample).
  void take(const platform::Frame& frame);

  // No sample taken yet.
  bool empty() const { return samples_.empty(); }
  // The frames the recording plays (for the messages and tests).
  unsigned planned_frames() const;
  // The bytes its samples hold (for the tests): what grows as it goes on.
  std::size_t sample_bytes() const;

  // The recording as an animated GIF: a global palette of the colours shown,
  // the first frame whole, each later one only the rectangle that changed,
  // with the unchanged pixels transparent; a comment extension holding
  // `comment` (Latin-1) when it is not empty. False with the reason. The
  // frames an earlier encoding has are copied from it.
  bool encode(std::vector<uint8_t>& out, const std::string& comment, std::string& why) const;

 private:
  // A rectangle of the recording: x0 <= x < x1, y0 <= y < y1; empty when x0 >= x1.
  struct Box {
    uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  struct Sample {
    uint64_t work;                 // the input-status calls made when it was taken
    Box box;                       // the pixels it changed lie in this rectangle
    std::vector<uint8_t> changes;  // ...and are these, coded by code_changes (record.cpp)
  };
  struct Frame;  // a frame of play: the samples it shows and how long
  std::vector<Frame> plan() const;
  void take_scratch();  // a sample of scratch_
  void map_palette(const platform::Frame& frame);
  void scale_maps(unsigned width, unsigned height);

  unsigned seconds_;
  unsigned frames_;        // at most this many frames of play
  uint32_t period_;        // calls between samples
  uint64_t work_ = 0;      // calls made since the recording began
  bool started_ = false;   // a picture has been on show
  // What the picture shows now, as indices into palette_ (kUnset before the
  // first sample); the samples, each with its changes to it; and the room a
  // sample's changes are gathered in before they are coded.
  std::vector<uint8_t> canvas_;
  std::vector<Sample> samples_;
  std::vector<uint8_t> changed_, coded_;
  // The last encoding, and where each of its frames' images lies in it: what
  // the next copies rather than encodes again.
  struct EncodedFrame {
    std::size_t first, last;  // the samples it shows
    std::size_t start, size;  // its image in last_gif_
  };
  mutable std::vector<uint8_t> last_gif_;
  mutable std::vector<EncodedFrame> last_frames_;
  mutable int last_transparent_ = -1;
  std::vector<platform::Rgb> palette_;  // the colours shown, in order of appearance
  // The frame last sampled, its colours as palette_'s indices, and where each
  // row and column of the recording takes its pixel in a frame of its size.
  platform::Frame last_, scratch_;
  bool have_last_ = false;
  std::vector<uint8_t> colour_of_;
  std::vector<uint32_t> source_row_, source_column_;
  unsigned mapped_width_ = 0, mapped_height_ = 0;
};

// Loads giflib, which a recording is written with, once for the process:
// false with the reason when it cannot be loaded. A recording starts only
// once it has (--record before the first picture, Shift+F12 when pressed),
// so that a run that cannot record says so at once, not after the drawing.
bool load_gif_library(std::string& why);

// Writes the recording as a capture is written (host/captures/capture_file.h): to `path`,
// or as the next numbered "z100-NNNN.gif" in `dir`.
bool write_gif(const Recorder& recorder, const std::string& path, const std::string& comment, std::string& error);
bool write_numbered_gif(const Recorder& recorder, const std::string& dir, unsigned& next, std::string& path,
                        std::string& error, const std::string& comment);

}  // namespace host
