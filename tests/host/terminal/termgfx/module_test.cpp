// SPDX-License-Identifier: MIT
// The terminal-graphics module as the terminal front end uses it: through
// its plain table (the module as built, named by the build).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host/modules/module.h"
#include "host/terminal/termgfx/termgfx.h"

namespace {

const z100_termgfx_api* api() {
  void* handle = ::dlopen(Z100_TERMGFX_MODULE, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr) << ::dlerror();
  if (!handle) return nullptr;
  auto entry = reinterpret_cast<z100_termgfx_entry_fn>(::dlsym(handle, Z100_TERMGFX_ENTRY));
  EXPECT_NE(entry, nullptr) << Z100_TERMGFX_MODULE << " has no " << Z100_TERMGFX_ENTRY;
  return entry ? entry() : nullptr;
}

// An image of width x height: the left half red, the right half blue.
std::vector<uint8_t> halves(unsigned width, unsigned height) {
  std::vector<uint8_t> rgb(std::size_t(width) * height * 3, 0);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
      if (x < width / 2) p[0] = 255; else p[2] = 255;
    }
  return rgb;
}

// The text rows of symbols output, its sequences removed.
std::vector<std::string> text_rows(std::string_view bytes) {
  std::vector<std::string> rows(1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      while (i < bytes.size() && !(bytes[i] >= 'A' && bytes[i] <= 'z' && bytes[i] != '[')) ++i;
      continue;
    }
    if (bytes[i] == '\n') rows.emplace_back();
    else rows.back() += bytes[i];
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// Characters, not bytes, in a UTF-8 string.
std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  for (const char c : s) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

TEST(TermgfxModule, SymbolsFillExactlyTheCellsAskedInTheImagesColours) {
  const z100_termgfx_api* gfx = api();
  ASSERT_NE(gfx, nullptr);
  EXPECT_EQ(gfx->version, Z100_TERMGFX_VERSION);
  const char* env[] = {"TERM=screen-256color", nullptr};
  z100_termgfx_mode mode{};
  void* r = gfx->open(env, -1, &mode);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(mode.pixels, Z100_TERMGFX_SYMBOLS);
  EXPECT_EQ(mode.colours, Z100_TERMGFX_COLOURS_256);
  const std::vector<uint8_t> rgb = halves(64, 32);
  for (const auto& [columns, rows] : {std::pair{8u, 3u}, std::pair{20u, 6u}, std::pair{1u, 1u}}) {
    const z100_termgfx_image image{rgb.data(), 64, 32, columns, rows, 0, 0, 1};
    const char* bytes = nullptr;
    const std::size_t size = gfx->render(r, &image, &bytes);
    ASSERT_GT(size, 0u);
    const std::string_view out(bytes, size);
    const std::vector<std::string> lines = text_rows(out);
    ASSERT_EQ(lines.size(), rows) << columns << " x " << rows;
    for (const std::string& line : lines) EXPECT_EQ(characters(line), columns) << columns << " x " << rows;
    if (columns > 1) {
      // Pure red and pure blue of the 256-colour cube.
      EXPECT_NE(out.find("5;196m"), std::string_view::npos) << out;
      EXPECT_NE(out.find("5;21m"), std::string_view::npos) << out;
    }
  }
  gfx->close(r);
}

// Block symbols are UTF-8: a locale of another character set (or none, the
// C locale) gets ASCII symbols only; a UTF-8 one the blocks.
TEST(TermgfxModule, SymbolsAreAsciiOutsideAUtf8Locale) {
  const z100_termgfx_api* gfx = api();
  ASSERT_NE(gfx, nullptr);
  const std::vector<uint8_t> rgb = halves(64, 32);
  const struct {
    std::vector<const char*> env;
    bool utf8;
  } cases[] = {
      {{"TERM=xterm-256color", nullptr}, false},
      {{"TERM=xterm-256color", "LANG=C", nullptr}, false},
      {{"TERM=xterm-256color", "LANG=en_US.ISO-8859-1", nullptr}, false},
      {{"TERM=xterm-256color", "LANG=en_US.UTF-8", "LC_ALL=POSIX", nullptr}, false},
      {{"TERM=xterm-256color", "LANG=C.UTF-8", nullptr}, true},
      {{"TERM=xterm-256color", "LANG=C", "LC_CTYPE=de_DE.utf8", nullptr}, true},
  };
  for (const auto& c : cases) {
    z100_termgfx_mode mode{};
    void* r = gfx->open(c.env.data(), Z100_TERMGFX_SYMBOLS, &mode);
    ASSERT_NE(r, nullptr);
    const z100_termgfx_image image{rgb.data(), 64, 32, 20, 6, 0, 0, 1};
    const char* bytes = nullptr;
    const std::size_t size = gfx->render(r, &image, &bytes);
    ASSERT_GT(size, 0u);
    const std::string_view out(bytes, size);
    const bool beyond_ascii = std::any_of(out.begin(), out.end(), [](char ch) { return uint8_t(ch) >= 0x80; });
    EXPECT_EQ(beyond_ascii, c.utf8) << c.env[1];
    for (const std::string& line : text_rows(out)) EXPECT_EQ(characters(line), 20u) << c.env[1];
    gfx->close(r);
  }
}

// The rows of symbols output as bytes, split at its line feeds.
std::vector<std::string> byte_rows(std::string_view bytes) {
  std::vector<std::string> rows(1);
  for (const char c : bytes) {
    if (c == '\n') rows.emplace_back();
    else rows.back() += c;
  }
  return rows;
}

// A paint after a change gives the changed rows, each as a paint of the whole
// new image gives it, and the others empty; a whole paint gives every row.
// Cases: a band of rows inside the image, its first row, its last row, two
// bands apart, a change too small to reach a cell, nothing changed.
TEST(TermgfxModule, SymbolsGiveOnlyTheRowsThatChanged) {
  const z100_termgfx_api* gfx = api();
  ASSERT_NE(gfx, nullptr);
  const char* env[] = {"TERM=xterm-256color", "COLORTERM=truecolor", nullptr};
  constexpr unsigned kWidth = 80, kHeight = 60, kColumns = 10, kRows = 6;  // a cell row is 10 image rows
  struct Band {
    unsigned from, to;  // image rows painted green
  };
  struct Case {
    const char* name;
    std::vector<Band> bands;
    std::vector<unsigned> changed;  // cell rows
  };
  const Case cases[] = {
      {"inside", {{20, 40}}, {2, 3}},
      {"the first row", {{0, 3}}, {0}},
      {"the last row", {{55, 60}}, {5}},
      {"two bands", {{10, 11}, {45, 50}}, {1, 4}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    z100_termgfx_mode mode{};
    void* r = gfx->open(env, Z100_TERMGFX_SYMBOLS, &mode);
    ASSERT_NE(r, nullptr);
    const std::vector<uint8_t> before = halves(kWidth, kHeight);
    std::vector<uint8_t> after = before;
    for (const Band& b : c.bands)
      for (unsigned y = b.from; y < b.to; ++y)
        for (unsigned x = 0; x < kWidth; ++x) after[(std::size_t(y) * kWidth + x) * 3 + 1] = 255;
    const char* bytes = nullptr;
    z100_termgfx_image image{before.data(), kWidth, kHeight, kColumns, kRows, 0, 0, 1};
    ASSERT_GT(gfx->render(r, &image, &bytes), 0u);
    image.rgb = after.data();
    image.whole = 0;
    const std::size_t size = gfx->render(r, &image, &bytes);
    ASSERT_GT(size, 0u) << c.name;
    const std::vector<std::string> partial = byte_rows(std::string_view(bytes, size));
    image.whole = 1;
    const std::size_t whole_size = gfx->render(r, &image, &bytes);
    const std::vector<std::string> whole = byte_rows(std::string_view(bytes, whole_size));
    ASSERT_EQ(partial.size(), kRows) << c.name;
    ASSERT_EQ(whole.size(), kRows) << c.name;
    for (unsigned row = 0; row < kRows; ++row) {
      const bool changed = std::find(c.changed.begin(), c.changed.end(), row) != c.changed.end();
      EXPECT_FALSE(whole[row].empty()) << c.name << ": row " << row;
      EXPECT_EQ(partial[row], changed ? whole[row] : "") << c.name << ": row " << row;
    }
    gfx->close(r);
  }
}

TEST(TermgfxModule, ForcedPixelModesGiveTheirSequences) {
  const z100_termgfx_api* gfx = api();
  ASSERT_NE(gfx, nullptr);
  const char* env[] = {"TERM=xterm-256color", nullptr};
  const std::vector<uint8_t> rgb = halves(16, 8);
  struct Case {
    int forced;
    std::string_view starts;
  };
  for (const Case& c : {Case{Z100_TERMGFX_SIXEL, "\x1bP"}, Case{Z100_TERMGFX_KITTY, "\x1b_G"},
                        Case{Z100_TERMGFX_ITERM2, "\x1b]1337;File="}}) {
    z100_termgfx_mode mode{};
    void* r = gfx->open(env, c.forced, &mode);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(int(mode.pixels), c.forced);
    const z100_termgfx_image image{rgb.data(), 16, 8, 4, 2, 8, 16, 1};
    const char* bytes = nullptr;
    const std::size_t size = gfx->render(r, &image, &bytes);
    ASSERT_GT(size, 0u);
    EXPECT_NE(std::string_view(bytes, size).find(c.starts), std::string_view::npos) << c.forced;
    gfx->close(r);
  }
}

TEST(TermgfxModule, RefusesAnImageWithoutPixelsOrCells) {
  const z100_termgfx_api* gfx = api();
  ASSERT_NE(gfx, nullptr);
  const char* env[] = {"TERM=xterm", nullptr};
  z100_termgfx_mode mode{};
  void* r = gfx->open(env, -1, &mode);
  ASSERT_NE(r, nullptr);
  const std::vector<uint8_t> rgb = halves(4, 4);
  const char* bytes = nullptr;
  for (const z100_termgfx_image& bad :
       {z100_termgfx_image{nullptr, 4, 4, 2, 2, 0, 0, 1}, z100_termgfx_image{rgb.data(), 0, 4, 2, 2, 0, 0, 1},
        z100_termgfx_image{rgb.data(), 4, 4, 0, 2, 0, 0, 1}, z100_termgfx_image{rgb.data(), 4, 4, 2, 0, 0, 0, 1}})
    EXPECT_EQ(gfx->render(r, &bad, &bytes), 0u);
  gfx->close(r);
}

TEST(Module, AMissingModuleIsNamedInTheError) {
  std::string error;
  EXPECT_EQ(host::open_module("no-such-display", "entry", error), nullptr);
  EXPECT_NE(error.find("z100-no-such-display.so"), std::string::npos) << error;
}

}  // namespace
