// The four functions of the C maths library that the static libpng refers
// to: floor, frexp and modf in its fixed-point and text forms of real numbers,
// pow in its gamma correction. No program here reaches any of them (they write
// palette pictures with neither gamma nor text chunks), yet linking the whole
// maths library for them would load and relocate it at every start. The three
// exact ones are written here bit for bit as the library gives them; pow,
// whose rounding is the library's own, loads the library the first time it
// is called and runs the library's. They stay inside the program (built
// with hidden visibility): the libraries a live display loads keep calling
// the system's own.
#include <dlfcn.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kFractionBits = 52;
constexpr int kBias = 1023;
constexpr uint64_t kExponentMask = uint64_t(0x7FF) << kFractionBits;

uint64_t bits_of(double x) { return std::bit_cast<uint64_t>(x); }
double from_bits(uint64_t b) { return std::bit_cast<double>(b); }
int biased_exponent(uint64_t b) { return int((b & kExponentMask) >> kFractionBits); }
double signed_zero(uint64_t b) { return from_bits(b & (uint64_t(1) << 63)); }

}  // namespace

extern "C" {

// The integral part to *whole and the fraction returned, both with x's sign.
double modf(double x, double* whole) {
  const uint64_t b = bits_of(x);
  const int exponent = biased_exponent(b) - kBias;
  if (exponent >= kFractionBits) {  // integral, infinite or not a number
    *whole = x;
    return x != x ? x : signed_zero(b);
  }
  if (exponent < 0) {  // below 1 in size
    *whole = signed_zero(b);
    return x;
  }
  const uint64_t fraction = (uint64_t(1) << (kFractionBits - exponent)) - 1;
  if ((b & fraction) == 0) {
    *whole = x;
    return signed_zero(b);
  }
  *whole = from_bits(b & ~fraction);
  return x - *whole;  // exact
}

double floor(double x) {
  double whole;
  return modf(x, &whole) < 0 ? whole - 1.0 : whole;  // exact below 2^52
}

// x = m * 2^*exponent with 0.5 <= |m| < 1; zeros, infinities and not-a-number as
// they are, with exponent 0.
double frexp(double x, int* exponent) {
  uint64_t b = bits_of(x);
  int e = biased_exponent(b);
  if (e == 0x7FF || x == 0) {
    *exponent = 0;
    return x;
  }
  int scale = 0;
  if (e == 0) {  // below the normal range: scaled up first
    b = bits_of(x * 0x1p54);
    e = biased_exponent(b);
    scale = 54;
  }
  *exponent = e - (kBias - 1) - scale;
  return from_bits((b & ~kExponentMask) | (uint64_t(kBias - 1) << kFractionBits));
}

double pow(double x, double y) {
  using Pow = double (*)(double, double);
  static const Pow library_pow = [] {
    void* const maths = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    void* const f = maths ? dlsym(maths, "pow") : nullptr;
    if (!f) {
      std::fprintf(stderr, "cannot load the maths library: %s\n", dlerror());
      std::abort();
    }
    return reinterpret_cast<Pow>(f);
  }();
  return library_pow(x, y);
}

}  // extern "C"
