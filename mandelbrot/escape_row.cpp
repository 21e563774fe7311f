#include "mandelbrot/escape_row.h"

#include <immintrin.h>

#include <cstdint>

namespace mandelbrot {

bool have_vector_counts() {
  // Checks the processor's flag and that the system saves the 256-bit registers.
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

void escape_count_row_scalar(const real* a, int n, real b, int16_t* out) {
  for (int k = 0; k < n; ++k) out[k] = escape_count(a[k], b);
}

namespace {

constexpr int kWidth = 4;
constexpr unsigned kAllLanes = (1u << kWidth) - 1;

// All ones in the lanes whose bit is set in the index: 16 masks of 4 lanes.
struct LaneMasks {
  alignas(32) int64_t bits[1u << kWidth][kWidth];
  constexpr LaneMasks() : bits{} {
    for (unsigned m = 0; m <= kAllLanes; ++m)
      for (int k = 0; k < kWidth; ++k) bits[m][k] = (m >> k) & 1 ? -1 : 0;
  }
};
constexpr LaneMasks kLaneMasks;

// Four points iterated side by side with the operations of escape_count, in
// its order, lane by lane. A step squares each lane's current x and y (the
// r2 test of the iterate just made, and the p and q of the next), then makes
// the next iterate; x + x is 2.0 x exactly, overflow and NaN alike. A lane
// whose iterate escapes, or whose count reaches the limit, has its count
// stored and takes the next point of the row, from z = 0.
struct Lanes {
  __m256d a, x, y;
  int iterate;        // steps this slot has made
  int first_limit;    // the earliest step at which a lane reaches the count limit
  unsigned idle;      // lanes with no point left to take
  int index[kWidth];  // each lane's point
  int start[kWidth];  // the step at which it was taken: its count is iterate - start
};

__attribute__((target("avx2"), always_inline)) inline __m256d lane_mask(unsigned lanes) {
  return _mm256_load_pd(reinterpret_cast<const double*>(kLaneMasks.bits[lanes]));
}

// Gives each lane in `lanes` the next point, or makes it idle when none is left.
__attribute__((target("avx2"), always_inline)) inline void take(Lanes& l, unsigned lanes, const real* a, int n,
                                                                 int& next) {
  alignas(32) double lane_a[kWidth];
  _mm256_store_pd(lane_a, l.a);
  for (unsigned m = lanes; m; m &= m - 1) {
    const int k = __builtin_ctz(m);
    if (next < n) {
      lane_a[k] = a[next];
      l.index[k] = next++;
      l.start[k] = l.iterate;
    } else {
      l.idle |= 1u << k;
    }
  }
  l.a = _mm256_load_pd(lane_a);
  const __m256d fresh = lane_mask(lanes);
  l.x = _mm256_andnot_pd(fresh, l.x);
  l.y = _mm256_andnot_pd(fresh, l.y);
  l.first_limit = INT32_MAX;
  for (int k = 0; k < kWidth; ++k)
    if (!(l.idle >> k & 1) && l.start[k] + kCountLimit < l.first_limit) l.first_limit = l.start[k] + kCountLimit;
}

__attribute__((target("avx2"), always_inline)) inline void begin(Lanes& l, const real* a, int n, int& next) {
  l.a = l.x = l.y = _mm256_setzero_pd();
  l.iterate = 0;
  l.idle = 0;
  take(l, kAllLanes, a, n, next);
}

// One step; false once every lane is idle.
__attribute__((target("avx2"), always_inline)) inline bool step(Lanes& l, __m256d b, __m256d threshold,
                                                                 const real* a, int n, int& next, int16_t* out) {
  __m256d xx = _mm256_mul_pd(l.x, l.x);
  __m256d yy = _mm256_mul_pd(l.y, l.y);
  const __m256d r2 = _mm256_add_pd(xx, yy);
  // Below 4.0 runs on; NaN compares false and so escapes, as in escape_count.
  // A lane just taken has x = y = 0 and so runs on.
  const unsigned below = unsigned(_mm256_movemask_pd(_mm256_cmp_pd(r2, threshold, _CMP_LT_OQ)));
  unsigned stopped = ~below & ~l.idle & kAllLanes;
  if (l.iterate >= l.first_limit) [[unlikely]] {
    for (int k = 0; k < kWidth; ++k)
      if (!(l.idle >> k & 1) && l.iterate - l.start[k] >= kCountLimit) stopped |= 1u << k;
  }
  if (stopped) [[unlikely]] {
    for (unsigned m = stopped; m; m &= m - 1) {
      const int k = __builtin_ctz(m);
      out[l.index[k]] = int16_t(l.iterate - l.start[k]);
    }
    take(l, stopped, a, n, next);
    if (l.idle == kAllLanes) return false;
    const __m256d fresh = lane_mask(stopped);
    xx = _mm256_andnot_pd(fresh, xx);
    yy = _mm256_andnot_pd(fresh, yy);
  }
  const __m256d d = _mm256_sub_pd(xx, yy);
  const __m256d xt = _mm256_add_pd(d, l.a);
  const __m256d s = _mm256_add_pd(l.x, l.x);
  const __m256d t = _mm256_mul_pd(s, l.y);
  const __m256d yt = _mm256_add_pd(t, b);
  l.x = xt;
  l.y = yt;
  ++l.iterate;
  return true;
}

}  // namespace

// Three independent slots of four lanes in flight hide the latency of one
// step's chain of operations.
__attribute__((target("avx2"))) void escape_count_row_vector(const real* a, int n, real b, int16_t* out) {
  if (n <= 0) return;
  const __m256d vb = _mm256_set1_pd(b);
  const __m256d threshold = _mm256_set1_pd(kEscapeThreshold);
  Lanes s0, s1, s2;
  int next = 0;
  begin(s0, a, n, next);
  begin(s1, a, n, next);
  begin(s2, a, n, next);
  bool r0 = s0.idle != kAllLanes, r1 = s1.idle != kAllLanes, r2 = s2.idle != kAllLanes;
  while (r0 | r1 | r2) {
    if (r0) r0 = step(s0, vb, threshold, a, n, next, out);
    if (r1) r1 = step(s1, vb, threshold, a, n, next, out);
    if (r2) r2 = step(s2, vb, threshold, a, n, next, out);
  }
}

void escape_count_row(const real* a, int n, real b, int16_t* out) {
  if (have_vector_counts())
    escape_count_row_vector(a, n, b, out);
  else
    escape_count_row_scalar(a, n, b, out);
}

}  // namespace mandelbrot
