// The maths functions the programs carry for libpng give, bit for bit, what
// the system's maths library gives.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Comparing bits tells 0.0 from -0.0, which == calls equal. memcpy reads them without breaking the
// aliasing rules.
uint64_t bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
// Equal bits, or both not a number.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b); }

// F can't be deduced and is named by the caller. The handle is never closed, so the pointer stays
// good. A failed lookup returns null, and the test's ASSERT_TRUE stops before it is called.
template <class F>
F library(const char* name) {
  void* const maths = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(maths, nullptr);
  void* const f = maths ? dlsym(maths, name) : nullptr;
  EXPECT_NE(f, nullptr) << name;
  return reinterpret_cast<F>(f);
}

TEST(PngMaths, FloorFrexpModfAndPowAreTheMathsLibrarys) {
  const auto lib_floor = library<double (*)(double)>("floor");
  const auto lib_frexp = library<double (*)(double, int*)>("frexp");
  const auto lib_modf = library<double (*)(double, double*)>("modf");
  const auto lib_pow = library<double (*)(double, double)>("pow");
  ASSERT_TRUE(lib_floor && lib_frexp && lib_modf && lib_pow);
  // The program's own, called as libpng calls them (not as the compiler's built-ins).
  double (*volatile own_floor)(double) = &::floor;
  // volatile makes each call read the pointer again, so the compiler can't see which function it
  // is and put its built-in in place.
  double (*volatile own_frexp)(double, int*) = &::frexp;
  double (*volatile own_modf)(double, double*) = &::modf;
  double (*volatile own_pow)(double, double) = &::pow;
  // If ::floor were the library's, the test would compare a function with itself and prove
  // nothing.
  ASSERT_NE(reinterpret_cast<void*>(lib_floor), reinterpret_cast<void*>(own_floor)) << "the program's own is not in use";

  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // From 0x1p52 up a double has no fraction, so 0x1p52 - 0.5 is the last value below it that floor
  // changes. 4.9e-324 is the smallest subnormal.
  std::vector<double> xs = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 2.5, -2.5, 0x1p52, -0x1p52, 0x1p52 + 1, 0x1p52 - 0.5,
                            -0x1p52 + 0.5, 0x1p53, 1e300, -1e300, 4.9e-324, -4.9e-324, 2.2250738585072014e-308,
                            1e-310, -1e-310, 0.999999999999, -0.999999999999, inf, -inf, nan};
  std::mt19937_64 random(42);
  for (int n = 0; n < 20000; ++n) {
    const uint64_t b = random();
    double x;
    std::memcpy(&x, &b, sizeof x);
    xs.push_back(x);  // every exponent, subnormals and not-a-numbers among them
    // The cast comes before the subtraction, which would wrap in unsigned. The values run from
    // -15625 to 15625 in steps of 1/64.
    xs.push_back(double(int64_t(random() % 2000001) - 1000000) / 64.0);  // near-integers
  }
  for (const double x : xs) {
    EXPECT_TRUE(same(own_floor(x), lib_floor(x))) << x;
    int e = 0, lib_e = 0;
    const double m = own_frexp(x, &e), lib_m = lib_frexp(x, &lib_e);
    EXPECT_TRUE(same(m, lib_m)) << x;
    // C leaves the exponent unspecified for infinities and not-a-numbers, so only the returned
    // value is compared there.
    if (std::isfinite(x)) {
      EXPECT_EQ(e, lib_e) << x;
    }
    double whole = 0, lib_whole = 0;
    const double f = own_modf(x, &whole), lib_f = lib_modf(x, &lib_whole);
    // Both parts carry the sign: -0.5 gives a whole part of -0.0, which same() tells from 0.0.
    EXPECT_TRUE(same(f, lib_f) && same(whole, lib_whole)) << x;
  }
  // pow is compared on these thirty pairs only, all with positive bases.
  for (const double x : {0.5, 2.0, 10.0, 0.45455, 2.2})
    for (const double y : {0.0, 0.45455, 1.0 / 2.2, 2.2, -1.0, 16.0}) EXPECT_TRUE(same(own_pow(x, y), lib_pow(x, y)));
}

}  // namespace
