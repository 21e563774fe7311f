// SPDX-License-Identifier: MIT
// The options' documents against the options' table: the man pages' part
// (dist/man/options.man), the bash completion (dist/z100-fractals.bash) and
// the README's table name exactly the table's options, with its values in
// its order, and the same name for a value where they show one.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/run/options.h"

namespace {

// What a document says of each option: its values, or the name of its value.
struct Named {
  std::vector<std::string> values;
  std::string value;
};
using Names = std::map<std::string, Named>;

// One line an option, "--aspect=display|square", "--scale N", in the
// options' order by name, for a comparison that shows what differs.
std::string text(const Names& names) {
  std::string out;
  for (const auto& [name, n] : names) {
    out += "--" + name;
    for (std::size_t i = 0; i < n.values.size(); ++i) out += (i ? "|" : "=") + n.values[i];
    if (!n.value.empty()) out += " " + n.value;
    out += "\n";
  }
  return out;
}

std::string read(const std::string& path) {
  std::ifstream in(std::string(Z100_SOURCE_DIR) + "/" + path);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, by))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// "--name", then "=a|b|c" (its values) or a word (its value's name).
void take(Names& names, const std::string& name, const std::string& value) {
  Named& n = names[name];
  if (value.find('|') != std::string::npos) n.values = split(value, '|');
  else n.value = value;
}

// What the table says, in the documents' terms.
Names table() {
  Names names;
  for (const host::OptionRow& row : host::option_table()) {
    Named& n = names[row.name];
    if (row.values) n.values = row.values();
    if (row.value) n.value = row.value;
  }
  return names;
}

// The switches and the values' names, left out where a document does not
// show them.
Names without_value_names(Names names) {
  for (auto& [name, n] : names) n.value.clear();
  return names;
}

// Each item's tag (the line after .TP) names an option: ".BR \-\-aspect
// =\fBdisplay\fR|\fBsquare\fR", ".BI \-\-scale= N", ".BR \-h ", " \-\-help".
Names man_page(std::string& letters) {
  Names names;
  const std::vector<std::string> lines = split(read("dist/man/options.man"), '\n');
  const std::regex option(R"(--([a-z][a-z-]*) ?(= ?(\S+))?)"), letter(R"((^| )-([a-zA-Z])( |$))");
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != ".TP") continue;
    std::string tag = lines[i + 1].substr(lines[i + 1].find(' ') + 1);
    for (const char* font : {"\\fB", "\\fR", "\\fI", "\""}) tag = replaced(tag, font, "");
    tag = replaced(replaced(tag, "\\-", "-"), " , ", " ");
    for (std::sregex_iterator m(tag.begin(), tag.end(), option), end; m != end; ++m) take(names, (*m)[1], (*m)[3]);
    for (std::sregex_iterator m(tag.begin(), tag.end(), letter), end; m != end; ++m) letters += (*m)[2];
  }
  return names;
}

// The first cell of each row of the table under "## Options":
// "`--display=auto\|window`", "`--scale N`", "`--help`, `--version`".
Names readme() {
  Names names;
  const std::string text = read("README.md");
  const std::size_t start = text.find("\n## Options\n");
  EXPECT_NE(start, std::string::npos) << "README.md has no Options section";
  const std::size_t end = text.find("\n## ", start + 1);
  const std::regex option(R"(`--([a-z][a-z-]*)([= ]([^`]+))?`)");
  for (const std::string& line : split(text.substr(start, end - start), '\n')) {
    if (line.rfind("| `--", 0) != 0) continue;
    const std::string cell = replaced(line.substr(0, line.find(" | ")), "\\|", "|");
    for (std::sregex_iterator m(cell.begin(), cell.end(), option), end; m != end; ++m) take(names, (*m)[1], (*m)[3]);
  }
  return names;
}

// What compgen -W offers: the options ("--display= --scale ..."), and the
// values after an option, its case label on the line before
// ("--aspect)"). `decided` gets the options any case label names.
Names completion(Names& decided) {
  Names names;
  const std::string text = read("dist/z100-fractals.bash");
  const std::regex label(R"(^\s*(--[a-z-]+(\s*\|\s*--[a-z-]+)*)\)\s*$)");
  for (const std::string& line : split(text, '\n')) {
    std::smatch m;
    if (std::regex_match(line, m, label))
      for (const std::string& word : split(replaced(m[1], " ", ""), '|')) decided[word.substr(2)];
  }
  const std::regex offered(R"(compgen -W '([^']*)')");
  for (std::sregex_iterator m(text.begin(), text.end(), offered), end; m != end; ++m) {
    const std::vector<std::string> words = split(replaced(replaced((*m)[1], "\n", " "), "  ", " "), ' ');
    if (!words.empty() && words[0].rfind("--", 0) == 0) {
      for (std::string word : words) {
        if (word.back() == '=') word.pop_back();
        names[word.substr(2)];
      }
      continue;
    }
    const std::size_t line = text.rfind('\n', std::size_t(m->position()));
    const std::size_t before = line == std::string::npos ? std::string::npos : text.rfind('\n', line - 1);
    const std::string previous = text.substr(before + 1, line - before - 1);
    std::smatch l;
    if (std::regex_match(previous, l, label) && l[2].length() == 0) names[l[1].str().substr(2)].values = words;
  }
  return names;
}

TEST(OptionsDocuments, TheManPageNamesTheTablesOptionsAndValues) {
  std::string letters;
  const Names man = man_page(letters);
  EXPECT_EQ(text(man), text(table())) << "options.man, then the table";
  std::string table_letters;
  for (const host::OptionRow& row : host::option_table())
    if (row.letter) table_letters += row.letter;
  EXPECT_EQ(letters, table_letters);
}

TEST(OptionsDocuments, TheReadmeNamesTheTablesOptionsAndValues) {
  const Names documented = readme();
  EXPECT_EQ(text(documented), text(table())) << "README.md, then the table";
}

TEST(OptionsDocuments, TheCompletionOffersTheTablesOptionsAndValues) {
  Names decided;
  const Names offered = completion(decided);
  EXPECT_EQ(text(offered), text(without_value_names(table()))) << "z100-fractals.bash, then the table";
  // After each option the completion knows what comes (its values, a file,
  // nothing).
  Names every;
  for (const host::OptionRow& row : host::option_table()) every[row.name];
  EXPECT_EQ(text(decided), text(every)) << "the options of the completion's case, then the table";
}

}  // namespace
