// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/run/options.h"

namespace {

// Lays the words out as main would get them, with the program's name first and a null pointer
// last. The strings are taken by value so that their writable buffers live until the parse
// returns. Neither o nor error is cleared here, so a second call with the same pair starts from
// what the first one left in them.
host::ParseResult parse(std::vector<std::string> args, host::Options& o, std::string& error,
                        bool operands = false) {
  std::vector<char*> argv{const_cast<char*>("prog")};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The closing null is not part of the count: two words make a vector of four pointers and an
  // argc of 3.
  return host::parse_options(int(argv.size()) - 1, argv.data(), o, error, operands);
}

TEST(Options, EveryOptionInBothSpellings) {
  host::Options o;
  std::string error;
  // Mixes "--name=value" with "--name value", so both ways of giving a value go through one parse.
  // The keys text is four characters, a, b, a backslash and r.
  ASSERT_EQ(parse({"--display=none", "--keys", "ab\\r", "--clock=23:59:58.99", "--screenshot", "s.png",
                   "--dump-video=d.bin"},
                  o, error),
            host::ParseResult::kRun)
      << error;
  EXPECT_EQ(o.display, "none");
  // The backslash and the r become one key, so four characters give three keys and the last is the
  // carriage return, 0Dh.
  ASSERT_EQ(o.keys.size(), 3u);
  EXPECT_EQ(o.keys[2].byte, 0x0D);
  ASSERT_TRUE(o.clock);
  EXPECT_EQ(o.clock->hour, 23);
  EXPECT_EQ(o.clock->minute, 59);
  EXPECT_EQ(o.clock->second, 58);
  EXPECT_EQ(o.clock->hundredths, 99);
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.dump, "d.bin");
}

TEST(Options, TheLiveDisplaysOptions) {
  host::Options o;
  std::string error;
  ASSERT_EQ(parse({"--display=window", "--aspect=square", "--scale", "3", "--capture-dir=shots",
                   "--term-graphics", "sixel", "--pace=2000"},
                  o, error),
            host::ParseResult::kRun)
      << error;
  EXPECT_EQ(o.display, "window");
  EXPECT_TRUE(o.square_pixels);
  EXPECT_EQ(o.scale, 3u);
  EXPECT_EQ(o.capture_dir, "shots");
  EXPECT_EQ(o.term_graphics, host::TermGraphics::kSixel);
  EXPECT_EQ(o.pace, 2000u);
}

// --display takes "auto" and the name of every front end of the table, and
// nothing else; its help line and its refusal name exactly those.
TEST(Options, TheDisplaysAreTheFrontEndsTable) {
  // "auto" is put in by hand because it is no row of the table; the lookup at the end of this test
  // gives null for it.
  std::string names = "auto";
  for (const host::FrontEndRow& row : host::front_ends()) {
    host::Options o;
    std::string error;
    ASSERT_EQ(parse({std::string("--display=") + row.name}, o, error), host::ParseResult::kRun) << row.name;
    EXPECT_EQ(o.display, row.name);
    // Compares addresses, not contents: the lookup has to hand out the table's own row, and the
    // table has to stay in one place between calls.
    EXPECT_EQ(host::find_front_end(row.name), &row);
    names += std::string("|") + row.name;
  }
  // The fixed text also pins the order of the rows, which the help line and the refusal below
  // repeat.
  EXPECT_EQ(names, "auto|window|terminal|none");
  // The newline at the end of the searched text makes sure that the help line stops after the last
  // name.
  EXPECT_NE(host::usage("prog", "Draws.").find("  --display=" + names + "\n"), std::string::npos);
  host::Options o;
  std::string error;
  ASSERT_EQ(parse({"--display=tv"}, o, error), host::ParseResult::kError);
  EXPECT_EQ(error, "unknown display 'tv': use auto, window, terminal or none");
  EXPECT_EQ(host::find_front_end("auto"), nullptr);
}

// The table makes the parser, the help and the refusals: each option is
// taken by its name (a switch with no value, the others with one), has its
// line in the help, and one with values takes each of them and refuses any
// other by naming them all.
TEST(Options, TheTableMakesTheParserTheHelpAndTheRefusals) {
  const std::string help = host::usage("prog", "Draws.");
  for (const host::OptionRow& row : host::option_table()) {
    const std::string name = std::string("--") + row.name;
    // Either member means that the option needs an argument. One with values has a closed list,
    // tried below; one with value alone is checked no further than the missing argument.
    const bool takes = row.value || row.values;
    // The line the help must hold. The newline in front ties it to a line's start, and the "=" or
    // space after the name keeps a longer name from matching. A switch with the letter h would
    // begin "  -h, --", one without a letter has four spaces in that place, and an option with a
    // value shows no letter.
    std::string line = "\n  " + std::string(takes ? "" : row.letter ? std::string("-") + row.letter + ", " : "    ") + name +
                       (takes ? "=" : " ");
    EXPECT_NE(help.find(line), std::string::npos) << name;
    // Help text may run over several lines, so its first line is looked for. Without a newline
    // find gives npos, and substr then takes the whole text.
    EXPECT_NE(help.find(std::string(row.help).substr(0, std::string(row.help).find('\n'))), std::string::npos) << name;
    host::Options o;
    std::string error;
    if (!takes) {
      EXPECT_EQ(parse({name + "=1"}, o, error), host::ParseResult::kError) << name;
      EXPECT_EQ(error, "option '" + name + "' doesn't allow an argument");
      // Not compared with kRun, because --help and --version are switches too and give results of
      // their own.
      EXPECT_NE(parse({name}, o, error), host::ParseResult::kError) << name;
      continue;
    }
    EXPECT_EQ(parse({name}, o, error), host::ParseResult::kError) << name;
    EXPECT_EQ(error, "option '" + name + "' requires an argument");
    if (!row.values) continue;
    const std::vector<std::string> values = row.values();
    std::string all;
    for (std::size_t i = 0; i < values.size(); ++i) {
      EXPECT_EQ(parse({name + "=" + values[i]}, o, error), host::ParseResult::kRun) << name << "=" << values[i] << ": " << error;
      // Joins the values as the refusal words them: a, b and c become "a, b or c", and a single
      // value stands without a separator.
      all += (i == 0 ? "" : i + 1 == values.size() ? " or " : ", ") + values[i];
    }
    // Relies on no option of the table having "x" among its values; a new value of that name would
    // break this line.
    EXPECT_EQ(parse({name + "=x"}, o, error), host::ParseResult::kError);
    EXPECT_NE(error.find(all), std::string::npos) << error;
  }
}

TEST(Options, HelpAndVersionWinOverTheRest) {
  host::Options o;
  std::string error;
  EXPECT_EQ(parse({"--display=none", "--help"}, o, error), host::ParseResult::kHelp);
  EXPECT_EQ(parse({"--version"}, o, error), host::ParseResult::kVersion);
}

TEST(Options, TheUsageLineNamesTheProgramsOwnWordsBeforeTheOptions) {
  // Searching backwards from position 0 can match at 0 and nowhere else, so this asks whether the
  // text starts with these lines.
  EXPECT_EQ(host::usage("gfx-example", "Draws.", "[MODE]").rfind("Usage: gfx-example [MODE] [OPTION]...\nDraws.\n", 0), 0u);
  const std::string plain = host::usage("mandelbrot-direct", "Explores.");
  EXPECT_EQ(plain.rfind("Usage: mandelbrot-direct [OPTION]...\nExplores.\n", 0), 0u);
  // What a man page is made of: the exit statuses and where to report bugs.
  for (const char* part : {"Exit status:", "  130 ", "Report bugs"}) EXPECT_NE(plain.find(part), std::string::npos) << part;
}

TEST(Options, BadOptionsGiveOneLineOfError) {
  // Most rows sit just outside what is accepted: hour 24, minute 60, a clock without hundredths or
  // with a one-digit hour, a scale of 0 or 17, a pace of 0. "2x" shows that a number with text
  // after it is refused whole, and "window2" that a valid name with a tail is no match. An empty
  // value after "=" is refused for the two path options tried here.
  const std::vector<std::vector<std::string>> bad = {
      {"--display=window2"}, {"--display"},         {"--keys"},          {"--keys", "\\xG0"},
      {"--clock", "24:00:00.00"}, {"--clock", "12:60:00.00"}, {"--clock", "12:00:00"},
      {"--clock", "1:00:00.00"},  {"--screenshot"},   {"--dump-video="}, {"-x"}, {"file"},
      {"--aspect=wide"}, {"--scale", "0"}, {"--scale=17"}, {"--scale", "2x"}, {"--scale", "-1"},
      {"--capture-dir="}, {"--term-graphics=ascii"}, {"--pace", "0"}, {"--pace=fast"},
      {"--pace", "100000001"},
  };
  for (const auto& args : bad) {
    host::Options o;
    std::string error;
    EXPECT_EQ(parse(args, o, error), host::ParseResult::kError) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
    // The message must come without a newline, even at its end.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// GNU's conventions, as getopt_long gives them.
TEST(Options, AbbreviationsOperandsAndTheEndOfOptions) {
  const struct {
    std::vector<std::string> args;
    // Whether plain words are allowed. With true they are collected in order, also when they stand
    // before an option; with false a plain word is an error.
    bool operands;
    std::vector<std::string> taken;  // the operands, in order
    // "auto" is expected where no --display was taken, as in the last row, where that word went to
    // --screenshot as its value.
    std::string display;
    std::string screenshot;
  } cases[] = {
      {{"--disp=none"}, false, {}, "none", ""},
      {{"--disp", "window", "--scr", "a.png"}, false, {}, "window", "a.png"},
      {{"ega", "--display=none"}, true, {"ega"}, "none", ""},
      {{"--display=none", "ega"}, true, {"ega"}, "none", ""},
      {{"--display=none", "--", "--screenshot=x"}, true, {"--screenshot=x"}, "none", ""},
      {{"--"}, false, {}, "auto", ""},
      {{"-", "--display=none"}, true, {"-"}, "none", ""},
      // A value that looks like an option is still the option's value.
      {{"--screenshot", "--display=none"}, false, {}, "auto", "--display=none"},
  };
  for (const auto& c : cases) {
    host::Options o;
    std::string error;
    ASSERT_EQ(parse(c.args, o, error, c.operands), host::ParseResult::kRun) << c.args[0] << ": " << error;
    EXPECT_EQ(o.operands, c.taken) << c.args[0];
    EXPECT_EQ(o.display, c.display) << c.args[0];
    EXPECT_EQ(o.screenshot, c.screenshot) << c.args[0];
  }
  // Parsed twice in one process, as a program's rerun and a fuzzer do.
  host::Options o;
  std::string error;
  // getopt_long keeps its place in globals such as optind, so a parse that ended early on an error
  // must not shift where the next one begins. The second call has to succeed although error still
  // holds the first refusal.
  EXPECT_EQ(parse({"--bogus"}, o, error), host::ParseResult::kError);
  EXPECT_EQ(parse({"--disp=none"}, o, error), host::ParseResult::kRun) << error;
}

TEST(Options, RefusalsInGnusWords) {
  // The whole message is compared, so a change of wording shows here. An abbreviation is reported
  // under its full name: "--vers=1" speaks of '--version'. "--sc" fits two options and is refused,
  // while "--sca" fits one and gets as far as the missing argument. In "-xh" the x is refused
  // before the h can ask for help, and of two operands the first is named.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--x"}, "unrecognized option '--x'"},
      {{"--display=none", "--bogus=1"}, "unrecognized option '--bogus=1'"},
      {{"--d=none"}, "option '--d' is ambiguous; possibilities: '--display' '--dump-video'"},
      {{"--help=yes"}, "option '--help' doesn't allow an argument"},
      {{"--vers=1"}, "option '--version' doesn't allow an argument"},
      {{"--display"}, "option '--display' requires an argument"},
      {{"--sca"}, "option '--scale' requires an argument"},
      {{"--sc=2"}, "option '--sc' is ambiguous; possibilities: '--scale' '--screenshot'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-xh"}, "invalid option -- 'x'"},
      {{"file"}, "extra operand 'file'"},
      {{"--display=none", "a", "b"}, "extra operand 'a'"},
      {{"--display=tv"}, "unknown display 'tv': use auto, window, terminal or none"},
  };
  for (const auto& c : cases) {
    host::Options o;
    std::string error;
    EXPECT_EQ(parse(c.args, o, error), host::ParseResult::kError) << c.args[0];
    EXPECT_EQ(error, c.error) << c.args[0];
  }
  host::Options o;
  std::string error;
  EXPECT_EQ(parse({"--he"}, o, error), host::ParseResult::kHelp);
  EXPECT_EQ(parse({"-h"}, o, error), host::ParseResult::kHelp);
  EXPECT_EQ(parse({"--vers"}, o, error), host::ParseResult::kVersion);
}

TEST(Options, HelpFitsEightyColumnsAndVersionGivesTheLicence) {
  for (const std::string& text : {host::usage("sierpinski-triangle", "Plays the chaos game."),
                                  host::usage("gfx-example", "Draws.", "[MODE]"), host::version("gfx-example")}) {
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at);
      // Every line, the last one included, must end in a newline. The assertion also keeps the
      // loop finite: npos + 1 wraps to 0 and would start the text again.
      ASSERT_NE(end, std::string::npos);
      // The newline is not counted, so a line may have 79 bytes at most.
      EXPECT_LT(end - at, 80u) << text.substr(at, end - at);
      at = end + 1;
    }
  }
  const std::string v = host::version("mandelbrot-direct");
  EXPECT_EQ(v.rfind("mandelbrot-direct (z100-fractals) ", 0), 0u) << v;
  EXPECT_NE(v.find("\nCopyright (C) "), std::string::npos) << v;
  EXPECT_NE(v.find("\nLicense MIT"), std::string::npos) << v;
}

TEST(Options, BothCapturesInOneFileAreRefused) {
  namespace fs = std::filesystem;
  // A writable array, because mkdtemp replaces the six X's in place with the name it made.
  char tmpl[] = "/tmp/z100-options-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  // The temporary stream closes at the end of this statement, so the file exists before the hard
  // link to it is made, which needs an existing target.
  std::ofstream(dir / "x.png") << "x";
  fs::create_directory(dir / "sub");
  // A relative link target is read from the link's own directory, so this leads to the x.png
  // beside it and not to one in the working directory.
  fs::create_symlink("x.png", dir / "link.png");
  fs::create_hard_link(dir / "x.png", dir / "hard.png");
  const std::string d = dir.string(), cwd = fs::current_path().string();
  const struct {
    std::string screenshot, dump;
    // Whether both paths lead to one file, and so whether the parse must fail. Equal text is not
    // the test: links, "." and "..", doubled slashes and a relative path against an absolute one
    // all count as the same.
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
