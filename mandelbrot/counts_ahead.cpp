// SPDX-License-Identifier: MIT
#include "mandelbrot/counts_ahead.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>

#include "mandelbrot/escape_row.h"
#include "platform/helper_thread.h"
#include "platform/run_state.h"

// The workers' stacks are this code's own where the system lets a thread
// start on a given stack (not in a browser's WebAssembly).
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define Z100_OWN_STACKS 1
#else
#define Z100_OWN_STACKS 0
#endif
// Where a worker first runs is this code's choice where the system lets a
// thread start on given processors.
#if defined(__linux__) && defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
#define Z100_PLACED_WORKERS 1
#include <malloc.h>
#include <sched.h>
#else
#define Z100_PLACED_WORKERS 0
#endif

namespace mandelbrot {

namespace {
constexpr std::size_t kStackSize = 256 * 1024;  // a row's counting needs little
constexpr std::size_t kGuardSize = 64 * 1024;   // a page on every system the programs run on
constexpr std::size_t kStackStride = kGuardSize + kStackSize;

constexpr std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The block the last picture gave back, kept for the next: a picture's
// memory is mapped once a process, however many pictures it counts. Giving
// memory back to the system once workers have run on it would interrupt
// every processor they ran on (each must forget the pages), while the main
// flow waits; a block kept costs nothing, its pages already there.
std::mutex g_kept_mutex;
void* g_kept_base = nullptr;
std::size_t g_kept_size = 0;
unsigned g_kept_guarded = 0;

// The workers make their threads' system data with the allocator: all of it
// from the one arena the main flow uses, rather than a fresh arena of tens
// of megabytes of address space for the first worker that makes a thread.
void one_allocator_arena() {
#if Z100_PLACED_WORKERS
  static const bool once = [] { return mallopt(M_ARENA_MAX, 1) == 1; }();
  (void)once;
#endif
}

CountsElsewhere* g_elsewhere = nullptr;

// This run's picture (count_picture).
platform::RunState<std::unique_ptr<CountsAhead>> picture;

// The main flow, counting rows itself, looks for rows counted elsewhere once
// every few rows: a collect gives up its thread, which costs about as much
// as counting a row.
constexpr int kRowsBetweenCollects = 8;
}  // namespace

void set_counts_elsewhere(CountsElsewhere* elsewhere) { g_elsewhere = elsewhere; }

CountsAhead& count_picture(const Parameters& p, int16_t columns, int16_t rows) {
  picture.reset();  // its block is kept for the new one
  picture = std::make_unique<CountsAhead>(p, columns, rows);
  return *picture;
}

unsigned CountsAhead::quota_processors(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return 0;
  // Rounded up without adding first: a quota near the largest number the
  // files may hold ("9223372036854775807 2") must not overflow.
  const long long whole = quota / period + (quota % period != 0 ? 1 : 0);
  return unsigned(std::min<long long>(whole, 1 << 20));
}

unsigned CountsAhead::quota_processors(const std::string& cpu_max) {
  // Two words, each a whole number but for a quota of "max".
  const char* p = cpu_max.c_str();
  char* end = nullptr;
  while (*p == ' ' || *p == '\t') ++p;
  if (std::string_view(p).substr(0, 3) == "max") return 0;
  const long long quota = std::strtoll(p, &end, 10);
  if (end == p || (*end != ' ' && *end != '\t')) return 0;
  p = end;
  const long long period = std::strtoll(p, &end, 10);
  if (end == p) return 0;
  return quota_processors(quota, period);
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
namespace {

// The start of a small file of the system's (its first 4 KiB), "" when it
// cannot be read. Plain reads: the stream library would set up the locale
// machinery for a few bytes. The room is the string's, not the stack's,
// which may be small (`ulimit -s`).
std::string file_text(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text(4096, '\0');
  std::size_t n = 0;
  for (ssize_t got; n < text.size() && (got = ::read(fd, text.data() + n, text.size() - n)) != 0;) {
    if (got < 0) break;
    n += std::size_t(got);
  }
  ::close(fd);
  text.resize(n);
  return text;
}

std::string first_line(const std::string& path) {
  std::string text = file_text(path);
  text.erase(std::min(text.find('\n'), text.size()));
  return text;
}

long long number_in(const std::string& path) {
  const std::string text = first_line(path);
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  return end != text.c_str() ? n : 0;
}

// The fewest processors a CPU limit of the process's control group (or of a
// group above it) allows; 0 when none is set or none can be read.
unsigned cgroup_processors() {
  unsigned fewest = 0;
  const auto limit = [&](unsigned n) {
    if (n != 0 && (fewest == 0 || n < fewest)) fewest = n;
  };
  const std::string groups = file_text("/proc/self/cgroup");
  for (std::size_t at = 0, next; at < groups.size(); at = next + 1) {
    next = std::min(groups.find('\n', at), groups.size());
    const std::string line = groups.substr(at, next - at);
    // ID:CONTROLLERS:PATH; cgroup v2 is "0::PATH".
    const std::size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string controllers = line.substr(a + 1, b - a - 1);
    std::string path = line.substr(b + 1);
    if (controllers.empty()) {
      // The group and each above it, up to the root the process can see.
      for (;;) {
        limit(CountsAhead::quota_processors(first_line("/sys/fs/cgroup" + path + "/cpu.max")));
        if (path.empty() || path == "/") break;
        path.erase(path.rfind('/'));
      }
    } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
      // The group's own folder and the hierarchy's root (one folder when the
      // group is the root); a period is read only where a quota is set.
      const bool at_root = path.empty() || path == "/";
      for (const std::string mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
        for (const std::string& dir : {at_root ? mount : mount + path, mount}) {
          const long long quota = number_in(dir + "/cpu.cfs_quota_us");
          if (quota > 0) limit(CountsAhead::quota_processors(quota, number_in(dir + "/cpu.cfs_period_us")));
          if (at_root) break;
        }
      }
    }
  }
  return fewest;
}

}  // namespace
#endif

unsigned usable_processors() {
  unsigned processors = 0;
#if Z100_PLACED_WORKERS
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) processors = unsigned(CPU_COUNT(&allowed));
#endif
  if (processors == 0) processors = std::thread::hardware_concurrency();
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // A control group's CPU quota keeps no more than that many busy.
  if (const unsigned quota = cgroup_processors(); quota != 0) processors = std::min(processors, quota);
#endif
  return std::max(1u, processors);
}

unsigned CountsAhead::default_workers() {
  const unsigned processors = usable_processors();
  return processors <= 1 ? 0 : std::min(processors - 1, kMaxWorkers);
}

// A block: the stacks (Z100_OWN_STACKS), each above its guard page, then the
// counts, then the flags of the rows.
CountsAhead::Block CountsAhead::take_block(std::size_t size) {
  {
    const std::lock_guard lock(g_kept_mutex);
    if (g_kept_base && g_kept_size >= size) {
      Block b{g_kept_base, g_kept_size, g_kept_guarded};
      g_kept_base = nullptr;
      return b;
    }
  }
  void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return {};
  return {base, size, 0};
}

void CountsAhead::give_back(Block b) {
  if (!b.base) return;
  Block dropped = b;
  {
    const std::lock_guard lock(g_kept_mutex);
    if (!g_kept_base || g_kept_size < b.size) {  // the larger of the two is kept
      dropped = {g_kept_base, g_kept_size, g_kept_guarded};
      g_kept_base = b.base;
      g_kept_size = b.size;
      g_kept_guarded = b.guarded;
    }
  }
  if (dropped.base) munmap(dropped.base, dropped.size);
}

CountsAhead::CountsAhead(const Parameters& p, int16_t columns, int16_t rows, unsigned workers)
    : columns_(std::max<int>(columns, 0)),
      rows_(std::max<int>(rows, 0)),
      b_step_(p.b_step),
      BCORNER_(p.BCORNER),
      a_(std::size_t(columns_)) {
  for (int i = 1; i <= columns_; ++i) a_[std::size_t(i - 1)] = plane_coordinate(int16_t(i), p.a_step, p.ACORNER);
  // The stacks first, so that their guards are where they were in a kept
  // block whatever the size of its last picture.
  const std::size_t stacks_size = Z100_OWN_STACKS ? kStackStride * kMaxWorkers : 0;
  const std::size_t counts_size = round_up(std::size_t(columns_) * std::size_t(rows_), alignof(std::atomic<uint32_t>));
  block_ = take_block(stacks_size + counts_size + sizeof(std::atomic<uint32_t>) * std::size_t(rows_));
  if (!block_.base) throw std::bad_alloc();
  stacks_ = static_cast<char*>(block_.base);
  counts_ = reinterpret_cast<uint8_t*>(stacks_ + stacks_size);
  ready_ = reinterpret_cast<std::atomic<uint32_t>*>(stacks_ + stacks_size + counts_size);
  for (int r = 0; r < rows_; ++r) new (&ready_[r]) std::atomic<uint32_t>(0);
  workers_wanted_ = workers;
}

// Where a new thread first runs. The system may start it on the processor of
// the thread that makes it, and then let it run there for a whole time slice
// (milliseconds) while its maker waits: the main flow would stand still
// before its first point. So each worker starts on a processor of its own
// choosing other than the main flow's, and once running may go wherever the
// process may.
struct CountsAhead::Placement {
#if Z100_PLACED_WORKERS
  cpu_set_t allowed;      // the process's processors
  std::vector<int> others;  // those of them not running the main flow
  Placement() {
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    const int here = sched_getcpu();
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &allowed) && cpu != here) others.push_back(cpu);
  }
  // Worker w's first processor, or false to leave it to the system.
  bool first_cpu(unsigned w, cpu_set_t& one) const {
    if (others.empty()) return false;
    CPU_ZERO(&one);
    CPU_SET(others[w % others.size()], &one);
    return true;
  }
  void let_go() const { sched_setaffinity(0, sizeof allowed, &allowed); }
#else
  void let_go() const {}
#endif
};

void CountsAhead::start_workers() {
  started_ = true;
  if (workers_wanted_ == kDefaultWorkers) workers_wanted_ = default_workers();
  workers_wanted_ = std::min({workers_wanted_, unsigned(rows_), kMaxWorkers});
  if (workers_wanted_ == 0) {
    start_elsewhere();
    return;
  }
  one_allocator_arena();
  threads_.reset(new pthread_t[workers_wanted_]);
  placement_ = std::make_unique<Placement>();
  // The main flow makes one worker; that one makes the others (and sets the
  // guards of their stacks, where a kept block has none yet). Each start
  // costs tens of microseconds of system time, which the main flow spends
  // painting instead. Signals stay blocked in every worker, each inheriting
  // its maker's mask.
  const platform::HelperSignalMask mask;
  if (start_thread(0, start_first_worker)) started_workers_.fetch_add(1, std::memory_order_release);
}

bool CountsAhead::start_thread(unsigned w, void* (*entry)(void*)) {
#if Z100_OWN_STACKS
  // Each stack above a guard page that no access may reach: an overflow
  // faults. A guard is set on pages nobody has touched, so no processor
  // needs telling.
  for (; block_.guarded <= w; ++block_.guarded)
    if (mprotect(stacks_ + kStackStride * block_.guarded, kGuardSize, PROT_NONE) != 0) return false;
  char* const stack = stacks_ + kStackStride * w;
#endif
  const auto create = [&](bool placed) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
#if Z100_OWN_STACKS
    pthread_attr_setstack(&attr, stack + kGuardSize, kStackSize);
#else
    pthread_attr_setstacksize(&attr, kStackSize);
#endif
#if Z100_PLACED_WORKERS
    cpu_set_t one;
    if (placed && placement_->first_cpu(w, one)) pthread_attr_setaffinity_np(&attr, sizeof one, &one);
#else
    (void)placed;
#endif
    const bool started = pthread_create(&threads_[w], &attr, entry, this) == 0;
    pthread_attr_destroy(&attr);
    return started;
  };
  // A processor that refuses the start leaves the choice to the system.
  return create(true) || create(false);
}

void* CountsAhead::start_first_worker(void* self) {
  auto* const counts = static_cast<CountsAhead*>(self);
  counts->placement_->let_go();
  // No more threads to be had: the ones started (and the caller) carry the picture.
  for (unsigned w = 1; w < counts->workers_wanted_ && !counts->stop_.load(std::memory_order_relaxed); ++w) {
    if (!counts->start_thread(w, start_worker)) break;
    counts->started_workers_.fetch_add(1, std::memory_order_release);
  }
  counts->work();
  return nullptr;
}

void* CountsAhead::start_worker(void* self) {
  auto* const counts = static_cast<CountsAhead*>(self);
  counts->placement_->let_go();
  counts->work();
  return nullptr;
}

CountsAhead::~CountsAhead() {
  stop_.store(true, std::memory_order_relaxed);
  // The first worker ends only after making the others: once it has, the
  // count of started workers is final. A worker ends with the row in hand,
  // which the main flow has usually long seen counted.
  if (started_workers_.load(std::memory_order_acquire) > 0) {
    pthread_join(threads_[0], nullptr);
    const unsigned started = started_workers_.load(std::memory_order_acquire);
    for (unsigned w = 1; w < started; ++w) pthread_join(threads_[w], nullptr);
  }
  if (elsewhere_) elsewhere_->stop();
  // Kept for the next picture (see take_block).
  give_back(block_);
}

real CountsAhead::row_b(int row) const { return plane_coordinate(int16_t(row + 1), b_step_, BCORNER_); }

void CountsAhead::count_row(int row) {
  escape_count_row_bytes(a_.data(), columns_, row_b(row), counts_ + std::size_t(row) * std::size_t(columns_));
  ready_[row].store(1, std::memory_order_release);
  // Only the main flow ever sleeps on a row, and only on a worker's; with no
  // workers nobody is woken (where there are no threads, as in the page, a
  // wake is a call out of the program for each row).
  if (workers_wanted_ > 0) ready_[row].notify_all();  // a system call only when the caller sleeps on it
}

void CountsAhead::work() {
  while (!stop_.load(std::memory_order_relaxed)) {
    const int row = next_row_.fetch_add(1, std::memory_order_relaxed);
    if (row >= rows_) return;
    count_row(row);
  }
}

void CountsAhead::start_elsewhere() {
  if (!g_elsewhere || rows_ == 0 || columns_ == 0) return;
  b_.resize(std::size_t(rows_));
  for (int r = 0; r < rows_; ++r) b_[std::size_t(r)] = row_b(r);
  if (g_elsewhere->start(a_.data(), columns_, b_.data(), rows_, counts_, ready_)) elsewhere_ = g_elsewhere;
}

void CountsAhead::wait_for_row(int row) {
  if (!started_) start_workers();
  std::atomic<uint32_t>& ready = ready_[row];
  if (elsewhere_ && ready.load(std::memory_order_acquire) == 0 && row - collected_at_ >= kRowsBetweenCollects) {
    collected_at_ = row;
    elsewhere_->collect(row);
  }
  // While the row is not counted, the caller counts rows nobody has taken
  // yet (but for those counted elsewhere), in order: up to the one it needs,
  // so that it never waits for a worker that has not started, and then the
  // rows after it, which it will need later, rather than wait idle.
  while (ready.load(std::memory_order_acquire) == 0) {
    const int taken = next_row_.fetch_add(1, std::memory_order_relaxed);
    if (taken >= rows_) break;
    if (ready_[taken].load(std::memory_order_acquire) == 0) count_row(taken);
  }
  // Every row is taken and this one is a worker's: it takes microseconds,
  // so look a little while, then sleep until it is done.
  for (int spin = 0; spin < 2000 && ready.load(std::memory_order_acquire) == 0; ++spin) spin_pause();
  while (ready.load(std::memory_order_acquire) == 0) ready.wait(0, std::memory_order_acquire);
  known_ready_ = row;
  ready_row_ = counts_ + std::size_t(row) * std::size_t(columns_);
}

}  // namespace mandelbrot
