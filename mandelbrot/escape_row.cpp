// SPDX-License-Identifier: MIT
#include "mandelbrot/escape_row.h"

#include <algorithm>
#include <cstdint>

// The vector path: AVX2's four lanes on x86 (chosen at run time), the two of
// WebAssembly's 128-bit vectors where the module is built with them (a
// browser that runs the module runs them). Elsewhere every count is made one
// point at a time.
#if defined(__x86_64__) || defined(__i386__)
#define Z100_VECTOR_COUNTS 1
#define Z100_VECTOR_TARGET __attribute__((target("avx2")))
#include <cpuid.h>
#include <immintrin.h>
#elif defined(__wasm_simd128__)
#define Z100_VECTOR_COUNTS 1
#define Z100_VECTOR_TARGET
#include <wasm_simd128.h>
#else
#define Z100_VECTOR_COUNTS 0
#endif

namespace mandelbrot {

#if defined(__x86_64__) || defined(__i386__)
namespace {
// The processor has AVX2 and the system saves the 256-bit registers: CPUID
// leaf 1 gives AVX and OSXSAVE, XCR0 the saved XMM and YMM state, leaf 7 AVX2.
// Asked the first time a picture is counted, not at every start of a program
// (a processor query is slow under a hypervisor).
bool processor_has_avx2() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  constexpr unsigned kOsxsave = 1u << 27, kAvx = 1u << 28;
  if ((ecx & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return false;
  unsigned xcr0_low = 0, xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  constexpr unsigned kXmmYmmState = 0x6;
  if ((xcr0_low & kXmmYmmState) != kXmmYmmState) return false;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  constexpr unsigned kAvx2 = 1u << 5;
  return (ebx & kAvx2) != 0;
}
}  // namespace
#endif

bool have_vector_counts() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool have = processor_has_avx2();
  return have;
#elif Z100_VECTOR_COUNTS
  return true;
#else
  return false;
#endif
}

void escape_count_row_scalar(const real* a, int n, real b, int16_t* out) {
  for (int k = 0; k < n; ++k) out[k] = escape_count(a[k], b);
}

#if Z100_VECTOR_COUNTS
namespace {

// The vector operations the counts use, lane by lane: one rounding each, as
// the scalar operations of escape_count.
#if defined(__x86_64__) || defined(__i386__)
using Vec = __m256d;
constexpr int kWidth = 4;
Z100_VECTOR_TARGET __attribute__((always_inline)) inline Vec splat(double v) { return _mm256_set1_pd(v); }
Z100_VECTOR_TARGET __attribute__((always_inline)) inline Vec load(const double* p) { return _mm256_load_pd(p); }
Z100_VECTOR_TARGET __attribute__((always_inline)) inline Vec add(Vec l, Vec r) { return _mm256_add_pd(l, r); }
Z100_VECTOR_TARGET __attribute__((always_inline)) inline Vec sub(Vec l, Vec r) { return _mm256_sub_pd(l, r); }
Z100_VECTOR_TARGET __attribute__((always_inline)) inline Vec mul(Vec l, Vec r) { return _mm256_mul_pd(l, r); }
// Bit k set where lane k of l is below r (false for NaN).
Z100_VECTOR_TARGET __attribute__((always_inline)) inline unsigned below(Vec l, Vec r) {
  return unsigned(_mm256_movemask_pd(_mm256_cmp_pd(l, r, _CMP_LT_OQ)));
}
#else
using Vec = v128_t;
constexpr int kWidth = 2;
__attribute__((always_inline)) inline Vec splat(double v) { return wasm_f64x2_splat(v); }
__attribute__((always_inline)) inline Vec load(const double* p) { return wasm_v128_load(p); }
__attribute__((always_inline)) inline Vec add(Vec l, Vec r) { return wasm_f64x2_add(l, r); }
__attribute__((always_inline)) inline Vec sub(Vec l, Vec r) { return wasm_f64x2_sub(l, r); }
__attribute__((always_inline)) inline Vec mul(Vec l, Vec r) { return wasm_f64x2_mul(l, r); }
__attribute__((always_inline)) inline unsigned below(Vec l, Vec r) {
  return unsigned(wasm_i64x2_bitmask(wasm_f64x2_lt(l, r)));
}
#endif

// kWidth points iterated in lockstep with the operations of escape_count, in
// its order, lane by lane. A step squares the current x and y (for the r2
// test of the iterate just made, and as the p and q of the next), then makes
// the next iterate; x + x is 2.0 x exactly, overflow and NaN alike. A lane
// stops once its iterate escapes, its count the iterates made so far (all
// lanes start together, so every live lane has made the same number);
// its x and y run on unused until all have stopped or the count limit
// is reached. The live lanes are bits of a plain register and the counts are
// written only as lanes stop, so a slot takes three vector registers (its
// points and their iterates) and four slots fit x86's sixteen.
struct Lanes {
  Vec a, x, y;
  int first;         // index of lane 0's point
  int iterates;      // made so far, the count of every live lane
  unsigned alive;    // bit k set while lane k's count runs
  int16_t count[kWidth];  // of each lane that has stopped
};

// The next kWidth points of the row; lanes beyond its end start stopped.
Z100_VECTOR_TARGET __attribute__((always_inline)) inline void take(Lanes& l, const real* a, int n, int& next) {
  alignas(sizeof(Vec)) double lane_a[kWidth];
  unsigned alive = 0;
  for (int k = 0; k < kWidth; ++k) {
    const bool inside = next + k < n;
    lane_a[k] = a[inside ? next + k : n - 1];
    if (inside) alive |= 1u << k;
  }
  l.a = load(lane_a);
  l.alive = alive;
  l.x = l.y = splat(0.0);
  l.first = next;
  l.iterates = 0;
  next += kWidth;
}

Z100_VECTOR_TARGET __attribute__((always_inline)) inline void store(const Lanes& l, int n, int16_t* out) {
  for (int k = 0; k < kWidth && l.first + k < n; ++k) out[l.first + k] = l.count[k];
}

// The lanes of `stopped` take the count made so far.
inline void stop_lanes(Lanes& l, unsigned stopped) {
  for (int k = 0; k < kWidth; ++k)
    if (stopped & (1u << k)) l.count[k] = int16_t(l.iterates);
}

// One step; true once every count of the slot has stopped.
Z100_VECTOR_TARGET __attribute__((always_inline)) inline bool step(Lanes& l, Vec b, Vec threshold) {
  if (l.iterates >= kCountLimit) {  // the limit comes before the escape test
    stop_lanes(l, l.alive);
    return true;
  }
  const Vec xx = mul(l.x, l.x);
  const Vec yy = mul(l.y, l.y);
  // Below 4.0 runs on; NaN compares false and so escapes, as in escape_count.
  // Before the first iterate x = y = 0, which runs on.
  const Vec r2 = add(xx, yy);
  const unsigned still = l.alive & below(r2, threshold);
  if (still != l.alive) [[unlikely]] {
    stop_lanes(l, l.alive & ~still);
    l.alive = still;
    if (still == 0) return true;
  }
  const Vec d = sub(xx, yy);
  const Vec xt = add(d, l.a);
  const Vec s = add(l.x, l.x);
  const Vec t = mul(s, l.y);
  const Vec yt = add(t, b);
  l.x = xt;
  l.y = yt;
  ++l.iterates;
  return false;
}

}  // namespace

// Four independent slots of lanes in flight hide the latency of one
// step's chain of operations; a slot whose counts have all stopped stores
// them and takes the next kWidth points. Kept out of line, so that its code is
// the same wherever it is called.
Z100_VECTOR_TARGET __attribute__((noinline)) void escape_count_row_vector(const real* a, int n, real b, int16_t* out) {
  if (n <= 0) return;
  const Vec vb = splat(b);
  const Vec threshold = splat(kEscapeThreshold);
  Lanes s0, s1, s2, s3;
  int next = 0;
  bool r0 = true, r1 = false, r2 = false, r3 = false;
  take(s0, a, n, next);
  if ((r1 = next < n)) take(s1, a, n, next);
  if ((r2 = next < n)) take(s2, a, n, next);
  if ((r3 = next < n)) take(s3, a, n, next);
  while (r0 | r1 | r2 | r3) {
    const bool d0 = r0 && step(s0, vb, threshold);
    const bool d1 = r1 && step(s1, vb, threshold);
    const bool d2 = r2 && step(s2, vb, threshold);
    const bool d3 = r3 && step(s3, vb, threshold);
    if (d0 | d1 | d2 | d3) [[unlikely]] {
      if (d0) {
        store(s0, n, out);
        if ((r0 = next < n)) take(s0, a, n, next);
      }
      if (d1) {
        store(s1, n, out);
        if ((r1 = next < n)) take(s1, a, n, next);
      }
      if (d2) {
        store(s2, n, out);
        if ((r2 = next < n)) take(s2, a, n, next);
      }
      if (d3) {
        store(s3, n, out);
        if ((r3 = next < n)) take(s3, a, n, next);
      }
    }
  }
}

#else
// Never called here: have_vector_counts() is false.
void escape_count_row_vector(const real* a, int n, real b, int16_t* out) { escape_count_row_scalar(a, n, b, out); }
#endif

void escape_count_row(const real* a, int n, real b, int16_t* out) {
  if (have_vector_counts())
    escape_count_row_vector(a, n, b, out);
  else
    escape_count_row_scalar(a, n, b, out);
}

void escape_count_row_bytes(const real* a, int n, real b, uint8_t* out) {
  // Counted a part of the row at a time as 16-bit counts, then kept as bytes.
  constexpr int kPart = 256;
  int16_t part[kPart];
  for (int from = 0; from < n; from += kPart) {
    const int m = std::min(kPart, n - from);
    escape_count_row(a + from, m, b, part);
    for (int k = 0; k < m; ++k) out[from + k] = uint8_t(part[k]);
  }
}

}  // namespace mandelbrot
