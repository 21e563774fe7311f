/*
 * Gives the processor its view of the three colour planes: the segment picks a plane, and the
 * control byte decides whether it can be reached and which other planes a write also lands in.
 */
#include "platform/video.h"

namespace platform {

int plane_of_segment(uint16_t segment) {
  switch (segment) {
    case kBlueSegment: return kBlue;
    case kRedSegment: return kRed;
    case kGreenSegment: return kGreen;
    default: return -1;
  }
}

void Video::reset() {
  for (auto& p : planes_) p.fill(0);
  control_ = d8::kConsole;
  drawn_ = false;
}

uint8_t Video::read(uint16_t segment, uint16_t offset) const {
  const int p = plane_of_segment(segment);
  if (p < 0 || (control_ & d8::kNoAccess)) return 0xFF;
  return planes_[p][offset];
}

void Video::write(uint16_t segment, uint16_t offset, uint8_t value) {
  const int p = plane_of_segment(segment);
  if (p < 0 || (control_ & d8::kNoAccess)) return;
  // Set only past the access test, so a refused write does not count as drawing.
  drawn_ = true;
  planes_[p][offset] = value;
  // Write-multiple: a cleared bit makes every write land in that plane too.
  if (!(control_ & d8::kBlueSingle)) planes_[kBlue][offset] = value;
  if (!(control_ & d8::kRedSingle)) planes_[kRed][offset] = value;
  if (!(control_ & d8::kGreenSingle)) planes_[kGreen][offset] = value;
}

}  // namespace platform
