// Every place a user meets the options says each option of the library's table
// (src/highlighter/options.h), so that none is forgotten there: the README's
// usage table is the table's, row for row; the manual pages, the page's
// controls, the npm package's types and README, the Python package's stubs
// and the README's section on it name each option.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "highlighter/options.h"
#include "run_program.h"

namespace fs = std::filesystem;
using namespace colorune::internal;

namespace {

std::string source_file(const char* name) { return read_file(fs::path(COLORUNE_SOURCE_DIR) / name); }

// "-t<n>", "-o <filename>", "-l".
std::string spelled(const OptionRow& row) {
  std::string text = {'-', row.letter};
  if (row.value == OptionValue::kNextArgument) text += ' ';
  if (row.value != OptionValue::kNone) ((text += '<') += row.value_name) += '>';
  return text;
}

// [text] with every run of white space one space, for Markdown's wrapped lines.
std::string one_line(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

TEST(OptionTable, TheReadmeUsageTableIsTheTable) {
  std::string expected = "| option | meaning |\n|---|---|\n";
  for (const OptionRow& row : kOptionTable) expected += "| `" + spelled(row) + "` | " + std::string(row.usage) + " |\n";
  const std::string readme = source_file("README.md");
  const std::size_t start = readme.find("| option | meaning |\n");
  ASSERT_NE(std::string::npos, start);
  EXPECT_EQ(expected, readme.substr(start, readme.find("\n\n", start) + 1 - start));
}

TEST(OptionTable, EveryPlaceUsersMeetOptionsNamesEach) {
  const std::string readme = one_line(source_file("README.md"));
  const std::string manual = source_file("colorune.1.in");
  const std::string library_manual = source_file("colorune.3.in");
  const std::string page = source_file("web/index.html");
  const std::string npm_readme = source_file("web/npm/README.md");
  const std::string python_stubs = source_file("python/colorune/__init__.pyi");
  for (const OptionRow& row : kOptionTable) {
    if (!row.python_name.empty()) {
      // A keyword of the Python package, or a value of one: reading='modern'.
      const std::string name(row.python_name);
      const std::size_t equals = name.find('=');
      // (Appended piece by piece: "text" + std::string makes g++ 12 warn falsely.)
      std::string stub = equals == std::string::npos ? "    " : "\"";
      stub += equals == std::string::npos ? name + ": " : name.substr(equals + 2, name.size() - equals - 3) + "\"";
      EXPECT_NE(std::string::npos, python_stubs.find(stub)) << "python/colorune/__init__.pyi: " << name;
      EXPECT_NE(std::string::npos, readme.find(equals == std::string::npos ? name + "=" : name))
          << "README.md, the Python package: " << name;
    }
    const std::string letter(1, row.letter);
    const std::string bold = row.value == OptionValue::kNone ? ".B \\-" : ".BI \\-";
    EXPECT_NE(std::string::npos, manual.find(".TP\n" + bold + letter)) << "colorune.1.in: -" << letter;
    if (row.flag != nullptr) {
      EXPECT_NE(std::string::npos, library_manual.find(".RB ( \\-" + letter + " )")) << "colorune.3.in: -" << letter;
    }
    if (row.npm_name.empty()) continue;
    const std::string name(row.npm_name);
    EXPECT_NE(std::string::npos, readme.find("`" + name + "` (`-" + letter)) << "README.md, the page's script: " << name;
    EXPECT_NE(std::string::npos, npm_readme.find("| `" + name + "` | `-" + letter + "` |")) << "web/npm/README.md: " << name;
    // The page takes -u from the source's encoding, and -t from a text box.
    if (row.flag != nullptr && row.flag != &Options::utf8) {
      EXPECT_NE(std::string::npos, page.find("data-option=\"" + name + "\"")) << "web/index.html: " << name;
    }
  }
}

TEST(OptionTable, TheNpmPackagesTypesAreTheTables) {
  // And the package's own two, which choose among the table's flags for it.
  std::set<std::string> table = {"reading", "shiftJis"};
  for (const OptionRow& row : kOptionTable) {
    if (!row.npm_name.empty()) table.emplace(row.npm_name);
  }
  const std::string types = source_file("web/npm/index.d.ts");
  const std::size_t start = types.find("export interface Options {");
  ASSERT_NE(std::string::npos, start);
  const std::string body = types.substr(start, types.find("\n}", start) - start);
  std::set<std::string> declared;
  const std::regex property("\n  (\\w+)\\?:");
  for (std::sregex_iterator it(body.begin(), body.end(), property), end; it != end; ++it) declared.insert((*it)[1]);
  EXPECT_EQ(table, declared);
}

}  // namespace
