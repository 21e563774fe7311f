// SPDX-License-Identifier: MIT
// The escape counts of a whole picture, computed ahead of the main flow that
// asks for them point by point. A few workers take the rows in scan order and
// count them with escape_count_row; the main flow, asking for the point it
// paints next, waits only when that point's row is not done yet. Every count
// is the one escape_count gives for the point's plane coordinates.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <pthread.h>

#include <string>
#include <vector>

#include "mandelbrot/escape.h"

namespace mandelbrot {

// Counting done beside a program that has no threads of its own to count
// with (the page's workers in a browser): the rows reach the picture's
// memory only while the main flow has given up its thread, at a collect.
// CountsAhead counts each row itself that has not arrived when it is needed,
// so rows counted elsewhere only ever save the main flow time.
class CountsElsewhere {
 public:
  virtual ~CountsElsewhere() = default;
  // Starts counting the picture of `rows` rows of `columns` points, from its
  // last row upward: a[k] the plane a of column k + 1, b[r] the plane b of
  // row r + 1 (escape_count_row's points). Row r's counts are written to
  // counts + r * columns, a byte a count, and then ready[r] is set to 1.
  // False when nobody counts (the picture is the main flow's alone).
  virtual bool start(const real* a, int columns, const real* b, int rows, uint8_t* counts,
                     std::atomic<uint32_t>* ready) = 0;
  // A turn for the rows counted so far to arrive; `own` the row the main
  // flow has come to (the rows above it are its own, not to be counted).
  virtual void collect(int own) = 0;
  // The picture is over: nothing more is written to its memory.
  virtual void stop() = 0;
};

// The counting beside the program, or none (the default): set by the front
// end that has it, for the pictures counted while it runs.
void set_counts_elsewhere(CountsElsewhere* elsewhere);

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

  // A few workers, never more than the processors beside the caller's: of
  // those the process may run on (its affinity) and may keep busy (a CPU
  // quota of its control group), none when that is one.
  static unsigned default_workers();
  // The processors a control group's CPU limit allows, from the text of its
  // cpu.max ("QUOTA PERIOD" or "max PERIOD") or its quota and period in
  // microseconds (cgroup v1, -1 for none): the quota's share of a period,
  // rounded up, at least one; 0 when there is no limit or the text is not one.
  static unsigned quota_processors(const std::string& cpu_max);
  static unsigned quota_processors(long long quota, long long period);
  // The most workers a picture starts.
  static constexpr unsigned kMaxWorkers = 8;
  // Started so far (the first worker starts the others).
  unsigned workers() const { return started_workers_.load(std::memory_order_acquire); }

 private:
  struct Placement;
  // The memory of a picture: its counts, their flags and its workers'
  // stacks, in one mapping (see counts_ahead.cpp).
  struct Block {
    void* base = nullptr;
    std::size_t size = 0;
    unsigned guarded = 0;  // stacks below a guard page, from the first
  };
  static Block take_block(std::size_t size);
  static void give_back(Block block);
  void start_workers();
  bool start_thread(unsigned w, void* (*entry)(void*));
  void work();
  static void* start_first_worker(void* self);
  static void* start_worker(void* self);
  real row_b(int row) const;  // the plane b of row + 1
  void count_row(int row);
  void wait_for_row(int row);
  void start_elsewhere();

  const int columns_, rows_;
  const real b_step_, BCORNER_;
  std::vector<real> a_;  // the plane a of every column
  Block block_;
  // In block_. The counts are left unset until each row is counted: a
  // picture stopped early touches no more of a fresh block than it counted.
  // A byte a count (they are 1 to 101): half the pages for the workers to
  // fault in, and half the memory the main flow reads from the processors
  // that counted it.
  static_assert(kCountLimit <= UINT8_MAX);
  uint8_t* counts_ = nullptr;
  std::atomic<uint32_t>* ready_ = nullptr;  // per row: 1 once counted
  char* stacks_ = nullptr;                  // kMaxWorkers of them, each above its guard
  std::atomic<int> next_row_{0};
  std::atomic<bool> stop_{false};
  // Plain threads on stacks of this code's own (see counts_ahead.cpp).
  std::unique_ptr<pthread_t[]> threads_;
  std::atomic<unsigned> started_workers_{0};
  std::unique_ptr<Placement> placement_;
  unsigned workers_wanted_ = 0;
  bool started_ = false;
  // Counting beside the program: started with the workers, stopped with the picture.
  CountsElsewhere* elsewhere_ = nullptr;
  std::vector<real> b_;            // the plane b of every row, for it
  int collected_at_ = 0;           // the row of the last collect (none before the first rows)
  int known_ready_ = -1;  // the caller's last row seen counted
  const uint8_t* ready_row_ = nullptr;  // its counts
};

// The processors this process may run on (its affinity) and keep busy (a
// control group's CPU quota), at least 1.
unsigned usable_processors();

// The counts of this run's picture, with the default workers: one picture a
// run, held by the run rather than by the main flow's frame, so that however
// the run ends (the main flow returning, an exit from any depth, an
// interrupt, a rerun) its workers are stopped and its memory given back
// then. A second call in one run ends the first picture.
CountsAhead& count_picture(const Parameters& p, int16_t columns, int16_t rows);

}  // namespace mandelbrot
