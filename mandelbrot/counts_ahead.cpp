#include "mandelbrot/counts_ahead.h"

#include <algorithm>
#include <system_error>

#include "mandelbrot/escape_row.h"

namespace mandelbrot {

namespace {
inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}
}  // namespace

unsigned CountsAhead::default_workers() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors <= 1 ? 0 : std::min(processors - 1, 8u);
}

CountsAhead::CountsAhead(const Parameters& p, int16_t columns, int16_t rows, unsigned workers)
    : columns_(std::max<int>(columns, 0)),
      rows_(std::max<int>(rows, 0)),
      b_step_(p.b_step),
      BCORNER_(p.BCORNER),
      a_(std::size_t(columns_)),
      counts_(std::size_t(columns_) * std::size_t(rows_)),
      ready_(new std::atomic<uint32_t>[std::size_t(rows_)]) {
  for (int i = 1; i <= columns_; ++i) a_[std::size_t(i - 1)] = plane_coordinate(int16_t(i), p.a_step, p.ACORNER);
  for (int r = 0; r < rows_; ++r) ready_[r].store(0, std::memory_order_relaxed);
  workers = std::min<unsigned>(workers, unsigned(rows_));
  for (unsigned w = 0; w < workers; ++w) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones started carry the picture
    }
  }
}

CountsAhead::~CountsAhead() {
  stop_.store(true, std::memory_order_relaxed);
  for (std::thread& t : workers_) t.join();
}

void CountsAhead::count_row(int row) {
  const real b = plane_coordinate(int16_t(row + 1), b_step_, BCORNER_);
  escape_count_row(a_.data(), columns_, b, counts_.data() + std::size_t(row) * std::size_t(columns_));
  ready_[row].store(1, std::memory_order_release);
  ready_[row].notify_all();  // a system call only when the caller sleeps on it
}

void CountsAhead::work() {
  while (!stop_.load(std::memory_order_relaxed)) {
    const int row = next_row_.fetch_add(1, std::memory_order_relaxed);
    if (row >= rows_) return;
    count_row(row);
  }
}

void CountsAhead::wait_for_row(int row) {
  std::atomic<uint32_t>& ready = ready_[row];
  if (workers_.empty()) {
    if (ready.load(std::memory_order_relaxed) == 0) count_row(row);
  } else {
    // A row takes microseconds: look a little while, then sleep until it is done.
    for (int spin = 0; spin < 2000 && ready.load(std::memory_order_acquire) == 0; ++spin) spin_pause();
    while (ready.load(std::memory_order_acquire) == 0) ready.wait(0, std::memory_order_acquire);
  }
  known_ready_ = row;
}

}  // namespace mandelbrot
