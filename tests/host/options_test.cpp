// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/options.h"

namespace {

// The arguments are taken by value because argv needs writable strings. The pointers in argv lead
// into these copies and are good only until this returns.
host::ParseResult parse(std::vector<std::string> args, host::Options& o, std::string& error) {
  std::vector<char*> argv{const_cast<char*>("prog")};
  for (auto& a : args) argv.push_back(a.data());
  return host::parse_options(int(argv.size()), argv.data(), o, error);
}

// The two spellings are --name=value and --name value, mixed here in one command line. ASSERT
// guards the parse because the checks after it read what it filled in.
TEST(Options, EveryOptionInBothSpellings) {
  host::Options o;
  std::string error;
  ASSERT_EQ(parse({"--display=none", "--keys", "ab\\r", "--clock=23:59:58.99", "--screenshot", "s.png",
                   "--dump-video=d.bin"},
                  o, error),
            host::ParseResult::kRun)
      << error;
  EXPECT_EQ(o.display, host::DisplayKind::kNone);
  // The argument holds a backslash and an r, four characters in all, which the parser makes into
  // three keys: a, b and a carriage return.
  ASSERT_EQ(o.keys.size(), 3u);
  EXPECT_EQ(o.keys[2].byte, 0x0D);
  // The clock is optional and must be known to be there before it is dereferenced below.
  ASSERT_TRUE(o.clock);
  EXPECT_EQ(o.clock->hour, 23);
  EXPECT_EQ(o.clock->minute, 59);
  EXPECT_EQ(o.clock->second, 58);
  EXPECT_EQ(o.clock->hundredths, 99);
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.dump, "d.bin");
}

// The values have to arrive converted, not as text: "square" as a flag, "sixel" as an enumerator,
// 3 and 2000 as unsigned numbers.
TEST(Options, TheLiveDisplaysOptions) {
  host::Options o;
  std::string error;
  ASSERT_EQ(parse({"--display=window", "--aspect=square", "--scale", "3", "--capture-dir=shots",
                   "--term-graphics", "sixel", "--pace=2000"},
                  o, error),
            host::ParseResult::kRun)
      << error;
  EXPECT_EQ(o.display, host::DisplayKind::kWindow);
  EXPECT_TRUE(o.square_pixels);
  EXPECT_EQ(o.scale, 3u);
  EXPECT_EQ(o.capture_dir, "shots");
  EXPECT_EQ(o.term_graphics, host::TermGraphics::kSixel);
  EXPECT_EQ(o.pace, 2000u);
}

// Here --help comes after a valid option and still decides the result, so the caller gets kHelp
// and not kRun.
TEST(Options, HelpAndVersionWinOverTheRest) {
  host::Options o;
  std::string error;
  EXPECT_EQ(parse({"--display=none", "--help"}, o, error), host::ParseResult::kHelp);
  EXPECT_EQ(parse({"--version"}, o, error), host::ParseResult::kVersion);
}

TEST(Options, TheUsageLineNamesTheProgramsOwnWordsBeforeTheOptions) {
  // rfind with position 0 can match only at the very start, so a result of 0 means the text begins
  // with these lines.
  EXPECT_EQ(host::usage("gfx-example", "Draws.", "[MODE]").rfind("Usage: gfx-example [MODE] [OPTION]...\nDraws.\n", 0), 0u);
  const std::string plain = host::usage("mandelbrot-direct", "Explores.");
  // Without words of the program's own there must be no second space before [OPTION].
  EXPECT_EQ(plain.rfind("Usage: mandelbrot-direct [OPTION]...\nExplores.\n", 0), 0u);
  // What a man page is made of: the exit statuses and where to report bugs.
  for (const char* part : {"Exit status:", "  130 ", "Report bugs"}) EXPECT_NE(plain.find(part), std::string::npos) << part;
}

// The values sit at or just past a limit, or are nearly right: hour 24, minute 60, a clock without
// hundredths or with a one-digit hour, a scale with a letter after it. An option at the end of the
// line with its value left out must fail too.
TEST(Options, BadOptionsGiveOneLineOfError) {
  const std::vector<std::vector<std::string>> bad = {
      {"--display=window2"}, {"--display"},         {"--keys"},          {"--keys", "\\xG0"},
      {"--clock", "24:00:00.00"}, {"--clock", "12:60:00.00"}, {"--clock", "12:00:00"},
      {"--clock", "1:00:00.00"},  {"--screenshot"},   {"--dump-video="}, {"-x"}, {"file"},
      {"--aspect=wide"}, {"--scale", "0"}, {"--scale=17"}, {"--scale", "2x"}, {"--scale", "-1"},
      {"--capture-dir="}, {"--term-graphics=ascii"}, {"--pace", "0"}, {"--pace=fast"},
      {"--pace", "100000001"},
  };
  // Options and error are new for each case, so a message left by an earlier one can't pass for
  // this one's.
  for (const auto& args : bad) {
    host::Options o;
    std::string error;
    EXPECT_EQ(parse(args, o, error), host::ParseResult::kError) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(Options, BothCapturesInOneFileAreRefused) {
  namespace fs = std::filesystem;
  // mkdtemp writes the final name over the Xs, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/z100-options-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  std::ofstream(dir / "x.png") << "x";
  fs::create_directory(dir / "sub");
  // A relative link target is looked up from the link's own directory, so this leads to the x.png
  // beside it.
  fs::create_symlink("x.png", dir / "link.png");
  fs::create_hard_link(dir / "x.png", dir / "hard.png");
  const std::string d = dir.string(), cwd = fs::current_path().string();
  // The hard link has a path of its own, so comparing paths can't find it: files that exist must
  // be compared by identity. A file not made yet has no identity, so there the paths are compared,
  // with "//" and "sub/.." resolved and a relative name taken from the current directory.
  const struct {
    std::string screenshot, dump;
    bool same;
  } cases[] = {
      {d + "/x.png", d + "/x.png", true},
      {d + "/x.png", d + "/./sub/../x.png", true},
      {d + "/x.png", d + "/link.png", true},     // a link to it
      {d + "/x.png", d + "/hard.png", true},     // another name of it
      {d + "/new.png", d + "//new.png", true},   // not there yet: the same path
      {d + "/new.png", d + "/sub/../new.png", true},
      {"z100-options-none.png", cwd + "/z100-options-none.png", true},
      {d + "/x.png", d + "/sub/x.png", false},
      {d + "/x.png", d + "/new.png", false},
      {d + "/a.png", d + "/b.png", false},
  };
  // The checks are EXPECT and not ASSERT, so a failing case still lets the loop reach remove_all.
  for (const auto& c : cases) {
    host::Options o;
    std::string error;
    const auto result = parse({"--screenshot", c.screenshot, "--dump-video=" + c.dump}, o, error);
    if (c.same) {
      EXPECT_EQ(result, host::ParseResult::kError) << c.screenshot << " and " << c.dump;
      EXPECT_NE(error.find("same file"), std::string::npos) << error;
    } else {
      EXPECT_EQ(result, host::ParseResult::kRun) << c.screenshot << " and " << c.dump << ": " << error;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
