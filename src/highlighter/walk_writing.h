// A fragment of one unit, the state machine's body (state_machine_body.h): built
// only as part of it, once for each instruction set.
#ifndef COLORUNE_HIGHLIGHTER_WALK_WRITING_H_
#define COLORUNE_HIGHLIGHTER_WALK_WRITING_H_

// How the walk writes: tags, the input's bytes copied in pieces, and the bytes
// written otherwise than as they are (entities, tabs to the next tab stop,
// spaces and line feeds without <pre>, line numbers). Part of the state
// machine's body (state_machine_body.h).

#include <cstdint>
#include <cstring>

#include "highlighter/block_classifier.h"
#include "highlighter/line_numbers.h"
#include "highlighter/markup.h"
#include "highlighter/walk_state.h"

namespace colorune::internal {

inline namespace COLORUNE_ISA {
namespace {

template <std::size_t N>
__attribute__((always_inline)) inline void put(Cursor& c, const char (&text)[N]) {
  std::memcpy(c.out, text, N - 1);
  c.out += N - 1;
}

// A tag (markup.h): one fixed-size copy, short for
// all but the styled opening tags.
__attribute__((always_inline)) inline void put(Cursor& c, const Tag& tag) {
  if (tag.length <= 32) {
    std::memcpy(c.out, tag.text, 32);
  } else {
    std::memcpy(c.out, tag.text, Tag::kRoom);
  }
  c.out += tag.length;
}

// A walker opens an element where the input is written up to (c.copied), and
// closes it once the element's text is written: there the spans begin and end.
__attribute__((always_inline)) inline void open_element(const Walk& w, Cursor& c, Element element) {
  if (w.spans != nullptr) [[unlikely]] {
    open_span(*w.spans, static_cast<std::uint64_t>(w.offset_of(c.copied)));
    return;
  }
  put(c, w.markup.open[index_of(element)]);
}

__attribute__((always_inline)) inline void close_element(const Walk& w, Cursor& c, Element element) {
  if (w.spans != nullptr) [[unlikely]] {
    close_span(*w.spans, element, static_cast<std::uint64_t>(w.offset_of(c.copied)));
    return;
  }
  put(c, (*w.close_tags)[index_of(element)]);
}
static_assert(SpanSink::kDeepest >= std::size(OpenElements{}.elements) + 1, "room for the elements open at once");

// The elements [context] holds open, closed innermost first, or opened again
// outermost first.
__attribute__((always_inline)) inline void close_elements(const Walk& w, Cursor& c, Context context) {
  const OpenElements open = open_elements(context);
  for (std::size_t i = open.count; i > 0; --i) close_element(w, c, open.elements[i - 1]);
}
__attribute__((always_inline)) inline void reopen_elements(const Walk& w, Cursor& c, Context context) {
  const OpenElements open = open_elements(context);
  for (std::size_t i = 0; i < open.count; ++i) open_element(w, c, open.elements[i]);
}

// Hands the cursor's output to out.length, or takes it back from there
// after a write that checks for room itself (making room again for the rest of
// the block).
void sync(OutputBuffer& out, const Cursor& c) { out.length = static_cast<std::size_t>(c.out - out.data); }
char* reload(OutputBuffer& out) {
  reserve_output(out, kBlockOutputBound);
  return out.data + out.length;
}

__attribute__((noinline)) char* copy_long(OutputBuffer& buffer, char* out, const unsigned char* from,
                                          std::size_t count) {
  buffer.length = static_cast<std::size_t>(out - buffer.data);
  write_bytes(buffer, reinterpret_cast<const char*>(from), count);
  return reload(buffer);
}

// Writes the window's bytes from copied up to [to] as they are. A piece of up
// to kShortCopy bytes, the common case, is copied in blocks of 32 bytes (the
// window and the buffer have room past their ends), which needs no call.
constexpr std::size_t kShortCopy = 512;
static_assert(kShortCopy + 64 * 600 + 32 <= kBlockOutputBound);
__attribute__((always_inline)) inline void copy_to(Walk& w, Cursor& c, const unsigned char* to) {
  const unsigned char* from = c.copied;
  c.copied = to;
  const auto count = static_cast<std::size_t>(to - from);
  if (count > kShortCopy) {
    c.out = copy_long(w.out, c.out, from, count);
    return;
  }
  char* const end = c.out + count;
  for (char* out = c.out;; out += 32, from += 32) {
    std::memcpy(out, from, 32);
    if (out + 32 >= end) break;
  }
  c.out = end;
}

// A few ASCII bytes, escaped: a raw literal's delimiter.
inline void copy_escaped(Walk& w, Cursor& c, const unsigned char* from, const unsigned char* to) {
  copy_to(w, c, from);
  for (const unsigned char* p = from; p < to; ++p) {
    switch (*p) {
      case '&': put(c, kAmp); break;
      case '<': put(c, kLt); break;
      case '>': put(c, kGt); break;
      default: *c.out++ = static_cast<char>(*p); break;
    }
  }
  c.copied = to;
}

// Columns, and the bytes written otherwise than as they are.

inline std::int64_t extras_before(const Walk& w, const Block& b, unsigned bit) {
  return w.machine.columns.extra_bytes + (b.extras != 0 ? count_bits(b.extras & bits_below(bit)) : 0);
}

// Moves column_origin to the start of the last line that begins below [bit].
inline void catch_up_lines(Walk& w, Block& b, unsigned bit) {
  const std::uint64_t feeds = b.line_feed & bits_below(bit) & ~bits_below(b.origin_from);
  if (feeds == 0) return;
  const unsigned last = highest_bit(feeds);
  w.machine.columns.origin = w.offset_of(b.bytes + last + 1) - extras_before(w, b, last + 1);
  b.origin_from = last + 1;
}

// [count] times "&nbsp;", ten at a time in fixed-size moves.
__attribute__((always_inline)) inline void put_nbsp(Cursor& c, std::int64_t count) {
  static_assert(sizeof kNbsp - 1 == 6);
  static constexpr char kTenNbsp[] = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
  for (;;) {
    std::memcpy(c.out, kTenNbsp, 60);
    if (count <= 10) break;
    c.out += 60;
    count -= 10;
  }
  c.out += 6 * count;
}

// Enough spaces for the widest tab.
constexpr char kSpaces[] =
    "                                                                                                    ";
static_assert(sizeof kSpaces - 1 >= 99);

// [spaces] spaces, or without <pre> as many "&nbsp;".
__attribute__((always_inline)) inline void put_spaces(const Walk& w, Cursor& c, std::int64_t spaces) {
  if (w.no_pre) {
    put_nbsp(c, spaces);
  } else {
    for (; spaces > 99; spaces -= 99) {
      std::memcpy(c.out, kSpaces, 99);
      c.out += 99;
    }
    std::memcpy(c.out, kSpaces, 99);
    c.out += spaces;
  }
}

// How many spaces a run of [tabs] tabs from [bit] in the block expands to: the
// first goes to the next tab stop, each other one a whole tab width on. The
// columns go on after them.
__attribute__((always_inline)) inline std::int64_t measure_tabs(Walk& w, Block& b, unsigned bit, unsigned tabs) {
  const unsigned char* const p = b.bytes + bit;
  catch_up_lines(w, b, bit);
  const std::int64_t extras = extras_before(w, b, bit);
  const std::int64_t column = w.offset_of(p) - extras - w.machine.columns.origin;
  const std::int64_t width = w.options.tab_width;
  // The common widths are powers of two, where a mask spares a division.
  const std::int64_t past_stop = (width & (width - 1)) == 0 ? column & (width - 1) : column % width;
  const std::int64_t spaces = width - past_stop + width * (tabs - 1);
  w.machine.columns.origin = w.offset_of(p + tabs) - extras - (column + spaces);
  b.origin_from = bit + tabs;
  return spaces;
}

// A run of tabs in the block, each written as the spaces it expands to.
// Returns how many tabs it wrote.
__attribute__((always_inline)) inline unsigned write_tabs(Walk& w, Block& b, Cursor& c, unsigned bit) {
  const unsigned char* const p = b.bytes + bit;
  unsigned tabs = 1;
  while (bit + tabs < b.count && p[tabs] == '\t') ++tabs;  // a byte after a tab is no second byte
  copy_to(w, c, p);
  c.copied = p + tabs;
  put_spaces(w, c, measure_tabs(w, b, bit, tabs));
  return tabs;
}

// The most a line feed writes where no element crosses a line's end: the
// elements open there closed and opened again around its text.
inline constexpr std::size_t kLongestWholeLineFeed =
    2 * std::size(OpenElements{}.elements) * Tag::kRoom + kLongestLineFeedText;
static_assert(64 * 640 + 1024 + kLongestWholeLineFeed <= kBlockOutputBound);

// colorune's own line feed, without the line's texts: "<br>\n" and a styled
// line number, which write_line_feed copies with one fixed-size move.
static_assert(sizeof kBreak - 1 + open_tags(true)[index_of(Element::kLineNumber)].length + 2 * (sizeof kNbsp - 1) + 20 +
                  sizeof kLineNumberEnd - 1 + close_tag(Element::kLineNumber).length <=
              256);

// Makes room for writing more than a block's share, as a line feed where no
// element crosses a line's end may. Returns the cursor's new out.
inline char* room_for_line_feed(Walk& w, char* out) {
  OutputBuffer& buffer = w.out;
  if (out > buffer.data + buffer.capacity) {
    buffer.length = static_cast<std::size_t>(out - buffer.data);
    buffer.drain(buffer);
    out = buffer.data + buffer.length;
  }
  return out;
}

// The elements of the context open again (after a line feed), or stand closed
// until a byte of their text comes.
inline void reopen_elements_or_wait(Walk& w, Cursor& c, bool reopen) {
  reopen = reopen && open_elements(w.context).count > 0;
  w.machine.token.elements_closed = !reopen && open_elements(w.context).count > 0;
  w.close_tags = w.machine.token.elements_closed ? &kNoTags : &w.markup.close;
  if (reopen) reopen_elements(w, c, w.context);
}

// A line feed at [p] where no element crosses a line's end (markup.h): the
// elements open at it close before its text (unless they stand closed), and
// open again after it if the next byte is theirs: not a line feed, nor the end
// of the input. At the window's end the next window's first byte tells. Returns
// the cursor's new out.
__attribute__((noinline)) char* write_line_feed_across(Walk& w, char* out, const unsigned char* p) {
  Cursor c{room_for_line_feed(w, out), nullptr};
  close_elements(w, c, w.context);
  std::memcpy(c.out, w.machine.lines.text, w.machine.lines.length);
  c.out += w.machine.lines.length;
  reopen_elements_or_wait(w, c, p + 1 < w.limit && p[1] != '\n');
  advance_line_feed_text(w.machine.lines, w.options);
  return c.out;
}

// At the start of a window whose first byte is text of the elements that a line
// feed at the end of the last window closed: they open again.
__attribute__((noinline)) char* reopen_after_line_feed(Walk& w, char* out) {
  Cursor c{room_for_line_feed(w, out), nullptr};
  reopen_elements_or_wait(w, c, true);
  return c.out;
}

// A line feed that is written otherwise (with line numbers, without <pre>, or
// where no element crosses a line's end): in colorune's markup inside whatever
// element holds it, followed by the next line's number.
__attribute__((always_inline)) inline void write_line_feed(Walk& w, Cursor& c, const unsigned char* p) {
  copy_to(w, c, p);
  c.copied = p + 1;
  // Where no element crosses a line's end, most line feeds have none open at
  // them, and a text no longer than colorune's own.
  if (w.whole_lines && (open_elements(w.context).count > 0 || w.machine.token.elements_closed ||
                        w.machine.lines.length > 256)) {
    c.out = write_line_feed_across(w, c.out, p);
    return;
  }
  // One fixed-size move; a longer one for the styled line numbers of -s.
  static_assert(sizeof w.machine.lines.text >= 256);
  if (w.machine.lines.length <= 64) {
    std::memcpy(c.out, w.machine.lines.text, 64);
  } else {
    std::memcpy(c.out, w.machine.lines.text, 256);
  }
  c.out += w.machine.lines.length;
  advance_line_feed_text(w.machine.lines, w.options);
}

// An element that ends before a line feed at [p] that is not its text (a
// literal of the modern reading): the walk goes on at p in the [next] context.
// If the element stood closed since the last line feed (whole lines), no
// element stands closed now unless [next] holds some: plain text may not see
// the line feed ahead.
__attribute__((always_inline)) inline void end_before_line_feed(Walk& w, Cursor& c, const unsigned char* p,
                                                                Element element, Context next) {
  copy_to(w, c, p);
  close_element(w, c, element);
  w.context = next;
  if (w.machine.token.elements_closed && open_elements(next).count == 0) {
    w.machine.token.elements_closed = false;
    w.close_tags = &w.markup.close;
  }
}

// A line feed that ends the elements [context], the walk's, holds open (a line
// comment, a directive): in colorune's markup it stands inside them, with the
// next line's number; in the others they close before it. Plain text goes on
// after it.
__attribute__((always_inline)) inline void end_elements_at_line_feed(Walk& w, const Block& b, Cursor& c,
                                                                    unsigned bit, Context context) {
  const unsigned char* const p = b.bytes + bit;
  w.context = Context::kPlainText;
  if (w.whole_lines) {
    copy_to(w, c, p);
    close_elements(w, c, context);
    write_line_feed(w, c, p);
    return;
  }
  if ((b.output >> bit) & 1) {
    write_line_feed(w, c, p);
  } else {
    copy_to(w, c, p + 1);
  }
  close_elements(w, c, context);
}

// A run of spaces without <pre>: returns how many it wrote.
__attribute__((always_inline)) inline unsigned write_spaces(Walk& w, const Block& b, Cursor& c, unsigned bit) {
  const unsigned char* const p = b.bytes + bit;
  copy_to(w, c, p);
  const std::uint64_t rest = ~(b.space >> bit);
  const unsigned count = rest == 0 ? 64 : lowest_bit(rest);
  put_nbsp(c, count);
  c.copied = p + count;
  return count;
}

// An event of b.output: returns how many bits it covered.
__attribute__((always_inline)) inline unsigned write_output_event(Walk& w, Block& b, Cursor& c, unsigned bit) {
  const unsigned char* const p = b.bytes + bit;
  switch (*p) {
    case '&': copy_to(w, c, p); put(c, kAmp); c.copied = p + 1; return 1;
    case '<': copy_to(w, c, p); put(c, kLt); c.copied = p + 1; return 1;
    case '>': copy_to(w, c, p); put(c, kGt); c.copied = p + 1; return 1;
    case '\t': return write_tabs(w, b, c, bit);
    case ' ': return write_spaces(w, b, c, bit);
    default: write_line_feed(w, c, p); return 1;
  }
}

// An event of b.output that is one byte alone, even in a run of tabs or spaces.
inline void write_output_byte(Walk& w, Block& b, Cursor& c, unsigned bit) {
  const unsigned char* const p = b.bytes + bit;
  switch (*p) {
    case '\t':
      copy_to(w, c, p);
      c.copied = p + 1;
      put_spaces(w, c, measure_tabs(w, b, bit, 1));
      return;
    case ' ':
      copy_to(w, c, p);
      put_nbsp(c, 1);
      c.copied = p + 1;
      return;
    default: write_output_event(w, b, c, bit); return;
  }
}

}  // namespace
}  // namespace COLORUNE_ISA

}  // namespace colorune::internal

#endif  // COLORUNE_HIGHLIGHTER_WALK_WRITING_H_
