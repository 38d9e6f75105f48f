// No input is slow: whatever its shape, the conversion looks at each byte a
// small constant number of times. The count of work (blocks classified, bytes
// looked at one by one) is checked, not a clock, so the test says the same on
// any machine, under the sanitizers and under an emulator.

#include <gtest/gtest.h>

#include <string>

#include "generated_inputs.h"
#include "highlight.h"

namespace {

TEST(WorkBound, LongRunsOfEveryKindInEveryContext) {
  // What comes first, to put the run in a context; then the run: one unit
  // repeated past several input windows.
  const std::string contexts[] = {"", "x ", "/*", "//", "\"", "'", "#", "#define X /*", "R\"x(", "1", "_"};
  const std::string units[] = {"a",    "1",   "_",    " ",    "\t",   "\n",   "*",   "\\",  "\"",   "'",
                               "#",    "/",   "&",    "<",    ")",    ".",    "e+",  "'1",  "\x82", "\x82\xa0",
                               "\xe3\x81\x82", std::string(1, '\0'), "\r", "int ", ")x", "R\"", "/*", "*/",
                               "f (", "+", ".5", "\\x4", "<a"};
  Options fine = make_options(true, true, 3, true, true);
  fine.fine = true;
  const Options modes[] = {make_options(false, false), make_options(true, true), make_options(false, false, 4, true),
                           make_options(false, false, 8, false, true), make_options(true, true, 3, true, true), fine};
  constexpr std::size_t kLength = 150000;  // more than two windows of the normal build
  for (const std::string& context : contexts) {
    for (const std::string& unit : units) {
      std::string input = context;
      while (input.size() < kLength) input += unit;
      for (const Options& options : modes) {
        highlight(input, options);
        // 64 for each block: at most about two blocks' worth of looking for
        // each byte, tails walked again at the windows' edges included.
        ASSERT_LE(last_work(), 4 * input.size() + 1024)
            << "context [" << context << "], a run of [" << unit << "], " << describe(options);
      }
    }
  }
}

TEST(WorkBound, TheRichReadingsLongDecisions) {
  // What the rich reading decides by bytes far ahead: a word is a function
  // when a "(" follows its blanks, a million of them; an operator, a word
  // piece, an escape, a suffix, a directive's literals go on as long as they
  // go.
  // A million of [unit] between [before] and [after].
  const auto shape = [](std::string before, char unit, const char* after) {
    return before.append(1000000, unit).append(after);
  };
  const std::string inputs[] = {shape("f", ' ', "(x)"),        shape("f", '\t', "("),     shape("f", ' ', ""),
                                shape("", '+', ""),            shape("", '<', "/*"),      shape("", 'a', " ("),
                                shape("", '7', ""),            shape("\"\\x", 'f', ""),  shape("'\\u{", 'a', "}'"),
                                shape("\"", '\\', ""),         shape("\"\"_", 'x', ""),   shape("#define X ", '"', ""),
                                shape("#include", ' ', "<x>"), shape("#define X ", 'w', "1")};
  for (const std::string& input : inputs) {
    for (const bool no_pre : {false, true}) {
      Options options = make_options(false, no_pre, 4, false, true);
      options.fine = true;
      highlight(input, options);
      ASSERT_LE(last_work(), 4 * input.size() + 1024) << input.substr(0, 8) << "... " << describe(options);
    }
  }
}

}  // namespace
