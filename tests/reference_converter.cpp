#include "reference_converter.h"

#include <cstdint>
#include <string>

namespace {

// A character: its bytes as they stand in the input, or none at end of input.
struct Char {
  std::string bytes;
  bool end() const { return bytes.empty(); }
  bool is(char c) const { return bytes.size() == 1 && bytes[0] == c; }
  bool word() const {
    if (bytes.size() != 1) return false;
    const char c = bytes[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
};

// The classic reading's keywords: C++ of 1998.
constexpr std::string_view kKeywords[] = {
    "auto", "asm", "bool", "break", "case", "catch", "char", "class", "const", "const_cast", "continue",
    "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "extern", "false",
    "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
    "operator", "private", "protected", "public", "register", "reinterpret_cast", "return", "short",
    "signed", "sizeof", "static", "static_cast", "struct", "switch", "template", "this", "throw", "true",
    "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while"};
// The modern reading adds these.
constexpr std::string_view kModernKeywords[] = {
    "alignas", "alignof", "char8_t", "char16_t", "char32_t", "concept", "consteval", "constexpr",
    "constinit", "co_await", "co_return", "co_yield", "decltype", "export", "noexcept", "nullptr",
    "requires", "static_assert", "thread_local", "contract_assert", "restrict", "typeof", "typeof_unqual",
    "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool", "_Complex", "_Decimal128", "_Decimal32",
    "_Decimal64", "_Generic", "_Imaginary", "_Noreturn", "_Static_assert", "_Thread_local", "and", "and_eq",
    "bitand", "bitor", "compl", "not", "not_eq", "or", "or_eq", "xor", "xor_eq", "final", "override"};
// The rich reading (-f) writes these words as constants and types, before
// keywords; a word that ends in "_t" is a type too, unless it is a keyword.
constexpr std::string_view kConstants[] = {"true", "false", "nullptr", "NULL"};
constexpr std::string_view kTypes[] = {
    "void", "bool", "char", "char8_t", "char16_t", "char32_t", "wchar_t", "short", "int", "long", "float",
    "double", "signed", "unsigned", "auto", "_Bool", "_Complex", "_Imaginary", "_BitInt", "_Decimal32",
    "_Decimal64", "_Decimal128", "FILE", "va_list", "jmp_buf"};

bool listed(std::string_view word, const auto& list) {
  for (std::string_view entry : list) {
    if (word == entry) return true;
  }
  return false;
}

bool is_operator(const Char& c) {
  return c.bytes.size() == 1 && std::string_view("+-*/%=<>!~^&|?:").find(c.bytes[0]) != std::string_view::npos;
}

bool is_digit(const Char& c) { return c.bytes.size() == 1 && c.bytes[0] >= '0' && c.bytes[0] <= '9'; }

struct Converter {
  std::string_view in;
  Options options;
  std::size_t pos = 0;
  std::string out = {};
  std::int64_t column = 0;
  std::uint64_t line = 1;
  Char look = {};
  Char last = {};  // the last character written

  bool in_range(std::size_t at, int low, int high) const {
    return at < in.size() && static_cast<unsigned char>(in[at]) >= low && static_cast<unsigned char>(in[at]) <= high;
  }

  // How many bytes a well-formed UTF-8 sequence at [at] has; 1 when it is not one.
  std::size_t utf8_length(std::size_t at) const {
    const auto lead = static_cast<unsigned char>(in[at]);
    if (lead >= 0xC2 && lead <= 0xDF) return in_range(at + 1, 0x80, 0xBF) ? 2 : 1;
    if (lead >= 0xE0 && lead <= 0xEF) {
      const int low = lead == 0xE0 ? 0xA0 : 0x80;
      const int high = lead == 0xED ? 0x9F : 0xBF;
      return in_range(at + 1, low, high) && in_range(at + 2, 0x80, 0xBF) ? 3 : 1;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
      const int low = lead == 0xF0 ? 0x90 : 0x80;
      const int high = lead == 0xF4 ? 0x8F : 0xBF;
      return in_range(at + 1, low, high) && in_range(at + 2, 0x80, 0xBF) && in_range(at + 3, 0x80, 0xBF) ? 4 : 1;
    }
    return 1;
  }

  // The character at [at], not read.
  Char char_at(std::size_t at) const {
    if (at >= in.size()) return {};
    std::size_t length = 1;
    if (static_cast<unsigned char>(in[at]) >= 0x80) {
      length = options.utf8 ? utf8_length(at) : std::min<std::size_t>(2, in.size() - at);
    }
    return {std::string(in.substr(at, length))};
  }

  Char read() {
    Char c = char_at(pos);
    pos += c.bytes.size();
    return c;
  }

  // The character after look, not read.
  Char peek() const { return char_at(pos); }

  void prefix() {
    if (!options.line_numbers) return;
    out += "<lineno>";
    const std::string number = std::to_string(line);
    for (std::size_t n = number.size(); n < 3; ++n) out += options.no_pre ? "&nbsp;" : " ";
    out += number + ": </lineno>";
  }

  void emit(const Char& c) {
    last = c;
    const std::string& b = c.bytes;
    if (b.size() > 1 || static_cast<unsigned char>(b[0]) >= 0x80) {
      out += b[0];
      for (std::size_t i = 1; i < b.size(); ++i) {
        if (b[i] == '<') out += "&lt;";
        else if (b[i] == '>') out += "&gt;";
        else if (b[i] == '&') out += "&amp;";
        else out += b[i];
      }
      ++column;
      return;
    }
    switch (b[0]) {
      case '\t':
        for (auto n = options.tab_width - column % options.tab_width; n > 0; --n) emit({" "});
        return;
      case '\n':
        out += options.no_pre ? "<br>\n" : "\n";
        ++line;
        column = 0;
        prefix();
        return;
      case ' ': out += options.no_pre ? "&nbsp;" : " "; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += b[0]; break;
    }
    ++column;
  }

  void emit_text(const std::string& s) {
    for (char c : s) emit({std::string(1, c)});
  }

  void word() {
    std::string w;
    while (w.size() < 255 && look.word()) {
      w += look.bytes;
      look = read();
    }
    // The rich reading: the prefix of a literal is written inside its element.
    if (options.fine && (look.is('"') || look.is('\'')) && (w == "L" || w == "u" || w == "U" || w == "u8")) {
      out += "<string>";
      emit_text(w);
      quoted(true);
      return;
    }
    if (options.fine && look.is('"') && (w == "R" || w == "LR" || w == "uR" || w == "UR" || w == "u8R")) {
      out += "<string>";
      emit_text(w);
      raw_literal(true);
      return;
    }
    const std::string kind = options.fine ? fine_kind(w) : listed(w, reference_keywords(options.modern)) ? "keyword" : "";
    if (!kind.empty()) {
      out += "<" + kind + ">";
      emit_text(w);
      out += "</" + kind + ">";
      return;
    }
    emit_text(w);
    if (options.modern && look.is('"') && (w == "R" || w == "LR" || w == "uR" || w == "UR" || w == "u8R")) {
      raw_literal();
    }
  }

  // The rich reading: what a word is, in this order: a constant, a type, a
  // keyword, a function (the first character after it that is not a space or
  // a tab is "("), or plain ("").
  std::string fine_kind(const std::string& w) const {
    if (listed(w, kConstants)) return "constant";
    const bool keyword = listed(w, reference_keywords(true));
    if (listed(w, kTypes) || (!keyword && w.size() >= 3 && w.ends_with("_t"))) return "type";
    if (keyword) return "keyword";
    std::size_t at = pos - look.bytes.size();  // look, the character after the word
    while (at < in.size() && (in[at] == ' ' || in[at] == '\t')) ++at;
    return at < in.size() && in[at] == '(' ? "function" : "";
  }

  // The rich reading: a run of operator characters, up to a "/" that starts a
  // comment.
  void operator_run() {
    out += "<operator>";
    while (is_operator(look) && !comment_ahead()) {
      emit(look);
      look = read();
    }
    out += "</operator>";
  }

  bool comment_ahead() const { return look.is('/') && (peek().is('*') || peek().is('/')); }

  // The modern reading: a digit starts a number, which goes on over letters,
  // digits, "_", ".", an apostrophe unless one came just before, and a sign
  // right after an exponent letter.
  // In the rich reading it is a number element, which a "." followed by a
  // digit starts too.
  void number() {
    if (options.fine) out += "<number>";
    Char prev;
    for (;;) {
      emit(look);
      prev = look;
      look = read();
      const bool sign = look.is('+') || look.is('-');
      const bool after_exponent = prev.is('e') || prev.is('E') || prev.is('p') || prev.is('P');
      if (!(look.word() || look.is('.') || (look.is('\'') && !prev.is('\'')) || (sign && after_exponent))) break;
    }
    if (options.fine) out += "</number>";
  }

  // The modern reading: R"delimiter( ... )delimiter", entered with look on the
  // double quote, its element [opened] or not. Anything but a delimiter
  // character or "(" before the "(" makes it an ordinary literal from that
  // character on.
  void raw_literal(bool opened = false) {
    if (!opened) out += "<string>";
    emit(look);
    std::string delimiter;
    for (;;) {
      look = read();
      if (look.end()) {
        out += "</string>";
        return;
      }
      if (look.is('(')) break;
      const auto c = static_cast<unsigned char>(look.bytes[0]);
      const bool delimiter_char = look.bytes.size() == 1 && c >= 0x21 && c <= 0x7E && c != '(' && c != ')' && c != '\\';
      if (!delimiter_char || delimiter.size() == 16) {
        literal_rest(Char{"\""});
        return;
      }
      emit(look);
      delimiter += look.bytes;
    }
    emit(look);  // the "("
    const std::string closer = ")" + delimiter + "\"";
    std::string recent;  // the characters of the body so far; a character of several bytes as a NUL
    for (;;) {
      look = read();
      if (look.end()) break;
      emit(look);
      recent += look.bytes.size() == 1 ? look.bytes : std::string(1, '\0');
      if (recent.size() > 2 * closer.size()) recent.erase(0, recent.size() - closer.size());
      if (recent.size() >= closer.size() && recent.compare(recent.size() - closer.size(), closer.size(), closer) == 0) break;
    }
    look = read();
    if (options.fine) suffix(true);
    out += "</string>";
  }

  // The rich reading: after a literal's closing quote, a "_" and every word
  // character after it, or after a string literal "s" or "sv" that no word
  // character follows, inside its element.
  void suffix(bool string_literal) {
    if (look.is('_')) {
      while (look.word()) {
        emit(look);
        look = read();
      }
      return;
    }
    if (!string_literal || !look.is('s')) return;
    const std::size_t after_s = pos;
    if (!char_at(after_s).word()) {
      emit(look);
      look = read();
    } else if (char_at(after_s).is('v') && !char_at(after_s + 1).word()) {
      emit(look);
      look = read();
      emit(look);
      look = read();
    }
  }

  // The rich reading: an escape in an ordinary literal closed by [quote],
  // entered with look on its backslash, which no line feed nor the end
  // follows; [escaped] is the literal's own rule (a backslash escapes the
  // next character), which alone says where it ends.
  void escape(const Char& quote, bool& escaped) {
    const auto hex = [](const Char& c) {
      return c.bytes.size() == 1 && std::string_view("0123456789abcdefABCDEF").find(c.bytes[0]) != std::string_view::npos;
    };
    const auto octal = [](const Char& c) { return c.bytes.size() == 1 && c.bytes[0] >= '0' && c.bytes[0] <= '7'; };
    out += "<escape>";
    emit(look);  // the backslash
    const Char letter = read();
    emit(letter);
    look = read();
    escaped = false;
    if (look.is('{') && (letter.is('x') || letter.is('u') || letter.is('N') || letter.is('o'))) {
      // Up to the first "}", ending before a line feed or the literal's end.
      for (;;) {
        if (look.end() || look.is('\n') || (look.bytes == quote.bytes && !escaped)) break;
        emit(look);
        const bool closed = look.is('}');
        escaped = look.is('\\') && !escaped;
        look = read();
        if (closed) break;
      }
    } else {
      int digits = letter.is('x') ? -1 : letter.is('u') ? 4 : letter.is('U') ? 8 : octal(letter) ? 2 : 0;
      const bool hexadecimal = letter.is('x') || letter.is('u') || letter.is('U');
      for (; digits != 0 && (hexadecimal ? hex(look) : octal(look)); --digits) {
        emit(look);
        look = read();
      }
    }
    out += "</escape>";
  }

  void comment(bool block) {
    out += "<comment>";
    emit_text(block ? "/*" : "//");
    Char prev{"\x01"};
    for (;;) {
      look = read();
      if (look.end()) break;
      emit(look);
      if (block && prev.is('*') && look.is('/')) break;
      if (!block && look.is('\n') && !prev.is('\\')) break;
      prev = look;
    }
    out += "</comment>";
    look = read();
  }

  // A literal, its element [opened] or not.
  void quoted(bool opened = false) {
    const Char quote = look;
    if (!opened) out += "<string>";
    emit(quote);
    look = read();
    literal_rest(quote);
  }

  // The rest of a literal, from look on (read but not yet written) to its
  // closing quote. In the modern reading a line feed that no backslash escapes
  // ends it too, outside the element: look stays on the line feed.
  void literal_rest(const Char& quote) {
    bool escaped = false;
    for (;;) {
      if (look.end()) break;
      if (options.modern && look.is('\n') && !escaped) {
        out += "</string>";
        return;
      }
      if (options.fine && look.is('\\') && !escaped && !peek().end() && !peek().is('\n')) {
        escape(quote, escaped);
        continue;
      }
      emit(look);
      if (look.bytes == quote.bytes && !escaped) {
        look = read();
        if (options.fine) suffix(quote.is('"'));
        out += "</string>";
        return;
      }
      escaped = look.is('\\') && !escaped;
      look = read();
    }
    out += "</string>";
    look = read();
  }

  void directive() {
    out += "<preprocessor>";
    emit({"#"});
    Char prev{"\x01"};
    for (;;) {
      look = read();
      while (look.is('/')) {
        look = read();
        if (look.is('*')) {
          comment(true);
        } else if (look.is('/')) {
          comment(false);
          out += "</preprocessor>";
          return;
        } else {
          emit({"/"});
        }
      }
      if (look.end()) break;
      emit(look);
      if (look.is('\n') && !prev.is('\\')) break;
      prev = look;
    }
    out += "</preprocessor>";
    look = read();
  }

  // The rich reading's directive: a header name after include, include_next,
  // import or embed; elsewhere ordinary literals and numbers in their
  // elements, words plain. The characters of literals and header names count
  // as the directive's own text for its backslash continuation, as every
  // character but a lone "/" and comments does.
  void directive_fine() {
    out += "<preprocessor>";
    emit({"#"});
    look = read();
    Char prev{"\x01"};
    enum { kFirstWord, kHeaderName, kRest } state = kFirstWord;  // spaces and tabs keep it
    for (;;) {
      if (look.end()) break;
      if (look.is('/') && (peek().is('*') || peek().is('/'))) {
        look = read();
        if (look.is('/')) {
          comment(false);
          out += "</preprocessor>";
          return;
        }
        comment(true);
        state = kRest;
        continue;
      }
      if (look.is('\n')) {
        emit(look);
        if (!prev.is('\\')) break;
        prev = look;
        look = read();
        state = kRest;
        continue;
      }
      if (look.is(' ') || look.is('\t')) {
        emit(look);
        prev = look;
        look = read();
        continue;
      }
      if (state == kHeaderName && (look.is('<') || look.is('"'))) {
        header_name();
        prev = last;
        state = kRest;
        continue;
      }
      const bool first_word = state == kFirstWord;
      state = kRest;
      if (look.word() && !is_digit(look)) {
        std::string w;
        while (w.size() < 255 && look.word()) {
          w += look.bytes;
          look = read();
        }
        if ((look.is('"') || look.is('\'')) && (w == "L" || w == "u" || w == "U" || w == "u8")) {
          out += "<string>";
          emit_text(w);
          quoted(true);
        } else {
          emit_text(w);
          if (first_word && (w == "include" || w == "include_next" || w == "import" || w == "embed")) state = kHeaderName;
        }
      } else if (is_digit(look) || (look.is('.') && is_digit(peek()))) {
        number();
      } else if (look.is('"') || look.is('\'')) {
        quoted();
      } else if (look.is('/')) {
        emit(look);  // a lone "/": not the directive's own text
        look = read();
        continue;
      } else {
        emit(look);
        look = read();
      }
      prev = last;
    }
    out += "</preprocessor>";
    look = read();
  }

  // The rich reading: a header name, entered with look on its "<" or double
  // quote, up to the next ">" or double quote on its line, taken as it is.
  void header_name() {
    const char closer = look.is('<') ? '>' : '"';
    out += "<header-name>";
    emit(look);
    for (;;) {
      look = read();
      if (look.end() || look.is('\n')) break;
      emit(look);
      if (look.is(closer)) {
        look = read();
        break;
      }
    }
    out += "</header-name>";
  }

  void run() {
    if (!options.no_pre) out += "<pre>";
    out += "<code>";
    prefix();
    look = read();
    while (!look.end()) {
      const bool digit = look.word() && look.bytes[0] >= '0' && look.bytes[0] <= '9';
      if (look.word() && !digit) {
        word();
      } else if (digit && options.modern) {
        number();
      } else if (options.fine && look.is('.') && is_digit(peek())) {
        number();
      } else if (look.is('"') || look.is('\'')) {
        quoted();
      } else if (options.fine && is_operator(look) && !comment_ahead()) {
        operator_run();
      } else if (look.is('/')) {
        look = read();
        if (look.is('*')) comment(true);
        else if (look.is('/')) comment(false);
        else emit({"/"});
      } else if (look.is('#')) {
        if (options.fine) {
          directive_fine();
        } else {
          directive();
        }
      } else {
        emit(look);
        look = read();
      }
    }
    out += "</code>";
    if (!options.no_pre) out += "</pre>";
  }
};

}  // namespace

std::string reference_convert(std::string_view input, const Options& options) {
  Options reading = options;
  reading.modern = options.modern || options.fine;  // -f implies -m
  Converter converter{input, reading};
  converter.run();
  return converter.out;
}

std::vector<std::string_view> reference_keywords(bool modern) {
  std::vector<std::string_view> words(std::begin(kKeywords), std::end(kKeywords));
  if (modern) words.insert(words.end(), std::begin(kModernKeywords), std::end(kModernKeywords));
  return words;
}

std::vector<std::string_view> reference_fine_words(std::string_view kind) {
  if (kind == "constant") return {std::begin(kConstants), std::end(kConstants)};
  if (kind == "type") return {std::begin(kTypes), std::end(kTypes)};
  return {};
}
