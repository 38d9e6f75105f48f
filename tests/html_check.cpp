/*
 * Checks a converter's HTML output against its input without knowing where any element belongs.
 * check_conversion first rewrites the output so that each element's tag is named by its kind
 * (kinds_of), then a Parser walks the frame once, rebuilding the text byte by byte, keeping the
 * open elements on a stack, checking each element's content as it closes and recording where each
 * line-number element stands. From the input and options alone, expected_text builds the text the
 * output must hold, and must_escape says which of its bytes must come from an entity or a break.
 * The two texts are compared byte for byte, then the recorded line numbers against the line
 * starts, and the first fault found is returned as a message, or "" when there is none.
 */
#include "html_check.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "element_kinds.h"
#include "highlighter/keywords.h"

using namespace colorune::internal;

namespace {

// How a byte of the expected text came from the input: kPlain is an ordinary byte or a space from
// a tab, kLead is the first byte of a character of more than one byte, and kSecond is each byte
// after it. must_escape and the search for line starts treat the three differently.
enum class Role { kPlain, kLead, kSecond };

// close() takes the first byte outside this set as a literal's quote, and refuses a type, constant
// or function element that holds any byte outside it.
constexpr const char* kWordCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

// One byte the recovered text must have at its place, with the role that decides whether it must
// be escaped.
struct SourceByte {
  unsigned char byte;
  Role role;
};

// One byte recovered from the output. check_conversion compares escaped with must_escape, so a
// byte written raw where an entity is needed fails, and so does an entity used where none is.
struct TextByte {
  unsigned char byte;
  bool escaped;  // came from an entity or a <br>
};

// An element whose closing tag has not been read yet. start lets close() take all the text
// recovered since the element opened, including the text of any elements nested inside it.
struct OpenElement {
  std::string kind;
  std::size_t start;  // index into the recovered text
};

// The count of text bytes recovered before a line-number element, which check_conversion compares
// with the start of line number k.
struct LineNumber {
  std::size_t position;  // index into the recovered text
  std::uint64_t number;
};

// How many bytes the character at the start of [rest] has, by the UTF-8 rules:
// a sequence counts only when it is whole and well formed, that is, when it
// decodes to a code point that needs exactly that many bytes and is neither a
// surrogate nor past U+10FFFF.
std::size_t utf8_length(std::string_view rest) {
  // rest must not be empty. The lead byte alone decides how many bytes are claimed; a byte from
  // 0x80 to 0xBF gets length 1 here and so stands alone.
  const auto lead = static_cast<unsigned char>(rest[0]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A lead byte of 0xF8 or more never starts a sequence, and a sequence cut short by the end of
  // the input counts as one byte.
  if (length == 1 || lead >= 0xF8 || rest.size() < length) return 1;
  // Keeps the lead byte's payload bits: 0x7F >> 2 = 0x1F keeps five bits for two bytes, 0x0F keeps
  // four for three, and 0x07 keeps three for four.
  std::uint32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(rest[i]);
    if ((byte & 0xC0) != 0x80) return 1;
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  // Rejects overlong forms: C0 80 decodes to 0, which is below smallest[2] = 0x80, so its lead
  // byte stands alone.
  const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < smallest[length] || code_point > 0x10FFFF) return 1;
  // UTF-16 surrogates are not characters: ED A0 80 decodes to 0xD800 and gives 1.
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return 1;
  return length;
}

// The input as the reader groups it: by default every byte from 0x80 to 0xFF
// takes the byte after it as its second byte; reading UTF-8, a well-formed
// sequence is one character. Tabs are expanded at the tab stops, counting each
// such character as one column.
std::vector<SourceByte> expected_text(std::string_view input, const Options& options) {
  // Counts characters since the last plain line feed, for the tab stops.
  std::vector<SourceByte> text;
  std::int64_t column = 0;
  for (std::size_t i = 0; i < input.size();) {
    const auto byte = static_cast<unsigned char>(input[i]);
    if (byte >= 0x80) {
      // Without -u, a high byte always takes the next byte as its second, even a line feed or a
      // "<". For example, "\x82\n" gives a lead byte and a kSecond line feed that neither resets
      // the column nor starts a line. Only at the end of the input does a lone high byte stand
      // alone.
      const std::size_t length = options.utf8 ? utf8_length(input.substr(i)) : std::min<std::size_t>(2, input.size() - i);
      text.push_back({byte, Role::kLead});
      for (std::size_t k = 1; k < length; ++k) text.push_back({static_cast<unsigned char>(input[i + k]), Role::kSecond});
      i += length;
      // A whole character counts as one column, however many bytes it has.
      column += 1;
      continue;
    }
    ++i;
    if (byte == '\t') {
      // Pads to the next multiple of tab_width, which must be positive here. With a width of 4 at
      // column 6 this gives 4 - 6 % 4 = 2 spaces; at column 8 it gives a full 4.
      for (std::int64_t n = options.tab_width - column % options.tab_width; n > 0; --n) {
        text.push_back({' ', Role::kPlain});
        column += 1;
      }
    } else {
      text.push_back({byte, Role::kPlain});
      column = byte == '\n' ? 0 : column + 1;
    }
  }
  return text;
}

// Lead bytes are always copied raw. A second byte is escaped only when it is &, < or >. With -p, a
// plain space or line feed must become &nbsp; or <br>, but a space or line feed that is a second
// byte stays raw.
bool must_escape(const SourceByte& b, const Options& options) {
  if (b.role == Role::kLead) return false;
  if (b.byte == '&' || b.byte == '<' || b.byte == '>') return true;
  return b.role == Role::kPlain && options.no_pre && (b.byte == ' ' || b.byte == '\n');
}

// Reads the kinds form of the output once, from pos onward. It fills text, open and line_numbers
// for check_conversion to compare, and options must outlive it.
struct Parser {
  std::string_view html;
  const Options& options;
  std::size_t pos = 0;
  std::vector<TextByte> text = {};
  std::vector<OpenElement> open = {};
  std::vector<LineNumber> line_numbers = {};

  // Consumes token only on an exact match at pos. substr clamps at the end, so a token that would
  // run past the output simply fails and pos stays where it was.
  bool take(std::string_view token) {
    if (html.substr(pos, token.size()) != token) return false;
    pos += token.size();
    return true;
  }

  std::string where() const { return " at byte " + std::to_string(pos) + " of the output read as kinds"; }

  // The bytes recovered from start to the end as a string, without their escaped flags; close()
  // passes it the start of the innermost open element.
  std::string recovered(std::size_t start) const {
    std::string s;
    for (std::size_t i = start; i < text.size(); ++i) s += static_cast<char>(text[i].byte);
    return s;
  }

  // The inside of a line-number element, after its opening tag.
  std::string parse_line_number() {
    const std::string_view pad = options.no_pre ? "&nbsp;" : " ";
    int pads = 0;
    while (take(pad)) ++pads;
    std::uint64_t number = 0;
    int digits = 0;
    while (pos < html.size() && html[pos] >= '0' && html[pos] <= '9') {
      number = number * 10 + static_cast<std::uint64_t>(html[pos++] - '0');
      ++digits;
    }
    // Rejects a number with no digits, and one whose first digit is 0, such as "007". A line is
    // never numbered 0.
    if (digits == 0 || html[pos - static_cast<std::size_t>(digits)] == '0') return "bad line number" + where();
    if (pads != (digits < 3 ? 3 - digits : 0)) return "line number not aligned in three places" + where();
    if (!take(": </lineno>")) return "line number element not closed" + where();
    // Records the text position at which the line number stands, which is where that line's text
    // must begin.
    line_numbers.push_back({text.size(), number});
    return "";
  }

  std::string close(const std::string& kind) {
    // Only the innermost open element may close, so "<a><b></a>" fails here.
    if (open.empty() || open.back().kind != kind) return "unbalanced </" + kind + ">" + where();
    const std::string content = recovered(open.back().start);
    open.pop_back();
    // A keyword is checked against the modern list whenever -m or -f is on.
    if (kind == "keyword" && !is_keyword(content, options.modern || options.fine)) {  // -f implies -m
      return "keyword element holds \"" + content + "\"" + where();
    }
    if (kind == "comment" && content.rfind("/*", 0) != 0 && content.rfind("//", 0) != 0) {
      return "comment without opener" + where();
    }
    // A literal may have its prefix inside (the rich reading); a header name
    // in a directive is written as a literal is.
    const std::size_t quote = content.find_first_not_of(kWordCharacters);
    // After the pop, open.back() is the parent element, so a literal that starts with "<" passes
    // only when it sits directly inside a directive, as a header name does.
    if (kind == "string" && (quote == std::string::npos ||
                             (content[quote] != '"' && content[quote] != '\'' &&
                              !(content[0] == '<' && !open.empty() && open.back().kind == "preprocessor")))) {
      return "literal without quote" + where();
    }
    // These kinds hold one word that does not start with a digit, so "int" passes while "1x", "a
    // b" and "" fail.
    if ((kind == "type" || kind == "constant" || kind == "function") &&
        (content.empty() || quote != std::string::npos || (content[0] >= '0' && content[0] <= '9'))) {
      return kind + " element holds \"" + content + "\"" + where();
    }
    if (kind == "operator" && (content.empty() || content.find_first_not_of("+-*/%=<>!~^&|?:") != std::string::npos)) {
      return "operator element holds \"" + content + "\"" + where();
    }
    // A number starts with a digit, or with "." followed by a digit: ".5" passes, while "." and
    // ".e" fail.
    if (kind == "number" && !(content.size() >= 1 && ((content[0] >= '0' && content[0] <= '9') ||
                                                     (content[0] == '.' && content.size() >= 2 &&
                                                      content[1] >= '0' && content[1] <= '9')))) {
      return "number element holds \"" + content + "\"" + where();
    }
    // An escape holds at least a backslash and one more byte.
    if (kind == "escape" && (content.size() < 2 || content[0] != '\\')) return "escape without backslash" + where();
    if (kind == "preprocessor" && (content.empty() || content[0] != '#')) return "directive without #" + where();
    return "";
  }

  // Every element stands directly in the frame, but for a comment, a literal
  // or a number in a directive, an escape in a literal, and a line number,
  // which follows a line feed in the frame, a comment, a literal or a
  // directive.
  std::string parse_tag() {
    // The kind of the innermost open element, or "" directly in the frame; it decides which
    // openings are allowed here.
    const std::string outer = open.empty() ? "" : open.back().kind;
    // With -p, "<br>" followed by a line feed decodes to one escaped line feed. Without -p a
    // "<br>" falls through and is refused as a stray "<".
    if (options.no_pre && take("<br>\n")) {
      text.push_back({'\n', true});
      return "";
    }
    if (take("<lineno>")) {
      // A line number may stand in the frame or inside a comment, literal or directive that runs
      // over a line feed, but not inside any other element.
      if (!outer.empty() && outer != "comment" && outer != "string" && outer != "preprocessor") {
        return "line number inside a " + outer + where();
      }
      return parse_line_number();
    }
    for (const std::string& kind : element_kinds()) {
      if (take("<" + kind + ">")) {
        // Inside a directive, a comment, a literal or a number may open; inside a literal, only an
        // escape may; everywhere else only the frame may hold an element.
        const bool in_directive = outer == "preprocessor" && (kind == "comment" || kind == "string" || kind == "number");
        if (!outer.empty() && !in_directive && !(kind == "escape" && outer == "string")) {
          return "element nested where it may not be" + where();
        }
        // The test above lets an escape pass in the frame itself, so this refuses an escape that
        // is not inside a literal.
        if (kind == "escape" && outer.empty()) return "escape outside a literal" + where();
        // The element's content starts at the current end of the recovered text.
        open.push_back({kind, text.size()});
        return "";
      }
      if (take("</" + kind + ">")) return close(kind);
    }
    // Reached when no tag of the format matches at this "<".
    return "stray <" + where();
  }

  std::string parse_entity() {
    // Only these four entities are known, and &nbsp; only with -p. Any other use of "&" is an
    // error.
    if (take("&amp;")) text.push_back({'&', true});
    else if (take("&lt;")) text.push_back({'<', true});
    else if (take("&gt;")) text.push_back({'>', true});
    else if (options.no_pre && take("&nbsp;")) text.push_back({' ', true});
    else return "stray &" + where();
    return "";
  }

  std::string parse(std::string_view frame_open, std::string_view frame_close) {
    if (!take(frame_open)) return "frame does not open";
    // The closing must be at the very end, and it must not overlap the opening: the output
    // "<code>" alone fails with frame_close "</code>".
    if (html.size() < pos + frame_close.size() || html.substr(html.size() - frame_close.size()) != frame_close) {
      return "frame does not close at the end";
    }
    const std::size_t body_end = html.size() - frame_close.size();
    // take() does not stop at body_end, so a tag or entity can consume bytes of the closing; that
    // case ends the loop and is caught just below.
    while (pos < body_end) {
      std::string error;
      if (html[pos] == '<') {
        error = parse_tag();
      } else if (html[pos] == '&') {
        error = parse_entity();
      } else {
        // Any other byte is copied raw and marked as not escaped.
        text.push_back({static_cast<unsigned char>(html[pos++]), false});
      }
      if (!error.empty()) return error;
    }
    if (pos != body_end) return "a tag runs into the frame's closing";
    if (!open.empty()) return "element left open at the end";
    return "";
  }
};

}  // namespace

std::string check_conversion(std::string_view input, const Options& options, std::string_view html) {
  // The parser reads the output with its elements written as their kinds, so it does not need to
  // know the markup of any one format.
  const std::string kinds = kinds_of(html);
  Parser parser{.html = kinds, .options = options};
  // With -p the frame is <code> alone; otherwise it is <pre><code>.
  const std::string error = options.no_pre ? parser.parse("<code>", "</code>")
                                           : parser.parse("<pre><code>", "</code></pre>");
  if (!error.empty()) return error;

  const std::vector<SourceByte> expected = expected_text(input, options);
  const std::vector<TextByte>& text = parser.text;
  // The shared prefix is compared first, so the first differing byte is reported even when the
  // lengths differ as well.
  for (std::size_t i = 0; i < expected.size() && i < text.size(); ++i) {
    if (expected[i].byte != text[i].byte) return "text differs from the input at text byte " + std::to_string(i);
    // "needless" means the byte came from an entity or break where must_escape wants it raw;
    // "missing" means the opposite.
    if (must_escape(expected[i], options) != text[i].escaped) {
      return std::string(text[i].escaped ? "needless" : "missing") + " escape at text byte " + std::to_string(i);
    }
  }
  if (expected.size() != text.size()) {
    return "text has " + std::to_string(text.size()) + " bytes, the input " + std::to_string(expected.size());
  }

  // With line numbers, a line starts at text byte 0 and after each plain line feed. A line feed
  // that is a second byte starts no line, and an input that ends in a line feed has one more line,
  // which is numbered too.
  std::vector<std::size_t> line_starts;
  if (options.line_numbers) {
    line_starts.push_back(0);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (expected[i].byte == '\n' && expected[i].role == Role::kPlain) line_starts.push_back(i + 1);
    }
  }
  // Without -l, line_starts stays empty, so any line-number element at all fails here.
  if (line_starts.size() != parser.line_numbers.size()) return "wrong count of line numbers";
  for (std::size_t k = 0; k < line_starts.size(); ++k) {
    // The kth element must stand at the kth line start and show k + 1, so the numbers run from 1
    // with no gaps.
    if (parser.line_numbers[k].position != line_starts[k] || parser.line_numbers[k].number != k + 1) {
      return "line number " + std::to_string(k + 1) + " misplaced or misnumbered";
    }
  }
  return "";
}
