// A fragment of one unit, the state machine's body (state_machine_body.h): built
// only as part of it, once for each instruction set.
#ifndef COLORUNE_HIGHLIGHTER_WALK_FINE_LITERALS_H_
#define COLORUNE_HIGHLIGHTER_WALK_FINE_LITERALS_H_

// The rich reading's (-f) ordinary literals: every escape an element of its
// own inside the literal's, and the suffix after the closing quote. Part of
// the state machine's body (state_machine_body.h). Where a literal ends is the
// modern reading's rule alone (a backslash escapes the next character); an
// escape ends before that at the latest.

#include <cstdint>

#include "highlighter/char_class.h"
#include "highlighter/machine_state.h"
#include "highlighter/walk_contexts.h"
#include "highlighter/walk_state.h"
#include "highlighter/walk_writing.h"

namespace colorune::internal {

inline namespace COLORUNE_ISA {
namespace {

constexpr bool is_hex_digit(unsigned char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool is_octal_digit(unsigned char c) { return c >= '0' && c <= '7'; }

// Whether the character before [p] is a backslash: for the backslash
// continuation of a directive, where a header name or a literal in it ends.
inline bool backslash_before(const Walk& w, const Block& b, const unsigned char* p) {
  const unsigned bit = bit_of(b, p);
  if (bit == 0) return w.machine.token.after_backslash;  // the last byte of the block before
  return p[-1] == '\\' && (bit > 64 || ((b.seconds >> (bit - 1)) & 1) == 0);
}

// An escape from the backslash at [p], which a character other than a line
// feed follows: its element opens, and the walk goes on in it after what the
// character after the backslash says.
inline const unsigned char* open_escape(Walk& w, Cursor& c, const unsigned char* p) {
  copy_to(w, c, p);
  open_element(w, c, Element::kEscape);
  w.escaped_at = p + 1;
  w.context = w.context == Context::kDirectiveLiteral ? Context::kDirectiveEscape : Context::kEscape;
  TokenState& token = w.machine.token;
  const unsigned char letter = p[1];
  const bool brace = p + 2 < w.limit && p[2] == '{';
  if (brace && (letter == 'x' || letter == 'u' || letter == 'N' || letter == 'o')) {
    token.escape_kind = EscapeKind::kBraced;
    return p + 3;
  }
  switch (letter) {
    case 'x': token.escape_kind = EscapeKind::kHex; return p + 2;
    case 'u':
    case 'U':
      token.escape_kind = EscapeKind::kHexDigits;
      token.escape_left = letter == 'u' ? 4 : 8;
      return p + 2;
    default:
      if (is_octal_digit(letter)) {
        token.escape_kind = EscapeKind::kOctalDigits;
        token.escape_left = 2;
        return p + 2;
      }
      token.escape_kind = EscapeKind::kCharacter;  // the character after the backslash
      token.escape_left = 1;
      return p + 1;
  }
}

// Closes the escape before [end]; the literal goes on.
__attribute__((always_inline)) inline const unsigned char* close_escape(Walk& w, Cursor& c, const unsigned char* end) {
  copy_to(w, c, end);
  close_element(w, c, Element::kEscape);
  w.context = w.context == Context::kDirectiveEscape ? Context::kDirectiveLiteral : Context::kLiteral;
  return end;
}

// Digits: ASCII bytes that need no escaping, taken where they lie.
inline const unsigned char* walk_escape_digits(Walk& w, Cursor& c, const unsigned char* from) {
  TokenState& token = w.machine.token;
  const bool counted = token.escape_kind != EscapeKind::kHex;
  const bool octal = token.escape_kind == EscapeKind::kOctalDigits;
  const unsigned char* p = from;
  for (; p < w.limit && (!counted || token.escape_left > 0) && (octal ? is_octal_digit(*p) : is_hex_digit(*p)); ++p) {
    if (counted) --token.escape_left;
  }
  w.machine.work += static_cast<std::uint64_t>(p - from);
  if (p == w.limit && !w.at_end && (!counted || token.escape_left > 0)) return p;  // may go on
  return close_escape(w, c, p);
}

// One character: its first byte (unless taken already), and the bytes that
// continue it.
inline const unsigned char* walk_escape_character(Walk& w, Block& b, Cursor& c, const unsigned char* from) {
  const unsigned start = bit_of(b, from);
  unsigned end = start + w.machine.token.escape_left;
  w.machine.token.escape_left = 0;
  if (end < b.count) end += run_length(b.extras, end);
  if (end > b.count) end = b.count;
  for (std::uint64_t marks = b.output & bits_from(start) & bits_below(end); marks != 0; marks &= marks - 1) {
    write_output_byte(w, b, c, lowest_bit(marks));
  }
  const unsigned char* const p = b.bytes + end;
  // At the block's end (or where a UTF-8 sequence cut by the window stops the
  // walk) the character may go on.
  if (end == b.count && !(p == w.limit && w.at_end)) return p;
  return close_escape(w, c, p);
}

// Up to and including the first "}": before a line feed or the literal's
// closing quote it ends.
inline const unsigned char* walk_escape_braced(Walk& w, Block& b, Cursor& c, const unsigned char* from) {
  const unsigned char quote = w.machine.token.quote;
  std::uint64_t events = (syntax_bits(b, kAskedBrace) | syntax_bits(b, quote == '"' ? kAskedQuote : kAskedApostrophe) |
                          syntax_bits(b, kAskedBackslash) | b.line_feed | b.output) &
                         bits_from(bit_of(b, from));
  while (events != 0) {
    const unsigned bit = lowest_bit(events);
    const unsigned char* const p = b.bytes + bit;
    events &= events - 1;
    const unsigned char byte = *p;
    if (byte == '}') return close_escape(w, c, p + 1);
    if (byte == '\\') {
      if (p != w.escaped_at) w.escaped_at = p + 1;  // the literal's own rule
      continue;
    }
    if ((byte == quote && p != w.escaped_at) || byte == '\n') return close_escape(w, c, p);
    if (byte == quote) continue;
    events &= bits_past(bit + write_output_event(w, b, c, bit));
  }
  return block_end(b);
}

__attribute__((always_inline)) inline const unsigned char* walk_escape(Walk& w, Block& b, Cursor& c,
                                                                      const unsigned char* from) {
  switch (w.machine.token.escape_kind) {
    case EscapeKind::kCharacter: return walk_escape_character(w, b, c, from);
    case EscapeKind::kBraced: return walk_escape_braced(w, b, c, from);
    default: return walk_escape_digits(w, c, from);
  }
}

// An ordinary literal: its quote (and suffix), a backslash (an escape, unless a
// line feed follows it), a line feed that no backslash escapes (which ends it,
// outside the element), and the bytes written otherwise.
__attribute__((always_inline)) inline const unsigned char* walk_fine_literal(Walk& w, Block& b, Cursor& c,
                                                                            const unsigned char* from) {
  const bool in_directive = w.context == Context::kDirectiveLiteral;
  const unsigned char quote = w.machine.token.quote;
  std::uint64_t events = (syntax_bits(b, quote == '"' ? kAskedQuote : kAskedApostrophe) |
                          syntax_bits(b, kAskedBackslash) | b.output | b.line_feed) &
                         bits_from(bit_of(b, from));
  while (events != 0) {
    const unsigned bit = lowest_bit(events);
    const unsigned char* const p = b.bytes + bit;
    events &= events - 1;
    const unsigned char byte = *p;
    if (byte == quote) {
      if (p == w.escaped_at) continue;
      return close_fine_literal(w, c, p, p + 1, quote == '"', in_directive);
    }
    if (byte == '\\') {
      if (p == w.escaped_at) continue;
      if (w.limit - p <= 2 && !w.at_end) return stop_at(w, p);  // what it escapes: the next window tells
      if (p + 1 < w.limit && p[1] != '\n') return open_escape(w, c, p);
      w.escaped_at = p + 1;  // no escape: a line feed, or the end, follows
      continue;
    }
    if (byte == '\n' && p != w.escaped_at) {
      // The literal ends with its line; the line feed is plain text's, or
      // the directive's.
      end_before_line_feed(w, c, p, Element::kString, in_directive ? Context::kDirective : Context::kPlainText);
      leave_element(w, in_directive, p, in_directive && backslash_before(w, b, p));
      return p;
    }
    events &= bits_past(bit + write_output_event(w, b, c, bit));
  }
  return block_end(b);
}

}  // namespace
}  // namespace COLORUNE_ISA

}  // namespace colorune::internal

#endif  // COLORUNE_HIGHLIGHTER_WALK_FINE_LITERALS_H_
