// A fragment of one unit, the state machine's body (state_machine_body.h): built
// only as part of it, once for each instruction set.
#ifndef COLORUNE_HIGHLIGHTER_WALK_FINE_DIRECTIVES_H_
#define COLORUNE_HIGHLIGHTER_WALK_FINE_DIRECTIVES_H_

// The rich reading's (-f) directives: the header name after #include and the
// like, and elsewhere ordinary literals and numbers, each in its element
// nested in the directive's; words plain, operators plain, comments as in
// every reading. Part of the state machine's body (state_machine_body.h).
//
// The characters of literals and header names count as the directive's own
// text for its backslash continuation: where one ends, the directive's text
// goes on (its anchor) with what its last character was.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "highlighter/char_class.h"
#include "highlighter/walk_contexts.h"
#include "highlighter/walk_fine.h"
#include "highlighter/walk_fine_literals.h"
#include "highlighter/walk_state.h"
#include "highlighter/walk_writing.h"

namespace colorune::internal {

inline namespace COLORUNE_ISA {
namespace {

// The words after which a header name may come.
constexpr std::size_t kLongestIncludeWord = 12;
inline bool is_include_word(const unsigned char* word, std::size_t length) {
  switch (length) {
    case 5: return std::memcmp(word, "embed", 5) == 0;
    case 6: return std::memcmp(word, "import", 6) == 0;
    case 7: return std::memcmp(word, "include", 7) == 0;
    case 12: return std::memcmp(word, "include_next", 12) == 0;
    default: return false;
  }
}

// The first byte from [bit] on in the block that is no space or tab, as a
// mask of one bit (or none).
inline std::uint64_t first_nonblank(const Block& b, unsigned bit) {
  const std::uint64_t ahead = ~b.blanks & b.valid & bits_from(bit);
  return ahead & (0 - ahead);
}

// A run of word characters [first, end) in a directive, where end is the first
// byte after it or the window's limit: written plain, cut into pieces as in
// plain text. A digit at a piece's start starts a number; a piece that is a
// literal's prefix right before a quote is inside the literal's element. The
// directive's text before [first] is at its anchor.
inline const unsigned char* take_directive_run(Walk& w, Cursor& c, const unsigned char* first,
                                               const unsigned char* end) {
  const bool open_end = end == w.limit && !w.at_end;
  for (const unsigned char* piece = first;;) {
    if (is_ascii_digit(*piece)) return take_fine_number(w, c, piece, end, true);
    const auto rest = static_cast<std::size_t>(end - piece);
    const std::size_t length = rest < kLongestWordPiece ? rest : kLongestWordPiece;
    const unsigned char* const piece_end = piece + length;
    if (piece_end != end) {
      piece = piece_end;  // cut: the rest is a run of its own
      continue;
    }
    if (open_end) {
      if (length > 2) {
        w.context = Context::kDirectiveWordPiece;
        w.machine.token.piece_left = static_cast<std::uint16_t>(kLongestWordPiece - length);
        return end;
      }
      if (piece != first) leave_element(w, true, piece, false);
      return stop_at(w, piece);  // a literal's prefix or not: the next window tells
    }
    if (end < w.limit && (*end == '"' || *end == '\'') && is_literal_prefix(piece, length)) {
      copy_to(w, c, piece);
      open_element(w, c, Element::kString);
      w.machine.token.quote = *end;
      w.escaped_at = nullptr;
      w.context = Context::kDirectiveLiteral;
      return end + 1;
    }
    leave_element(w, true, end, false);
    return end;
  }
}

// The header name from its "<" or double quote at [p].
inline const unsigned char* open_header_name(Walk& w, Cursor& c, const unsigned char* p) {
  copy_to(w, c, p);
  open_element(w, c, Element::kHeaderName);
  w.machine.token.quote = *p == '<' ? '>' : '"';
  w.context = Context::kHeaderName;
  if (*p == '<') {
    put(c, kLt);
    c.copied = p + 1;
  }
  return p + 1;
}

// A directive: what every reading's directive looks for ("/" for comments, a
// line feed that ends it unless its own text's last character is a backslash),
// and its words, numbers, literals and header name.
__attribute__((always_inline)) inline const unsigned char* walk_fine_directive(Walk& w, Block& b, Cursor& c,
                                                                              const unsigned char* from) {
  TokenState& token = w.machine.token;
  const unsigned start = bit_of(b, from);
  // While a header name may still come, the first byte that is no blank says.
  std::uint64_t header_check = token.header_state < 2 ? first_nonblank(b, start) : 0;
  const std::uint64_t number_dots = b.dots & ((b.digit >> 1) | (b.valid ^ (b.valid >> 1)));
  const std::uint64_t events_of_text = (syntax_bits(b, kAskedSlash) | syntax_bits(b, kAskedQuote) |
                                        syntax_bits(b, kAskedApostrophe) | b.line_feed | b.output | b.word_starts |
                                        number_dots) &
                                       bits_from(start);
  std::uint64_t events = events_of_text | header_check;
  while (events != 0) {
    const unsigned bit = lowest_bit(events);
    const unsigned char* const p = b.bytes + bit;
    if ((header_check >> bit) & 1) {
      header_check = 0;
      if (token.header_state == 1 && (*p == '<' || *p == '"')) {
        token.header_state = 2;
        return open_header_name(w, c, p);
      }
      const bool first = token.header_state == 0;  // not a word after include
      token.header_state = 2;
      if (first && ((b.word_starts >> bit) & 1) && !is_ascii_digit(*p)) {
        // The first word: include and the like let a header name follow.
        const unsigned char* end = p;
        while (end < w.limit && end - p <= static_cast<std::ptrdiff_t>(kLongestIncludeWord) && is_word_char(*end)) ++end;
        w.machine.work += static_cast<std::uint64_t>(end - p);
        if (end == w.limit && !w.at_end && end - p <= static_cast<std::ptrdiff_t>(kLongestIncludeWord)) {
          token.header_state = 0;
          return stop_at(w, p);  // the word may go on: the next window tells
        }
        if (is_include_word(p, static_cast<std::size_t>(end - p))) {
          token.header_state = 1;
          const unsigned end_bit = bit_of(b, end);
          if (end_bit < b.count) {
            header_check = first_nonblank(b, end_bit);
            events |= header_check;
          }
        }
      }
      if (((events_of_text >> bit) & 1) == 0) {
        events &= events - 1;
        continue;
      }
    }
    events &= events - 1;
    if ((b.word_starts >> bit) & 1) {
      const unsigned end = bit + run_length(b.word, bit);
      // Most often a word that ends in the block, plain: nothing to do.
      if ((end < b.count) & !is_ascii_digit(*p) & ((end - bit > 2) | (b.bytes[end] != '"' && b.bytes[end] != '\''))) {
        continue;
      }
      if (end == 64 && b.bytes + 64 < w.limit) {  // goes on in the next block
        w.anchor_backslash = directive_backslash_before(w, b, p);
        w.anchor = p;
        w.run_start = p;
        w.context = Context::kDirectiveWordRun;
        return block_end(b);
      }
      const unsigned char* const next = take_directive_run(w, c, p, b.bytes + end);
      if (w.context != Context::kDirective || w.stop != nullptr || next >= b.bytes + 64) return next;
      events &= bits_from(bit_of(b, next));
      continue;
    }
    switch (*p) {
      case '.': {
        if (p + 1 == w.limit && !w.at_end) return stop_at(w, p);  // a number or not: the next window tells
        if (p + 1 == w.limit || !is_ascii_digit(p[1])) continue;
        const unsigned char* const next = take_fine_number(w, c, p, p + 1, true);
        if (w.context != Context::kDirective || next >= b.bytes + 64) return next;
        events &= bits_from(bit_of(b, next));
        continue;
      }
      case '"':
      case '\'':
        copy_to(w, c, p);
        open_element(w, c, Element::kString);
        token.quote = *p;
        w.escaped_at = nullptr;
        w.context = Context::kDirectiveLiteral;
        return p + 1;
      case '/':
        if (p + 1 == w.limit) {
          if (w.at_end) continue;
          return stop_at(w, p);  // a comment or not: the next window tells
        }
        if (p[1] == '*' || p[1] == '/') {
          if (p[1] == '*') token.saved_backslash = directive_backslash_before(w, b, p);
          copy_to(w, c, p);
          open_element(w, c, Element::kComment);
          w.body_start = p + 2;
          w.context = p[1] == '*' ? Context::kDirectiveBlockComment : Context::kDirectiveLineComment;
          return p + 2;
        }
        continue;  // a lone "/"
      case '\n': {
        if (directive_backslash_before(w, b, p)) {  // goes on
          if ((b.output >> bit) & 1) write_line_feed(w, c, p);
          continue;
        }
        end_elements_at_line_feed(w, b, c, bit, Context::kDirective);
        return p + 1;
      }
      default: events &= bits_past(bit + write_output_event(w, b, c, bit)); continue;
    }
  }
  return block_end(b);
}

// A run in a directive that began in an earlier block (the anchor at its start).
__attribute__((always_inline)) inline const unsigned char* walk_directive_word_run(Walk& w, Block& b, Cursor& c,
                                                                                  const unsigned char* from) {
  const unsigned end = bit_of(b, from) + run_length(b.word, bit_of(b, from));
  if (end == 64 && b.bytes + 64 < w.limit) return block_end(b);
  w.context = Context::kDirective;
  return take_directive_run(w, c, w.run_start, b.bytes + end);
}

// The rest of a word piece in a directive that the window cut: it takes up to
// piece_left more word characters; after that a run of its own begins.
__attribute__((always_inline)) inline const unsigned char* walk_directive_word_piece(Walk& w, Block& b, Cursor& c,
                                                                                    const unsigned char* from) {
  const unsigned start = bit_of(b, from);
  const unsigned end = start + run_length(b.word, start);
  const std::size_t left = w.machine.token.piece_left;
  if (end - start <= left) {
    const bool goes_on = b.bytes + end == w.limit ? !w.at_end : end == 64;
    if (goes_on) {
      w.machine.token.piece_left = static_cast<std::uint16_t>(left - (end - start));
      return b.bytes + end;
    }
    leave_element(w, true, b.bytes + end, false);
    return b.bytes + end;
  }
  const unsigned char* const cut = from + left;
  leave_element(w, true, cut, false);
  if (end == 64 && b.bytes + 64 < w.limit) {
    w.run_start = cut;
    w.context = Context::kDirectiveWordRun;
    return block_end(b);
  }
  return take_directive_run(w, c, cut, b.bytes + end);
}

// A header name: up to its closer, or before the line feed that ends its line.
__attribute__((always_inline)) inline const unsigned char* walk_header_name(Walk& w, Block& b, Cursor& c,
                                                                           const unsigned char* from) {
  const unsigned char closer = w.machine.token.quote;
  std::uint64_t events = (b.line_feed | b.output | syntax_bits(b, closer == '"' ? kAskedQuote : kAskedGreater)) &
                         bits_from(bit_of(b, from));
  while (events != 0) {
    const unsigned bit = lowest_bit(events);
    const unsigned char* const p = b.bytes + bit;
    events &= events - 1;
    if (*p == '\n') {
      copy_to(w, c, p);
      close_element(w, c, Element::kHeaderName);
      leave_element(w, true, p, backslash_before(w, b, p));
      return p;
    }
    if (*p == closer && ((b.seconds >> bit) & 1) == 0) {
      if (closer == '>') {
        copy_to(w, c, p);
        put(c, kGt);
        c.copied = p + 1;
      }
      copy_to(w, c, p + 1);
      close_element(w, c, Element::kHeaderName);
      leave_element(w, true, p + 1, false);
      return p + 1;
    }
    events &= bits_past(bit + write_output_event(w, b, c, bit));
  }
  return block_end(b);
}

}  // namespace
}  // namespace COLORUNE_ISA

}  // namespace colorune::internal

#endif  // COLORUNE_HIGHLIGHTER_WALK_FINE_DIRECTIVES_H_
