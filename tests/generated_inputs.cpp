#include "generated_inputs.h"

#include <vector>

#include "highlight.h"
#include "highlighter/markup.h"

using colorune::internal::kOptionTable;
using colorune::internal::OptionRow;

// Text made of the pieces that matter to the contexts and to how characters are
// written, in both readings.
std::string generate_tricky_input(std::mt19937& random) {
  static const std::vector<std::string> pieces = {
      "/", "*", "\"", "'", "#", "\\", "<", ">", "&", "\t", "\n", "\r", std::string(1, '\0'), " ", "x", "_",
      "7", "int", "while", "/*", "*/", "//", "\\\n", "\x82\xa0", "\x95\\", "\x82\n", "\xe9<", "\x81&", "\x83\"",
      "\xff\t", "#define A(x) x", "\"a\\\\\"", "'\\''",
      // UTF-8: whole sequences of two to four bytes, and broken ones
      "\xc3\xa9", "\xe3\x81\x82", "\xf0\x9f\x98\x80", "\xe3\x81", "\xf0\x9f", "\xed\xa0\x80", "\xc0\xaf",
      "\xe0\x80\x80", "\xf4\x90\x80\x80", "\xbf",
      // The modern reading: raw literals, numbers, literals cut at a line feed
      "R\"(", ")\"", "u8R\"x(", ")x\"", "LR\"", "(", ")", "1'000", "0x1e+1", ".5e-3f", "''", "e", "+", ".",
      "R", "nullptr", "constexpr", "\"a\n", "'\\\n",
      // The rich reading: words before "(", types, constants, operators,
      // numbers after a ".", prefixes, suffixes, escapes, header names
      "f(", " ", "\t", "size_t", "NULL", "int", "->", "<<=", "::", "?", "!", "-", "%", "=", "|", ".5", "u8",
      "u", "L", "sv", "s", "_x", "\\x41", "\\u{1F}", "\\N{", "}", "\\0", "\\777", "\\U0001F600", "\\q",
      "#include <a//b>", "#  import \"x/*\"", "#embed", "include_next", std::string(253, 'w') + "_t",
      std::string(40, 'v'),
  };
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 60);
  std::uniform_int_distribution<int> percent(0, 99);
  std::string text;
  for (int n = length(random); n > 0; --n) {
    const int roll = percent(random);
    if (roll < 3) {
      text += std::string(254 + static_cast<std::size_t>(roll), 'w');  // words of 254 to 256 ...
      if (roll == 2) text += "do";                                    // ... and 258 characters
    } else if (roll < 10) {
      text += static_cast<char>(0x80 + percent(random));  // a lone high byte: pairs with whatever follows
    } else {
      text += pieces[piece(random)];
    }
  }
  if (percent(random) < 20) text += '\xa4';  // a lead byte as the very last byte
  return text;
}

std::vector<Options> all_modes() {
  std::vector<Options> modes = {Options{}};
  for (const OptionRow& row : kOptionTable) {
    if (row.flag == nullptr || row.flag == &Options::style) continue;
    const std::size_t without = modes.size();
    for (std::size_t i = 0; i < without; ++i) {
      modes.push_back(modes[i]);
      modes.back().*row.flag = true;
    }
  }
  std::vector<Options> widths;
  for (const Options& mode : modes) {
    if (mode.fine && !mode.modern) continue;  // -f implies -m: the same as with both
    for (std::uint32_t width : {1u, 4u, 7u, 99u}) {
      widths.push_back(mode);
      widths.back().tab_width = width;
    }
  }
  return widths;
}

std::string describe(const Options& o) {
  std::string text;
  for (const OptionRow& row : kOptionTable) {
    if (row.flag != nullptr && o.*row.flag) ((text += '-') += row.letter) += ' ';
  }
  const std::uint8_t markup = o.markup == nullptr ? 0 : o.markup->preset;
  if (markup == colorune::internal::kCallersOwn) text += "(a markup of its own) ";
  if (markup != 0 && markup != colorune::internal::kCallersOwn) {
    (text += "-c") += std::string(colorune::internal::kMarkupNames[markup]) + " ";
  }
  return text + "-t" + std::to_string(o.tab_width);
}

