// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#if defined(__GLIBC__)
#include <malloc.h>

#include <cstdio>
#endif

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "mandelbrot/counts_ahead.h"
#include "mandelbrot/escape_row.h"

namespace {

using mandelbrot::CountsAhead;
using mandelbrot::escape_count;
using mandelbrot::Parameters;
using mandelbrot::plane_coordinate;
using mandelbrot::real;

struct Picture {
  std::string name;
  real ACORNER, BCORNER, SIDE, row_divisor;
  int16_t columns, rows;
  Parameters parameters() const {
    Parameters p;
    p.ACORNER = ACORNER;
    p.BCORNER = BCORNER;
    p.SIDE = SIDE;
    p.a_step = SIDE / 640.0;
    p.b_step = SIDE / row_divisor;
    return p;
  }
};

// Whole pictures whose every count the faster paths must give exactly.
const Picture kPictures[] = {
    {"direct defaults", -2.0, -1.25, 2.9, 225.0, 639, 199},
    {"explorer defaults", -2.0, -1.25, 2.9, 240.0, 639, 239},
    {"deep zoom at the edge", -0.1010963643, 0.9562865103, 1.0e-9, 240.0, 639, 239},  // counts 73 to 101
    {"outside the set", 2.5, 2.5, 1.0, 240.0, 639, 239},
    {"inside the main cardioid", -0.5, -0.2, 0.3, 240.0, 639, 239},
    // |c| across 1.34e154: x*x or y*y overflows to infinity (and inf - inf
    // is NaN) on one side, r2 stays finite on the other.
    {"orbits that overflow", 1.0e154, -0.3e154, 0.6e154, 240.0, 639, 239},
    {"a negative side", 0.5, 1.25, -2.9, 240.0, 639, 239},
};

// The definition: escape_count on the plane coordinates, point by point.
std::vector<int16_t> scalar_counts(const Picture& pic) {
  const Parameters p = pic.parameters();
  std::vector<int16_t> out;
  for (int16_t j = 1; j <= pic.rows; ++j)
    for (int16_t i = 1; i <= pic.columns; ++i)
      out.push_back(escape_count(plane_coordinate(i, p.a_step, p.ACORNER), plane_coordinate(j, p.b_step, p.BCORNER)));
  return out;
}

// Counts that differ, shown as the first few points with both values.
std::string differences(const Picture& pic, const std::vector<int16_t>& want, const std::vector<int16_t>& got) {
  std::string text;
  long n = 0;
  for (std::size_t k = 0; k < want.size(); ++k) {
    if (want[k] == got[k]) continue;
    if (++n <= 5)
      text += " (" + std::to_string(k % std::size_t(pic.columns) + 1) + ", " + std::to_string(k / std::size_t(pic.columns) + 1) +
              "): " + std::to_string(want[k]) + " vs " + std::to_string(got[k]);
  }
  return n == 0 ? "" : pic.name + ": " + std::to_string(n) + " counts differ," + text;
}

#if defined(__x86_64__) || defined(__i386__)
// The vector path is taken exactly where the compiler's own run-time check
// finds AVX2 usable (the flag and the saved 256-bit state).
TEST(VectorCounts, ChosenWhereTheProcessorAndSystemHaveAvx2) {
  EXPECT_EQ(mandelbrot::have_vector_counts(), bool(__builtin_cpu_supports("avx2")));
}
#endif

TEST(VectorCounts, EveryCountOfEveryPictureIsTheScalarOne) {
  if (!mandelbrot::have_vector_counts()) GTEST_SKIP() << "this processor has no AVX2";
  for (const Picture& pic : kPictures) {
    const Parameters p = pic.parameters();
    std::vector<real> a;
    for (int16_t i = 1; i <= pic.columns; ++i) a.push_back(plane_coordinate(i, p.a_step, p.ACORNER));
    std::vector<int16_t> got(std::size_t(pic.columns) * std::size_t(pic.rows), 0);
    for (int16_t j = 1; j <= pic.rows; ++j)
      mandelbrot::escape_count_row_vector(a.data(), pic.columns, plane_coordinate(j, p.b_step, p.BCORNER),
                                          got.data() + std::size_t(j - 1) * std::size_t(pic.columns));
    EXPECT_EQ(differences(pic, scalar_counts(pic), got), "");
  }
}

TEST(VectorCounts, RowsShorterOrLongerThanTheVectorsInFlight) {
  if (!mandelbrot::have_vector_counts()) GTEST_SKIP() << "this processor has no AVX2";
  // Points of very different counts side by side, so lanes and slots finish
  // out of order: 101, 1, 2, 5, 30, 33, 101, ...
  const real a[] = {0.0, 2.0, 1.0, 0.5, 0.26, -0.75, -1.0, 0.25, std::numeric_limits<real>::infinity(),
                    -2.0, 0.3, 1.5e154, 0.0, std::numeric_limits<real>::quiet_NaN(), 0.26, 0.5, 2.0, -0.75};
  const real bs[] = {0.0, 0.1, 1.0, -0.5};
  for (const real b : bs) {
    for (int n = 0; n <= int(std::size(a)); ++n) {
      std::vector<int16_t> got(std::size(a), -7), want(std::size(a), -7);
      mandelbrot::escape_count_row_vector(a, n, b, got.data());
      mandelbrot::escape_count_row_scalar(a, n, b, want.data());
      EXPECT_EQ(got, want) << n << " points, b = " << b;  // and nothing written beyond n
    }
  }
}

TEST(CountsAhead, EveryCountOfEveryPictureWithAndWithoutWorkers) {
  for (const unsigned workers : {0u, 1u, 4u}) {
    for (const Picture& pic : kPictures) {
      CountsAhead counts(pic.parameters(), pic.columns, pic.rows, workers);
      std::vector<int16_t> got;
      for (int16_t j = 1; j <= pic.rows; ++j)
        for (int16_t i = 1; i <= pic.columns; ++i) got.push_back(counts.at(i, j));
      EXPECT_EQ(differences(pic, scalar_counts(pic), got), "") << workers << " workers";
    }
  }
}

// Counting beside the program as the page's workers do it, played out on
// the test's thread: at each collect `per_collect` more rows arrive, from
// the last upward, none the main flow has come to; their counts are the
// escape rule's own, so a row the main flow took from here and one it
// counted itself cannot be told apart but by the log.
struct FakeElsewhere final : mandelbrot::CountsElsewhere {
  int per_collect = 0;
  bool accept = true;
  int mark = 0;  // written in place of every count, when not 0
  int rows = 0, columns = 0, next = -1, counted = 0, collects = 0, stops = 0;
  std::vector<real> a, b;
  uint8_t* counts = nullptr;
  std::atomic<uint32_t>* ready = nullptr;
  bool start(const real* pa, int c, const real* pb, int r, uint8_t* out, std::atomic<uint32_t>* flags) override {
    if (!accept) return false;
    a.assign(pa, pa + c);
    b.assign(pb, pb + r);
    columns = c, rows = r, next = r - 1, counts = out, ready = flags;
    return true;
  }
  void collect(int own) override {
    ++collects;
    for (int k = 0; k < per_collect && next > own; ++k, --next, ++counted) {
      for (int i = 0; i < columns; ++i) counts[std::size_t(next) * std::size_t(columns) + std::size_t(i)] = uint8_t(mark ? mark : escape_count(a[std::size_t(i)], b[std::size_t(next)]));
      ready[next].store(1);
    }
  }
  void stop() override { ++stops; counts = nullptr; }
};

TEST(CountsAhead, RowsCountedElsewhereAreTakenAndTheRestCountedByTheMainFlow) {
  struct Case {
    int per_collect;
    bool accept;
  };
  // None arriving, a few a collect (they meet part way), all at the first
  // collect, and counting that declines the picture.
  const Case cases[] = {{0, true}, {3, true}, {1000, true}, {5, false}};
  for (const Case& c : cases) {
    for (const Picture& pic : {kPictures[1], kPictures[5]}) {
      FakeElsewhere elsewhere;
      elsewhere.per_collect = c.per_collect;
      elsewhere.accept = c.accept;
      mandelbrot::set_counts_elsewhere(&elsewhere);
      std::vector<int16_t> got;
      {
        CountsAhead counts(pic.parameters(), pic.columns, pic.rows, 0);
        for (int16_t j = 1; j <= pic.rows; ++j)
          for (int16_t i = 1; i <= pic.columns; ++i) got.push_back(counts.at(i, j));
        // The plane b of each row is the main flow's own.
        if (c.accept) {
          EXPECT_EQ(elsewhere.b[10], plane_coordinate(11, pic.parameters().b_step, pic.BCORNER));
        }
      }
      mandelbrot::set_counts_elsewhere(nullptr);
      const std::string what = pic.name + ", " + std::to_string(c.per_collect) + " a collect";
      EXPECT_EQ(differences(pic, scalar_counts(pic), got), "") << what;
      EXPECT_EQ(elsewhere.stops, c.accept ? 1 : 0) << what;
      if (!c.accept) {
        EXPECT_EQ(elsewhere.collects, 0) << what;
      } else if (c.per_collect == 1000) {
        EXPECT_GT(elsewhere.counted, pic.rows - 16) << what;  // all below the first collect's row, a few rows in
      } else if (c.per_collect > 0) {
        EXPECT_GT(elsewhere.counted, 0) << what;
      }
    }
  }
}

TEST(CountsAhead, ARowThatHasArrivedIsTakenAsItIsNotCountedAgain) {
  FakeElsewhere elsewhere;
  elsewhere.per_collect = 1000;
  elsewhere.mark = 0xEE;
  mandelbrot::set_counts_elsewhere(&elsewhere);
  const Picture& pic = kPictures[1];
  const Parameters p = pic.parameters();
  // The first rows are the main flow's, up to its first collect; every row
  // after that has arrived and reads as it came.
  int first_marked = 0;
  {
    CountsAhead counts(p, pic.columns, pic.rows, 0);
    for (int16_t j = 1; j <= pic.rows; ++j) {
      const int16_t got = counts.at(9, j);
      if (got == 0xEE && first_marked == 0) first_marked = j;
      const int16_t want = first_marked == 0 ? escape_count(plane_coordinate(9, p.a_step, p.ACORNER), plane_coordinate(j, p.b_step, p.BCORNER)) : 0xEE;
      EXPECT_EQ(got, want) << "row " << j;
    }
  }
  mandelbrot::set_counts_elsewhere(nullptr);
  EXPECT_GT(first_marked, 1);
  EXPECT_LT(first_marked, 17);
}

TEST(CountsAhead, CountingElsewhereIsForPicturesWithoutWorkers) {
  FakeElsewhere elsewhere;
  elsewhere.per_collect = 1000;
  mandelbrot::set_counts_elsewhere(&elsewhere);
  {
    const Picture& pic = kPictures[1];
    CountsAhead counts(pic.parameters(), pic.columns, pic.rows, 2);
    for (int16_t j = 1; j <= pic.rows; ++j) EXPECT_EQ(counts.at(7, j), escape_count(plane_coordinate(7, pic.parameters().a_step, pic.ACORNER), plane_coordinate(j, pic.parameters().b_step, pic.BCORNER)));
    EXPECT_GE(counts.workers(), 1u);
  }
  mandelbrot::set_counts_elsewhere(nullptr);
  EXPECT_EQ(elsewhere.collects + elsewhere.stops + elsewhere.counted, 0);
}

TEST(CountsAhead, APictureLeftHalfWayStopsItsWorkers) {
  // As after a stop key: a few points asked for, then the picture is dropped
  // with rows still being counted. The workers end with it (a sanitizer
  // build reports any thread or memory left behind).
  const Picture& pic = kPictures[4];  // every point runs to the limit
  const std::vector<int16_t> want = scalar_counts(pic);
  for (int round = 0; round < 20; ++round) {
    CountsAhead counts(pic.parameters(), pic.columns, pic.rows, 4);
    EXPECT_EQ(counts.at(1, 1), want[0]);
    EXPECT_EQ(counts.at(5, 2), want[std::size_t(pic.columns) + 4]);
    EXPECT_GE(counts.workers(), 1u);  // the first worker starts the others meanwhile
    EXPECT_LE(counts.workers(), 4u);
  }
  // Stopped before its first point (the stop key given at the dialogue):
  // no worker is started at all.
  CountsAhead unused(pic.parameters(), pic.columns, pic.rows, 4);
  EXPECT_EQ(unused.workers(), 0u);
}

TEST(CountsAhead, TheWorkersLeaveTheSignalsToTheMainThread) {
  // Ctrl-C, a hang-up or a resize must reach the thread that runs the program
  // and its terminal: every other thread blocks them. The workers end with
  // their picture, so a loaded machine may finish one before it is looked at:
  // a few pictures are tried until their workers are seen.
  const Picture& pic = kPictures[4];
  int helpers = 0;
  for (int attempt = 0; attempt < 10 && helpers == 0; ++attempt) {
    CountsAhead counts(pic.parameters(), pic.columns, pic.rows, 4);
    counts.at(1, 1);
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      if (task.path().filename() == std::to_string(getpid())) continue;
      std::ifstream status(task.path() / "status");
      std::string line;
      while (std::getline(status, line)) {
        if (line.rfind("SigBlk:", 0) != 0) continue;
        const unsigned long long blocked = std::stoull(line.substr(7), nullptr, 16);
        for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH})
          EXPECT_TRUE(blocked >> (sig - 1) & 1) << "signal " << sig << " not blocked in " << task.path();
        ++helpers;
      }
    }
  }
  EXPECT_GE(helpers, 1);  // some picture's workers were seen while counting
}

// The workers follow the processors this thread may run on (as `taskset`
// restricts a run), not the machine's: none on one, one beside the caller on
// two, never more than eight.
TEST(CountsAhead, TheWorkersAreAsManyAsTheProcessorsTheProcessMayUse) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) cpus.push_back(cpu);
  for (const std::size_t allowed : {std::size_t(1), std::size_t(2), cpus.size()}) {
    if (allowed > cpus.size()) continue;
    unsigned workers = 99;
    std::thread restricted([&] {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (std::size_t i = 0; i < allowed; ++i) CPU_SET(cpus[i], &some);
      if (sched_setaffinity(0, sizeof some, &some) == 0) workers = CountsAhead::default_workers();
    });
    restricted.join();
    EXPECT_LE(workers, std::min<unsigned>(unsigned(allowed) - 1, 8u)) << allowed << " processors";
    if (allowed <= 2) {
      EXPECT_EQ(workers, unsigned(allowed) - 1) << allowed << " processors";
    }
  }
}

TEST(CountsAhead, AControlGroupsCpuQuotaInProcessors) {
  const struct {
    const char* cpu_max;
    unsigned processors;
  } cases[] = {
      {"max 100000", 0},     {"100000 100000", 1}, {"150000 100000", 2}, {"50000 100000", 1},
      {"800000 100000\n", 8}, {"", 0},              {"-1 100000", 0},     {"12x 100000", 0},
      {"100000 0", 0},       {"100000", 0},
      // The largest quota the files may hold, by the smallest periods.
      {"9223372036854775807 2", 1u << 20}, {"9223372036854775807 1", 1u << 20},
      {"9223372036854775807 9223372036854775807", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CountsAhead::quota_processors(c.cpu_max), c.processors) << c.cpu_max;
  // cgroup v1: a quota of -1 is none.
  EXPECT_EQ(CountsAhead::quota_processors(-1, 100000), 0u);
  EXPECT_EQ(CountsAhead::quota_processors(250000, 100000), 3u);
  EXPECT_EQ(CountsAhead::quota_processors(9223372036854775807LL, 1000), 1u << 20);
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// The workers take nothing from the allocator of their own: the process keeps
// the one arena of its main thread (a worker that made threads from an arena
// of its own would map tens of megabytes of address space for it).
TEST(CountsAhead, TheWorkersUseTheMainThreadsAllocatorArena) {
  // Pictures until the first worker has made threads in one of them (on a
  // loaded machine the main flow may count a whole picture before it does).
  const Picture& pic = kPictures[4];
  unsigned most = 0;
  for (int attempt = 0; attempt < 50 && most < 2; ++attempt) {
    CountsAhead counts(pic.parameters(), pic.columns, pic.rows, 4);
    for (int16_t j = 1; j <= pic.rows; ++j) counts.at(1, j);
    most = std::max(most, counts.workers());
  }
  ASSERT_GE(most, 2u) << "no picture's first worker made a thread";
  char* text = nullptr;
  std::size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  ASSERT_NE(out, nullptr);
  malloc_info(0, out);
  std::fclose(out);
  const std::string info(text, size);
  std::free(text);
  std::size_t heaps = 0;
  for (std::size_t at = info.find("<heap nr="); at != std::string::npos; at = info.find("<heap nr=", at + 1)) ++heaps;
  EXPECT_EQ(heaps, 1u) << info;
}
#endif

}  // namespace
