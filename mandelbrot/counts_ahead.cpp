#include "mandelbrot/counts_ahead.h"

#include <sys/mman.h>

#include <algorithm>
#include <thread>

#include "mandelbrot/escape_row.h"
#include "platform/helper_thread.h"

// The workers' stacks are this code's own where the system lets a thread
// start on a given stack (not in a browser's WebAssembly).
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define Z100_OWN_STACKS 1
#else
#define Z100_OWN_STACKS 0
#endif

namespace mandelbrot {

namespace {
constexpr std::size_t kStackSize = 256 * 1024;  // a row's counting needs little
#if Z100_OWN_STACKS
constexpr std::size_t kGuardSize = 64 * 1024;  // a page on every system the programs run on
#endif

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
      counts_(new int16_t[std::size_t(columns_) * std::size_t(rows_)]),
      ready_(new std::atomic<uint32_t>[std::size_t(rows_)]) {
  for (int i = 1; i <= columns_; ++i) a_[std::size_t(i - 1)] = plane_coordinate(int16_t(i), p.a_step, p.ACORNER);
  for (int r = 0; r < rows_; ++r) ready_[r].store(0, std::memory_order_relaxed);
  workers_wanted_ = workers;
}

void CountsAhead::start_workers() {
  started_ = true;
  if (workers_wanted_ == kDefaultWorkers) workers_wanted_ = default_workers();
  workers_wanted_ = std::min<unsigned>(workers_wanted_, unsigned(rows_));
  workers_.reserve(workers_wanted_);
  if (workers_wanted_ == 0) return;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
#if Z100_OWN_STACKS
  // Each stack above a guard page that no access may reach: an overflow faults.
  const std::size_t stride = kGuardSize + kStackSize;
  stacks_size_ = stride * workers_wanted_;
  stacks_ = mmap(nullptr, stacks_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stacks_ == MAP_FAILED) {
    stacks_ = nullptr;
    pthread_attr_destroy(&attr);
    return;  // the caller counts every row itself
  }
  // All guards set before the first worker runs: taking access away from
  // pages while a worker runs would interrupt every processor it runs on.
  unsigned guarded = 0;
  while (guarded < workers_wanted_ &&
         mprotect(static_cast<char*>(stacks_) + stride * guarded, kGuardSize, PROT_NONE) == 0)
    ++guarded;
#else
  pthread_attr_setstacksize(&attr, kStackSize);
#endif
  const platform::HelperSignalMask mask;
  for (unsigned w = 0; w < workers_wanted_; ++w) {
#if Z100_OWN_STACKS
    if (w == guarded) break;
    pthread_attr_setstack(&attr, static_cast<char*>(stacks_) + stride * w + kGuardSize, kStackSize);
#endif
    pthread_t thread;
    // No more threads to be had: the ones started (and the caller) carry the picture.
    if (pthread_create(&thread, &attr, start_worker, this) != 0) break;
    workers_.push_back(thread);
  }
  pthread_attr_destroy(&attr);
}

void* CountsAhead::start_worker(void* self) {
  static_cast<CountsAhead*>(self)->work();
  return nullptr;
}

CountsAhead::~CountsAhead() {
  stop_.store(true, std::memory_order_relaxed);
  for (const pthread_t t : workers_) pthread_join(t, nullptr);
#if Z100_OWN_STACKS
  if (stacks_) munmap(stacks_, stacks_size_);
#else
  (void)stacks_;
  (void)stacks_size_;
#endif
}

void CountsAhead::count_row(int row) {
  const real b = plane_coordinate(int16_t(row + 1), b_step_, BCORNER_);
  escape_count_row(a_.data(), columns_, b, counts_.get() + std::size_t(row) * std::size_t(columns_));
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
  if (!started_) start_workers();
  std::atomic<uint32_t>& ready = ready_[row];
  // Rows nobody has taken yet the caller counts itself, in order, up to the
  // one it needs: it never waits for a worker that has not started.
  while (ready.load(std::memory_order_acquire) == 0) {
    if (next_row_.load(std::memory_order_relaxed) > row) break;
    const int taken = next_row_.fetch_add(1, std::memory_order_relaxed);
    if (taken >= rows_) break;
    count_row(taken);
  }
  // The row is a worker's: it takes microseconds, so look a little while,
  // then sleep until it is done.
  for (int spin = 0; spin < 2000 && ready.load(std::memory_order_acquire) == 0; ++spin) spin_pause();
  while (ready.load(std::memory_order_acquire) == 0) ready.wait(0, std::memory_order_acquire);
  known_ready_ = row;
}

}  // namespace mandelbrot
