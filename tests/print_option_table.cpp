// Prints the library's table of options, a row a line: the letter, the bit in
// the C API (0 for options with a value and the program's own), and the names
// in the npm and Python packages ("-" for none). For the scripts that test the
// program's other builds (windows_test.sh).

#include <cstdio>
#include <string>

#include "highlighter/options.h"

int main() {
  for (const colorune::internal::OptionRow& row : colorune::internal::kOptionTable) {
    const std::string npm = row.npm_name.empty() ? "-" : std::string(row.npm_name);
    const std::string python = row.python_name.empty() ? "-" : std::string(row.python_name);
    std::printf("%c %u %s %s\n", row.letter, row.bit, npm.c_str(), python.c_str());
  }
  return 0;
}
