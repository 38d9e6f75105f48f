#ifndef COLORUNE_HIGHLIGHTER_OPTIONS_H_
#define COLORUNE_HIGHLIGHTER_OPTIONS_H_

#include <cstdint>
#include <string_view>

#include "colorune.h"

namespace colorune::internal {

struct Markup;  // markup.h

/// What the caller asks of one conversion (the program's options).
struct Options {
  bool line_numbers = false;     // -l: a line-number element at the start of every line
  bool no_pre = false;           // -p: no <pre>; spaces as &nbsp;, line feeds as <br>
  std::uint32_t tab_width = 4;   // -t<n>: tab stops every n columns, 1 to 99
  bool utf8 = false;             // -u: read whole UTF-8 sequences instead of byte pairs
  bool modern = false;           // -m: the C and C++ of today (keywords, numbers, raw literals)
  bool style = false;            // -s: the look of the sheet in each tag, for pages without it
  // -c<name>, or the caller's own: what the output is written in; null for
  // colorune's own. Of a markup built in, the conversion writes the twin that
  // style asks for (markup_for in markup.h).
  const Markup* markup = nullptr;
  bool fine = false;             // -f: types, constants, numbers, functions, operators, escapes (implies modern)
};

/// What an option takes besides its letter.
enum class OptionValue : std::uint8_t {
  kNone,
  kJoinedNumber,  // joined to the option: -t8
  kJoinedName,    // joined to the option, as a word
  kNextArgument,  // the argument after it: -o page.html
};

/// An option as users meet it: on the command line, as a bit of the C API, as
/// a control of the page, in the npm and Python packages, and in the README's
/// usage table. The command line, the API's checks and the tests' helpers loop
/// over kOptionTable; the page and the npm package take the names and bits from
/// the WebAssembly module (web/options_for_js.cpp), and a test holds the README,
/// the manual page, the types and the page's controls to it. The help text is
/// the original tool's, written as it is (cli/messages.h).
struct OptionRow {
  char letter;                   // its second character, lower case (either case is read)
  unsigned bit;                  // a flag's bit in the C API (colorune.h); 0 for the others
  bool Options::*flag;           // where a flag goes; nullptr for the others
  OptionValue value;
  std::string_view value_name;   // what the README calls the value ("n": -t<n>)
  std::string_view npm_name;     // in the npm package and the page; "" for the program's own
  std::string_view python_name;  // in the Python package ("reading='...'": a value of reading); "" for none
  std::string_view usage;        // the README's usage table says it so (Markdown)
};

/// One row for each option, in the order of the README's usage table.
inline constexpr OptionRow kOptionTable[] = {
    {'l', COLORUNE_LINE_NUMBERS, &Options::line_numbers, OptionValue::kNone, "", "lineNumbers", "line_numbers",
     "write a line number at the start of every line"},
    {'t', 0, nullptr, OptionValue::kJoinedNumber, "n", "tabWidth", "tab_width",
     "expand tabs to tab stops every n columns, 1 to 99 (default 4); the number is joined to the option: `-t8`"},
    {'p', COLORUNE_NO_PRE, &Options::no_pre, OptionValue::kNone, "", "noPre", "no_pre",
     "do not use the `pre` element: spaces become `&nbsp;`, line feeds `<br>` and a line feed"},
    {'o', 0, nullptr, OptionValue::kNextArgument, "filename", "", "",
     "write to `filename` instead of standard output"},
    {'u', COLORUNE_UTF8, &Options::utf8, OptionValue::kNone, "", "utf8", "utf8",
     "read the source as UTF-8 ([below](#utf-8-sources--u))"},
    {'m', COLORUNE_MODERN, &Options::modern, OptionValue::kNone, "", "modern", "reading='modern'",
     "read the C and C++ of today: C++11 to C++26, C99 to C23 ([below](#modern-c-and-c--m))"},
    {'s', COLORUNE_STYLE, &Options::style, OptionValue::kNone, "", "style", "style",
     "write the colours into each tag, for pages without the style sheet ([below](#pages-without-a-style-sheet--s))"},
    {'f', COLORUNE_FINE, &Options::fine, OptionValue::kNone, "", "fine", "reading='fine'",
     "rich highlighting: types, constants, numbers, function names, operators and escapes too; implies `-m` "
     "([below](#rich-highlighting--f))"},
    {'c', 0, nullptr, OptionValue::kJoinedName, "name", "markup", "markup",
     "write the fragment in another markup: `hljs`, `pygments` or `prism`, for the themes of those highlighters, or "
     "`colorune` (the default); the name is joined to the option: `-chljs` "
     "([below](#the-themes-of-other-highlighters--c))"},
    {'h', 0, nullptr, OptionValue::kNone, "", "", "", "show the help text"},
};

/// The row of the option whose letter (lower case) is [letter], or nullptr.
constexpr const OptionRow* find_option(char letter) {
  for (const OptionRow& row : kOptionTable) {
    if (row.letter == letter) return &row;
  }
  return nullptr;
}

/// Every bit of the C API's options that has a meaning.
constexpr unsigned known_option_bits() {
  unsigned bits = 0;
  for (const OptionRow& row : kOptionTable) bits |= row.bit;
  return bits;
}

constexpr bool rows_are_sound() {
  unsigned seen = 0;
  for (const OptionRow& row : kOptionTable) {
    if (find_option(row.letter) != &row || (row.letter >= 'A' && row.letter <= 'Z')) return false;
    // A flag has one bit of its own and a place in Options; the others neither.
    if ((row.flag != nullptr) != (row.bit != 0) || (row.bit & (row.bit - 1)) != 0 || (seen & row.bit) != 0) {
      return false;
    }
    if (row.flag != nullptr && row.value != OptionValue::kNone) return false;
    seen |= row.bit;
  }
  return true;
}
static_assert(rows_are_sound(), "kOptionTable: one row per letter, in lower case; each flag one bit of its own");

}  // namespace colorune::internal

#endif  // COLORUNE_HIGHLIGHTER_OPTIONS_H_
