// SPDX-License-Identifier: MIT
// Helper threads (the workers that count ahead) leave the process's signals to
// the main thread: a terminal's Ctrl-C, a resize or a hang-up reaches the
// thread that runs the program and its front end.
#pragma once
#include <signal.h>

namespace platform {

// Blocks the asynchronous signals in this thread while it lives, so that a
// thread started meanwhile inherits the mask; the old mask comes back after.
// Signals of a fault (SIGSEGV and its kin) stay with the thread that faults.
class HelperSignalMask {
 public:
  HelperSignalMask() {
    sigset_t all;
    sigfillset(&all);
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&all, sig);
    pthread_sigmask(SIG_BLOCK, &all, &old_);
  }
  ~HelperSignalMask() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  HelperSignalMask(const HelperSignalMask&) = delete;
  HelperSignalMask& operator=(const HelperSignalMask&) = delete;

 private:
  sigset_t old_;
};

}  // namespace platform
