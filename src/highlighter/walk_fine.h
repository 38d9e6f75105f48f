// A fragment of one unit, the state machine's body (state_machine_body.h): built
// only as part of it, once for each instruction set.
#ifndef COLORUNE_HIGHLIGHTER_WALK_FINE_H_
#define COLORUNE_HIGHLIGHTER_WALK_FINE_H_

// The rich reading (-f): plain text whose words are written as constants,
// types, keywords or functions, and whose numbers and operators are elements
// of their own. Part of the state machine's body (state_machine_body.h), in a
// walk of its own: the other readings never come here.
//
// What a word is may depend on bytes not read yet: a word is a function when
// the first byte after its spaces and tabs is "(", which may come a million
// spaces later. Such a word (at most a piece, 255 bytes) is held in the
// TokenState, unwritten, and the columns of the blanks after it are counted,
// unwritten too, until that byte comes (kWordBlanks); a piece that the window
// cuts is held as it grows (kFineWord). No byte is walked twice.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "highlighter/char_class.h"
#include "highlighter/keywords.h"
#include "highlighter/walk_contexts.h"
#include "highlighter/walk_state.h"
#include "highlighter/walk_words.h"
#include "highlighter/walk_writing.h"

namespace colorune::internal {

inline namespace COLORUNE_ISA {
namespace {

// The window's bytes [from, to) in [element].
__attribute__((always_inline)) inline void write_in_element(Walk& w, Cursor& c, const unsigned char* from,
                                                            const unsigned char* to, Element element) {
  copy_to(w, c, from);
  open_element(w, c, element);
  copy_to(w, c, to);
  close_element(w, c, element);
}

constexpr bool ends_in_t(const unsigned char* word, std::size_t length) {
  return length >= 3 && word[length - 2] == '_' && word[length - 1] == 't';
}
inline bool ends_in_t(const char* word, std::size_t length) {
  return ends_in_t(reinterpret_cast<const unsigned char*>(word), length);
}

// The held word, in [element] when [in_element], then the columns of the
// blanks after it as spaces. Writes at [at] and returns where the output stands
// then, with room for a block's writes again.
__attribute__((noinline)) char* write_held_word(Walk& w, char* at, Element element, bool in_element) {
  static constexpr char kTenNbsp[] = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
  OutputBuffer& out = w.out;
  TokenState& token = w.machine.token;
  out.length = static_cast<std::size_t>(at - out.data);
  if (in_element && w.spans != nullptr) {
    open_span(*w.spans, token.word_start);
    close_span(*w.spans, element, token.word_start + token.word_length);
    in_element = false;
  }
  if (in_element) write_text(out, w.markup.open[index_of(element)]);
  write_bytes(out, token.word, token.word_length);
  if (in_element) write_text(out, w.markup.close[index_of(element)]);
  for (std::uint64_t left = token.blank_columns; left > 0;) {
    const std::size_t n = left < 10 ? static_cast<std::size_t>(left) : 10;
    if (w.no_pre) {
      write_bytes(out, kTenNbsp, 6 * n);
    } else {
      write_bytes(out, kSpaces, n);
    }
    left -= n;
  }
  token.word_length = 0;
  token.blank_columns = 0;
  return reload(out);
}

// Holds the word [word, word + length), not written yet, and what comes after
// it from [after] on.
inline void hold_word(Walk& w, Cursor& c, const unsigned char* word, std::size_t length, const unsigned char* after) {
  copy_to(w, c, word);
  std::memcpy(w.machine.token.word, word, length);
  w.machine.token.word_length = static_cast<std::uint8_t>(length);
  w.machine.token.word_start = static_cast<std::uint64_t>(w.offset_of(word));
  w.machine.token.blank_columns = 0;
  c.copied = after;
}

// The prefix of an ordinary literal: L, u, U or u8.
constexpr bool is_literal_prefix(const unsigned char* word, std::size_t length) {
  switch (length) {
    case 1: return word[0] == 'L' || word[0] == 'u' || word[0] == 'U';
    case 2: return word[0] == 'u' && word[1] == '8';
    default: return false;
  }
}

enum class Follows { kParenthesis, kOther, kUnknown };

// What the first byte after a word's spaces and tabs is, the word ending at
// [after]: a "(", something else, or unknown yet (the blanks run to the block's
// end, or the window's).
__attribute__((always_inline)) inline Follows what_follows(const Walk& w, const Block& b, const unsigned char* after) {
  if (after == w.limit) return w.at_end ? Follows::kOther : Follows::kUnknown;
  const unsigned char byte = *after;
  if (byte == '(') return Follows::kParenthesis;
  if (byte != ' ' && byte != '\t') return Follows::kOther;
  // A blank: the word ended in this block, and after stands in it or at its end.
  const unsigned bit = bit_of(b, after);
  if (bit < b.count) {
    const std::uint64_t ahead = ~b.blanks & b.valid & bits_from(bit);
    if (ahead != 0) return b.bytes[lowest_bit(ahead)] == '(' ? Follows::kParenthesis : Follows::kOther;
  }
  return b.bytes + b.count == w.limit && w.at_end ? Follows::kOther : Follows::kUnknown;
}

// A word piece [word, after) of 1 to 255 bytes in the window: a constant, a
// type or a keyword by the table, a type by its "_t", else a function when a
// "(" follows its blanks, else plain. Returns where plain text goes on.
__attribute__((always_inline)) inline const unsigned char* take_fine_word(Walk& w, const Block& b, Cursor& c,
                                                                         const unsigned char* word, std::size_t length,
                                                                         const unsigned char* after) {
  // The prefix of a literal: inside its element.
  if (length <= 3 && after < w.limit && (*after == '"' || *after == '\'')) {
    if (is_literal_prefix(word, length)) {
      copy_to(w, c, word);
      open_element(w, c, Element::kString);
      w.machine.token.quote = *after;
      w.escaped_at = nullptr;
      w.context = Context::kLiteral;
      return after + 1;
    }
    if (*after == '"' && is_raw_prefix(word, length)) return take_raw_literal_start(w, c, word, after);
  }
  Element element;
  if (is_listed_in_window(word, length, element)) {
    write_in_element(w, c, word, after, element);
    return after;
  }
  if (ends_in_t(word, length)) {
    write_in_element(w, c, word, after, Element::kType);
    return after;
  }
  switch (what_follows(w, b, after)) {
    case Follows::kParenthesis: write_in_element(w, c, word, after, Element::kFunction); break;
    case Follows::kOther: break;  // plain: copied with the text around it
    case Follows::kUnknown:
      hold_word(w, c, word, length, after);
      w.context = Context::kWordBlanks;
      break;
  }
  return after;
}

// The held word, complete, the byte after it at [after]: a type by its "_t",
// else a function or plain by what follows its blanks.
inline const unsigned char* take_held_word(Walk& w, const Block& b, Cursor& c, const unsigned char* after) {
  const TokenState& token = w.machine.token;
  w.context = Context::kPlainText;
  if (ends_in_t(token.word, token.word_length)) {
    c.out = write_held_word(w, c.out, Element::kType, true);
    return after;
  }
  const Follows follows = what_follows(w, b, after);
  if (follows == Follows::kUnknown) {
    w.context = Context::kWordBlanks;
  } else {
    c.out = write_held_word(w, c.out, Element::kFunction, follows == Follows::kParenthesis);
  }
  return after;
}

// The rest of a number from [from] on, its element open, the byte before
// [from] being [last]: the element ends where the number does, unless the
// window's limit leaves it open. In plain text, or [in_directive].
__attribute__((always_inline)) inline const unsigned char* take_fine_number_rest(Walk& w, Cursor& c,
                                                                                const unsigned char* from,
                                                                                unsigned char last, bool in_directive) {
  w.context = Context::kPlainText;
  const unsigned char* const end = take_number(w, c, from, last);
  if (w.context == Context::kNumber) {
    w.context = in_directive ? Context::kDirectiveNumber : Context::kFineNumber;
    return end;
  }
  copy_to(w, c, end);
  close_element(w, c, Element::kNumber);
  leave_element(w, in_directive, end, false);
  return end;
}

// A number from [start] on, whose characters so far run up to [end]: in its
// element.
__attribute__((always_inline)) inline const unsigned char* take_fine_number(Walk& w, Cursor& c,
                                                                           const unsigned char* start,
                                                                           const unsigned char* end,
                                                                           bool in_directive) {
  copy_to(w, c, start);
  open_element(w, c, Element::kNumber);
  return take_fine_number_rest(w, c, end, end[-1], in_directive);
}

// A run of word characters [first, end), where end is the first byte after it
// or the window's limit, cut into pieces as the word scanner cuts it: a digit
// starts a number, which takes the rest of the run. A last piece that the
// window's limit cuts is read again with the next window when it may still be
// a keyword, and held otherwise.
inline const unsigned char* take_fine_run(Walk& w, const Block& b, Cursor& c, const unsigned char* first,
                                          const unsigned char* end) {
  const bool open_end = end == w.limit && !w.at_end;
  for (const unsigned char* piece = first;;) {
    if (is_ascii_digit(*piece)) return take_fine_number(w, c, piece, end, false);
    const auto rest = static_cast<std::size_t>(end - piece);
    const std::size_t length = rest < kLongestWordPiece ? rest : kLongestWordPiece;
    const unsigned char* const piece_end = piece + length;
    if (piece_end == end && open_end) {
      if (length <= kLongestKeyword) return stop_at(w, piece);
      hold_word(w, c, piece, length, end);
      w.context = Context::kFineWord;
      return end;
    }
    const unsigned char* const next = take_fine_word(w, b, c, piece, length, piece_end);
    if (w.context != Context::kPlainText || piece_end == end) return next;
    piece = piece_end;  // cut: the rest is a run of its own
  }
}

// A run of word characters from [bit] in plain text.
__attribute__((always_inline)) inline const unsigned char* take_fine_run_in_block(Walk& w, const Block& b, Cursor& c,
                                                                                 unsigned bit) {
  const unsigned char* const p = b.bytes + bit;
  const unsigned end = bit + run_length(b.word, bit);
  const bool digit = (b.digit >> bit) & 1;
  if (end < b.count) {
    // A run that ends in the block is one piece.
    if (!digit) return take_fine_word(w, b, c, p, end - bit, b.bytes + end);
    const unsigned char after = b.bytes[end];
    if (after != '.' && after != '\'' && after != '+' && after != '-') {
      write_in_element(w, c, p, b.bytes + end, Element::kNumber);  // nothing after it continues the number
      return b.bytes + end;
    }
  } else if (end == 64 && b.bytes + 64 < w.limit) {  // goes on in the next block
    w.run_start = p;
    w.context = Context::kWordRun;
    return block_end(b);
  }
  return take_fine_run(w, b, c, p, b.bytes + end);
}

// A run of operator characters from [from] on, its element open: up to a "/"
// that starts a comment.
__attribute__((always_inline)) inline const unsigned char* take_operators(Walk& w, Block& b, Cursor& c,
                                                                         const unsigned char* from) {
  const unsigned start = bit_of(b, from);
  unsigned end = start + run_length(b.operators, start);
  std::uint64_t slashes = syntax_bits(b, kAskedSlash) & bits_from(start) & bits_below(end);
  bool stop = false;
  while (slashes != 0) {
    const unsigned bit = lowest_bit(slashes);
    slashes &= slashes - 1;
    const unsigned char* const p = b.bytes + bit;
    if (p + 1 == w.limit) {
      if (w.at_end) continue;
      end = bit;  // a comment or not: the next window tells
      stop = true;
      break;
    }
    if (p[1] == '*' || p[1] == '/') {
      end = bit;
      break;
    }
  }
  // "&", "<" and ">" as entities.
  for (std::uint64_t marks = b.output & bits_from(start) & bits_below(end); marks != 0; marks &= marks - 1) {
    write_output_event(w, b, c, lowest_bit(marks));
  }
  const unsigned char* const p = b.bytes + end;
  if (stop) {
    w.context = Context::kOperator;
    return stop_at(w, p);
  }
  if (p == w.limit ? !w.at_end : end == 64) {  // goes on in the next window, or the next block
    w.context = Context::kOperator;
    return p;
  }
  copy_to(w, c, p);
  close_element(w, c, Element::kOperator);
  w.context = Context::kPlainText;
  return p;
}

// Plain text in the rich reading: words, numbers (a "." before a digit starts
// one too), operators, and what plain text looks for in every reading.
__attribute__((always_inline)) inline const unsigned char* walk_fine_text(Walk& w, Block& b, Cursor& c,
                                                                         const unsigned char* from) {
  // The last byte's next is in the next block or window: its dot is looked at.
  const std::uint64_t number_dots = b.dots & ((b.digit >> 1) | (b.valid ^ (b.valid >> 1)));
  std::uint64_t events =
      (b.word_starts | b.stops | b.plain_output | b.operators | number_dots) & bits_from(bit_of(b, from));
  while (events != 0) {
    const unsigned bit = lowest_bit(events);
    const unsigned char* const p = b.bytes + bit;
    const unsigned char* next;
    if ((b.word_starts >> bit) & 1) {
      next = take_fine_run_in_block(w, b, c, bit);
    } else if ((b.operators >> bit) & 1) {
      if (*p == '/') {
        if (p + 1 == w.limit && !w.at_end) return stop_at(w, p);  // a comment or not: the next window tells
        if (p + 1 < w.limit && (p[1] == '*' || p[1] == '/')) return open_comment(w, c, p);
      }
      copy_to(w, c, p);
      open_element(w, c, Element::kOperator);
      next = take_operators(w, b, c, p);
    } else if (*p == '.') {
      if (p + 1 == w.limit && !w.at_end) return stop_at(w, p);  // a number or not: the next window tells
      if (p + 1 == w.limit || !is_ascii_digit(p[1])) {
        events &= events - 1;
        continue;
      }
      next = take_fine_number(w, c, p, p + 1, false);
    } else {
      events &= events - 1;
      switch (*p) {
        case '"':
        case '\'': return open_literal(w, c, p);
        case '#':
          w.machine.token.header_state = 0;
          return open_directive(w, c, p);
        case '$': continue;
        default: events &= bits_past(bit + write_output_event(w, b, c, bit)); continue;
      }
    }
    if (w.context != Context::kPlainText || w.stop != nullptr || next >= b.bytes + 64) return next;
    events &= bits_from(bit_of(b, next));
  }
  return block_end(b);
}

// A run that began in an earlier block.
__attribute__((always_inline)) inline const unsigned char* walk_fine_word_run(Walk& w, Block& b, Cursor& c,
                                                                             const unsigned char* from) {
  const unsigned end = bit_of(b, from) + run_length(b.word, bit_of(b, from));
  if (end == 64 && b.bytes + 64 < w.limit) return block_end(b);
  w.context = Context::kPlainText;
  return take_fine_run(w, b, c, w.run_start, b.bytes + end);
}

// The held piece of a word that the window cut: it takes word characters up
// to 255 in all; after that a run of its own begins.
inline const unsigned char* walk_fine_word_piece(Walk& w, Block& b, Cursor& c, const unsigned char* from) {
  TokenState& token = w.machine.token;
  const unsigned start = bit_of(b, from);
  const unsigned end = start + run_length(b.word, start);
  const unsigned room = static_cast<unsigned>(kLongestWordPiece) - token.word_length;
  const unsigned take = end - start < room ? end - start : room;
  std::memcpy(token.word + token.word_length, from, take);
  token.word_length = static_cast<std::uint8_t>(token.word_length + take);
  w.machine.work += take;
  const unsigned char* const cut = from + take;
  c.copied = cut;
  if (take == end - start) {
    // At the window's limit the next window tells; at the block's end, the next block.
    const unsigned char* const p = b.bytes + end;
    if (p == w.limit ? !w.at_end : end == 64) return p;
    return take_held_word(w, b, c, p);
  }
  take_held_word(w, b, c, cut);  // full: a word character follows
  if (end == 64 && b.bytes + 64 < w.limit) {
    w.run_start = cut;
    w.context = Context::kWordRun;
    return block_end(b);
  }
  return take_fine_run(w, b, c, cut, b.bytes + end);
}

// The spaces and tabs after a held word: counted, not written, up to the first
// byte that is neither; then the word is written, as a function when that byte
// is "(", and the blanks after it.
inline const unsigned char* walk_word_blanks(Walk& w, Block& b, Cursor& c, const unsigned char* from) {
  const unsigned start = bit_of(b, from);
  const std::uint64_t ahead = ~b.blanks & b.valid & bits_from(start);
  const unsigned end = ahead != 0 ? lowest_bit(ahead) : b.count;
  std::uint64_t tabs = b.tabs & bits_from(start) & bits_below(end);
  std::uint64_t columns = end - start - count_bits(tabs);
  while (tabs != 0) {
    const unsigned bit = lowest_bit(tabs);
    const unsigned run = run_length(tabs, bit);
    columns += static_cast<std::uint64_t>(measure_tabs(w, b, bit, run));
    tabs &= ~(low_bits(run) << bit);
  }
  w.machine.token.blank_columns += columns;
  const unsigned char* const p = b.bytes + end;
  c.copied = p;
  if (ahead == 0 && !(p == w.limit && w.at_end)) return p;  // they go on
  c.out = write_held_word(w, c.out, Element::kFunction, ahead != 0 && *p == '(');
  w.context = Context::kPlainText;
  return p;
}

__attribute__((always_inline)) inline const unsigned char* walk_fine_number(Walk& w, Cursor& c,
                                                                           const unsigned char* from) {
  return take_fine_number_rest(w, c, from, w.machine.token.number_last, w.context == Context::kDirectiveNumber);
}

// At the end of the input: a word still held is written, plain or a type.
inline void finish_held_word(Walk& w, Cursor& c) {
  if (w.context != Context::kFineWord && w.context != Context::kWordBlanks) return;
  const TokenState& token = w.machine.token;
  const bool type = w.context == Context::kFineWord && ends_in_t(token.word, token.word_length);
  c.out = write_held_word(w, c.out, Element::kType, type);
  w.context = Context::kPlainText;
}

}  // namespace
}  // namespace COLORUNE_ISA

}  // namespace colorune::internal

#endif  // COLORUNE_HIGHLIGHTER_WALK_FINE_H_
