// SPDX-License-Identifier: MIT
// The escape counts of a whole picture, computed ahead of the main flow that
// asks for them point by point. A few workers take the rows in scan order and
// count them with escape_count_row; the main flow, asking for the point it
// paints next, waits only when that point's row is not done yet. Every count
// is the one escape_count gives for the point's plane coordinates.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <pthread.h>

#include <vector>

#include "mandelbrot/escape.h"

namespace mandelbrot {

class CountsAhead {
 public:
  // The picture of columns 1..columns and rows 1..rows, with the steps and
  // corner of p. The workers start when the first count is asked for (a
  // picture stopped before its first point costs nothing); the caller counts
  // the rows nobody has taken yet when it needs them, so with no workers every
  // row is counted on the caller's thread.
  // kDefaultWorkers: default_workers(), asked when the workers start.
  static constexpr unsigned kDefaultWorkers = ~0u;
  CountsAhead(const Parameters& p, int16_t columns, int16_t rows, unsigned workers = kDefaultWorkers);
  CountsAhead(const CountsAhead&) = delete;
  CountsAhead& operator=(const CountsAhead&) = delete;
  // Stops the workers and waits for them (each finishes the row in hand):
  // nothing outlives the picture, however the main flow leaves it. Counts
  // not asked for are discarded.
  ~CountsAhead();

  // escape_count(plane_coordinate(i, a_step, ACORNER),
  //              plane_coordinate(j, b_step, BCORNER)),
  // for 1 <= i <= columns and 1 <= j <= rows; waits until it is counted.
  int16_t at(int16_t i, int16_t j) {
    const int row = j - 1;
    if (row != known_ready_) wait_for_row(row);
    return ready_row_[i - 1];
  }

  // A few workers, never more than the processors beside the caller's.
  static unsigned default_workers();
  // Started so far (the first worker starts the others).
  unsigned workers() const { return started_workers_.load(std::memory_order_acquire); }

 private:
  struct Placement;
  void start_workers();
  bool start_thread(unsigned w, void* (*entry)(void*));
  void work();
  static void* start_first_worker(void* self);
  static void* start_worker(void* self);
  void count_row(int row);
  void wait_for_row(int row);

  const int columns_, rows_;
  const real b_step_, BCORNER_;
  std::vector<real> a_;  // the plane a of every column
  // Left unset until each row is counted: a picture stopped early touches
  // no more of it than it counted. A byte a count (they are 1 to 101): half
  // the pages for the workers to fault in, and half the memory the main flow
  // reads from the processors that counted it.
  static_assert(kCountLimit <= UINT8_MAX);
  std::unique_ptr<uint8_t[]> counts_;
  std::unique_ptr<std::atomic<uint32_t>[]> ready_;  // per row: 1 once counted
  std::atomic<int> next_row_{0};
  std::atomic<bool> stop_{false};
  // Plain threads: a worker allocates nothing, so none sets up an allocator
  // arena of its own (a set of system calls that all workers would queue on
  // at once, a millisecond or more at the start of every picture).
  std::unique_ptr<pthread_t[]> threads_;
  std::atomic<unsigned> started_workers_{0};
  std::unique_ptr<Placement> placement_;
  // The workers' stacks, one mapping made before any worker starts: a thread
  // on a stack of its own making leaves nothing for the system to give back as
  // it ends, where one on the library's stack hands its pages back, and every
  // other processor running a worker must then be told to forget them.
  void* stacks_ = nullptr;
  std::size_t stacks_size_ = 0;
  unsigned workers_wanted_ = 0;
  bool started_ = false;
  int known_ready_ = -1;  // the caller's last row seen counted
  const uint8_t* ready_row_ = nullptr;  // its counts
};

}  // namespace mandelbrot
