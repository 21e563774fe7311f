#include "platform/z100/video.h"

namespace platform {

void Video::reset() {
  planes_.clear();
  control_ = d8::kConsole;
  drawn_ = 0;
  screen_ = 1;
  update_direct();
}

void Video::write_multiple(uint16_t offset, uint8_t value) {
  if (!(control_ & d8::kBlueSingle)) (*planes_)[kBlue].bytes[offset] = value;
  if (!(control_ & d8::kRedSingle)) (*planes_)[kRed].bytes[offset] = value;
  if (!(control_ & d8::kGreenSingle)) (*planes_)[kGreen].bytes[offset] = value;
}

}  // namespace platform
