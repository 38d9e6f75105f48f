#ifndef COLORUNE_HIGHLIGHTER_MACHINE_STATE_H_
#define COLORUNE_HIGHLIGHTER_MACHINE_STATE_H_

#include <cstddef>
#include <cstdint>

#include "highlighter/markup.h"

namespace colorune::internal {

/// The kind of text the conversion is in where it stopped: between two blocks
/// of input, or at the end of an input window.
enum class Context : std::uint8_t {
  kPlainText,
  kWordRun,                // a run of word characters that began in an earlier block
  kWordPiece,              // the rest of a word piece longer than any keyword (piece_left)
  kNumber,                 // modern reading: a number (number_last)
  kRawLiteralStart,        // modern reading: the next byte opens a raw literal
  kLiteral,                // a string or character literal (quote, escaped)
  kRawLiteral,             // modern reading: the body of a raw literal (delimiter)
  kBlockComment,           // (after_star)
  kLineComment,            // (after_backslash)
  kDirective,              // (directive_backslash)
  kDirectiveBlockComment,  // a block comment inside a directive (and saved_backslash)
  kDirectiveLineComment,   // a line comment that ends the directive it is in
  // The rich reading (-f) adds:
  kOperator,               // a run of operator characters
  kFineNumber,             // a number in its element (number_last)
  kFineWord,               // a word piece cut by the window, held (word, word_length)
  kWordBlanks,             // a held word, and the spaces and tabs after it so far
                           // (blank_columns): a "(" after them makes it a function
  kEscape,                 // an escape in a literal (escape_kind, escape_left)
  kSuffix,                 // a literal's suffix, after its closing quote
  // ... and inside a directive (whose own text goes on after them):
  kHeaderName,             // the header name after #include (quote: its closer; after_backslash)
  kDirectiveLiteral,       // an ordinary literal (as kLiteral; after_backslash)
  kDirectiveEscape,        // an escape in it (as kEscape; after_backslash)
  kDirectiveSuffix,        // its suffix
  kDirectiveNumber,        // a number (number_last)
  kDirectiveWordRun,       // a run of word characters that began in an earlier block
  kDirectiveWordPiece,     // the rest of a word piece (piece_left)
};

/// The rich reading: what the rest of an escape in a literal takes.
enum class EscapeKind : std::uint8_t {
  kCharacter,    // one character (escape_left: 1 before its first byte)
  kHex,          // every hexadecimal digit
  kHexDigits,    // up to escape_left hexadecimal digits
  kOctalDigits,  // up to escape_left octal digits
  kBraced,       // up to and including a "}", ending before a line feed or the literal's end
};

/// The elements open in a context, outermost first.
struct OpenElements {
  std::size_t count;
  Element elements[3];
};

constexpr OpenElements open_elements(Context context) {
  switch (context) {
    case Context::kLiteral:
    case Context::kRawLiteral: return {1, {Element::kString}};
    case Context::kBlockComment:
    case Context::kLineComment: return {1, {Element::kComment}};
    case Context::kDirective:
    case Context::kDirectiveWordRun:
    case Context::kDirectiveWordPiece: return {1, {Element::kDirective}};
    case Context::kDirectiveBlockComment:
    case Context::kDirectiveLineComment: return {2, {Element::kDirective, Element::kComment}};
    case Context::kOperator: return {1, {Element::kOperator}};
    case Context::kFineNumber: return {1, {Element::kNumber}};
    case Context::kEscape: return {2, {Element::kString, Element::kEscape}};
    case Context::kSuffix: return {1, {Element::kString}};
    case Context::kHeaderName: return {2, {Element::kDirective, Element::kHeaderName}};
    case Context::kDirectiveLiteral:
    case Context::kDirectiveSuffix: return {2, {Element::kDirective, Element::kString}};
    case Context::kDirectiveEscape: return {3, {Element::kDirective, Element::kString, Element::kEscape}};
    case Context::kDirectiveNumber: return {2, {Element::kDirective, Element::kNumber}};
    default: return {0, {}};
  }
}

// What each context carries, and where. TokenState keeps what crosses a
// window's end; within a window some of it lives in the walk's own fields
// (Walk, walk_state.h), loaded from TokenState when a window starts and saved
// when it ends (walk_window_variant, state_machine_body.h); what a block's last
// byte decides is saved by end_block (walk_blocks.h).
//
//   context                 field                  set where it opens        block's end   window's start / end
//   kWordRun                Walk::run_start        walk_plain_text           (kept)        never crosses a window:
//                                                                                          take_run stops or cuts it
//   kWordPiece              piece_left             take_run                  -             (kept)
//   kNumber                 number_last            take_number               -             (kept; only at a window's end)
//   kRawLiteralStart        -                      take_word (the quote is the next byte)
//   kLiteral                quote                  walk_plain_text,          -             (kept)
//                                                  walk_raw_literal_start
//                           Walk::escaped_at       nullptr; a backslash      -             escaped: the window's first
//                                                  sets it                                 byte is escaped / escaped_at
//                                                                                          is the window's end
//   kRawLiteral             delimiter(_length)     walk_raw_literal_start    -             (kept)
//   kBlockComment,          Walk::body_start       after "/*"                -             the window's first byte
//   kDirectiveBlockComment  after_star             -                         end_block     (kept)
//   kLineComment,           after_backslash        -                         end_block     (kept)
//   kDirectiveLineComment
//   kDirective              Walk::anchor,          after "#" (false); after  end_block     directive_backslash: loaded
//                           Walk::anchor_backslash a comment in it           (both)        into anchor_backslash (anchor:
//                                                  (saved_backslash)                       the window's first byte), saved
//   kDirectiveBlockComment  saved_backslash        walk_directive at "/*"    -             (kept)
//   The rich reading's (-f, walk_fine*.h):
//   kOperator               -                      walk_fine_text            -             (kept: its element open)
//   kFineNumber             number_last            take_fine_number_rest     -             (kept; only at a window's end)
//   kFineWord               word, word_length      take_fine_run             -             (kept: the piece held)
//   kWordBlanks             word, word_length,     take_fine_word,           -             (kept: the word held, its
//                           blank_columns          take_held_word                          blanks counted)
//   kEscape                 escape_kind,           open_escape               -             (kept; an escape's letter and
//                           escape_left                                                    brace are read again)
//   kSuffix                 -                      take_suffix               -             (kept: its element open)
//   kDirective              header_state           walk_fine_text at "#"     -             (kept)
//   kHeaderName             quote (its closer)     open_header_name          -             (kept)
//   kHeaderName,            after_backslash        -                         end_block     (kept); where one ends, the
//   kDirectiveLiteral,                                                                     directive's anchor is set
//   kDirectiveEscape                                                                       (leave_element)
//   kDirectiveLiteral ...   as kLiteral, kEscape,  walk_fine_directive,      -             (kept)
//                           kSuffix                take_directive_run
//   kDirectiveNumber        number_last            take_fine_number_rest     -             (kept; only at a window's end)
//   kDirectiveWordRun       Walk::run_start, and   walk_fine_directive       -             never crosses a window:
//                           the anchor at it                                               take_directive_run stops or cuts it
//   kDirectiveWordPiece     piece_left             take_directive_run        -             (kept)
//
// Besides the token, every context carries the BlockCarry bits (end_block) and
// the columns and line numbers (walk_writing.h).

/// The token the conversion is in, with what it must remember of it.
struct TokenState {
  Context context = Context::kPlainText;
  unsigned char quote = 0;            // kLiteral: the quote that closes it
  bool escaped = false;               // kLiteral: a backslash escapes the window's first byte
  bool after_star = false;            // block comments: the last byte was a "*" of the body
  bool after_backslash = false;       // line comments, and the rich reading's header names and
                                      // literals in directives: the last character was a backslash
  bool directive_backslash = false;   // directives: the last character of the directive's own
                                      // text (not a comment, not a "/") was a backslash
  bool saved_backslash = false;       // the same, from before a block comment inside a directive
  unsigned char number_last = 0;      // kNumber: the last byte of the number so far
  std::uint16_t piece_left = 0;       // kWordPiece: how many more characters the piece takes
  std::uint8_t delimiter_length = 0;  // kRawLiteral: the delimiter of its closing )delimiter"
  char delimiter[16] = {};
  bool elements_closed = false;       // whole lines: the context's elements stand closed after a
                                      // line feed, until a byte of their text comes
  // The rich reading: a word whose element the bytes after it decide, not
  // written yet (kFineWord, kWordBlanks), and the columns of the spaces and
  // tabs after it, not written yet either (kWordBlanks).
  std::uint8_t word_length = 0;
  EscapeKind escape_kind = EscapeKind::kCharacter;  // kEscape
  std::uint8_t escape_left = 0;
  std::uint8_t header_state = 0;  // kDirective: 0 before its first word, 1 after include and
                                  // the like, where a header name may follow; 2 past that
  std::uint64_t blank_columns = 0;
  std::uint64_t word_start = 0;  // the held word's offset in the input, for its span
  char word[255] = {};
};

/// What one block hands on to the next, one bit each.
struct BlockCarry {
  std::uint64_t second = 0;  // the next byte is the second byte of a pair
  std::uint64_t utf8 = 0;    // the next bytes that continue a UTF-8 sequence
  std::uint64_t word = 0;    // the last byte was a word character
};

/// Columns, counted only where a tab needs them: the column of a byte is its
/// offset in the input, less the bytes before it that take no column of their
/// own (second bytes, UTF-8 continuation bytes), less origin.
struct Columns {
  std::int64_t origin = 0;
  std::int64_t extra_bytes = 0;  // bytes so far that take no column of their own
};

// The longest line feed written otherwise: the line's closing text, "<br>\n",
// then the next line's number element with its pads and 20 digits, and the
// next line's opening text.
inline constexpr std::size_t kLongestLineFeedText =
    2 * Tag::kRoom + sizeof kBreak - 1 + 2 * Tag::kRoom + 2 * (sizeof kNbsp - 1) + 20 + sizeof kLineNumberEnd - 1;

/// The line being written, and what the next line feed written otherwise is
/// written as: the line's closing text, "\n" or "<br>\n", with line numbers the
/// next line's number element, whose last digit most often is all that changes
/// from one line to the next, and the next line's opening text.
struct LineFeedText {
  std::uint64_t line_number = 1;
  char text[kLongestLineFeedText] = {};
  std::size_t length = 0;
  std::size_t last_digit = 0;  // index of the number's last digit
};

/// Everything the state machine carries from one window to the next.
struct MachineState {
  TokenState token;
  BlockCarry carry;
  Columns columns;
  LineFeedText lines;
  // A count of the work done: 64 for each block classified, 1 for each byte
  // looked at one by one. No input may make it much more than its length.
  std::uint64_t work = 0;
};

}  // namespace colorune::internal

#endif  // COLORUNE_HIGHLIGHTER_MACHINE_STATE_H_
