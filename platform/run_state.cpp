// SPDX-License-Identifier: MIT
#include "platform/run_state.h"

namespace platform {

namespace {
// Constant-initialised, so it is there before any RunState's constructor
// links itself in, whatever the order of the files' static construction.
detail::RunStateLink* run_states = nullptr;
}  // namespace

detail::RunStateLink::RunStateLink(void (*fresh)(RunStateLink*)) : fresh_(fresh), next_(run_states) {
  run_states = this;
}

detail::RunStateLink::~RunStateLink() {
  for (RunStateLink** at = &run_states; *at; at = &(*at)->next_)
    if (*at == this) {
      *at = next_;
      return;
    }
}

void make_run_state_fresh() {
  for (detail::RunStateLink* s = run_states; s; s = s->next_) s->fresh_(s);
}

}  // namespace platform
