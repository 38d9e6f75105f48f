#ifndef COLORUNE_HIGHLIGHTER_STATE_MACHINE_BODY_H_
#define COLORUNE_HIGHLIGHTER_STATE_MACHINE_BODY_H_

// The body of the state machine, built once for each instruction set the
// program is made for (state_machine.cpp, state_machine_avx2.cpp; see isa.h).
// No std::min and the like here: the linker could keep this variant's build of
// such a template for all of them.
//
// Per block of 64 bytes: classify (masks of word characters, line feeds, the
// bytes plain text must see, the bytes written otherwise than as they are),
// find the second bytes of pairs (no syntax there) or the UTF-8 sequences, then
// hand the block to the walker of the current context, which visits the events
// of its context in order and returns where the next context begins:
//
//   plain text     word runs (keywords, the modern reading's numbers and raw
//                  literal prefixes), quotes, "/" + "*" or "/", "#"
//   literal        its quote, a backslash (escapes one character), and in the
//                  modern reading a line feed (ends it, outside the element)
//   raw literal    ")" followed by its delimiter and a double quote
//   block comment  "/" right after a "*" of the body
//   line comment   a line feed that no backslash comes right before
//   directive      "/" (a comment inside it), a line feed whose last character
//                  of the directive's own text before it is no backslash
//
// and in every context the bytes written otherwise: "&", "<", ">" (also as
// second bytes), tabs, and as the options ask, spaces and line feeds. Bytes
// between events are copied in one piece.
//
// The pieces: walk_state.h (the block, the cursor, the walk's state),
// walk_writing.h (tags, copies, entities, tabs, line feeds), walk_words.h
// (words, keywords, numbers), walk_contexts.h (a walker for each context) and
// walk_blocks.h (a block's classification and what it hands the next); this
// file walks a window block by block.

#include "highlighter/input_window.h"
#include "highlighter/isa.h"
#include "highlighter/machine_state.h"
#include "highlighter/markup.h"
#include "highlighter/options.h"
#include "highlighter/output_buffer.h"
#include "highlighter/walk_blocks.h"
#include "highlighter/walk_contexts.h"
#include "highlighter/walk_fine.h"
#include "highlighter/walk_fine_directives.h"
#include "highlighter/walk_fine_literals.h"
#include "highlighter/walk_state.h"

namespace colorune::internal {

inline namespace COLORUNE_ISA {
namespace {

// The walker of the context the walk is in, but plain text; with [kFine], of
// the rich reading.
template <bool kFine>
__attribute__((always_inline)) inline const unsigned char* walk_context(Walk& w, Block& b, Cursor& c, const unsigned char* from) {
  switch (w.context) {
    case Context::kPlainText: break;  // the caller's own
    case Context::kWordRun:
      if constexpr (kFine) return walk_fine_word_run(w, b, c, from);
      return walk_word_run(w, b, c, from);
    case Context::kWordPiece: return walk_word_piece(w, b, c, from);
    case Context::kNumber: return walk_number(w, c, from);
    case Context::kRawLiteralStart: return walk_raw_literal_start(w, c, from);
    case Context::kLiteral:
      if constexpr (kFine) return walk_fine_literal(w, b, c, from);
      return walk_literal(w, b, c, from);
    case Context::kRawLiteral: return walk_raw_literal<kFine>(w, b, c, from);
    case Context::kBlockComment:
    case Context::kDirectiveBlockComment: return walk_block_comment(w, b, c, from);
    case Context::kLineComment:
    case Context::kDirectiveLineComment: return walk_line_comment(w, b, c, from);
    case Context::kDirective:
      if constexpr (kFine) return walk_fine_directive(w, b, c, from);
      return walk_directive(w, b, c, from);
    // The rich reading's own.
    case Context::kOperator:
      if constexpr (kFine) return take_operators(w, b, c, from);
      break;
    case Context::kFineNumber:
      if constexpr (kFine) return walk_fine_number(w, c, from);
      break;
    case Context::kFineWord:
      if constexpr (kFine) return walk_fine_word_piece(w, b, c, from);
      break;
    case Context::kWordBlanks:
      if constexpr (kFine) return walk_word_blanks(w, b, c, from);
      break;
    case Context::kEscape:
      if constexpr (kFine) return walk_escape(w, b, c, from);
      break;
    case Context::kSuffix:
    case Context::kDirectiveSuffix:
      if constexpr (kFine) return take_suffix(w, c, from, w.context == Context::kDirectiveSuffix);
      break;
    case Context::kDirectiveLiteral:
      if constexpr (kFine) return walk_fine_literal(w, b, c, from);
      break;
    case Context::kDirectiveEscape:
      if constexpr (kFine) return walk_escape(w, b, c, from);
      break;
    case Context::kDirectiveNumber:
      if constexpr (kFine) return walk_fine_number(w, c, from);
      break;
    case Context::kHeaderName:
      if constexpr (kFine) return walk_header_name(w, b, c, from);
      break;
    case Context::kDirectiveWordRun:
      if constexpr (kFine) return walk_directive_word_run(w, b, c, from);
      break;
    case Context::kDirectiveWordPiece:
      if constexpr (kFine) return walk_directive_word_piece(w, b, c, from);
      break;
  }
  return block_end(b);
}

// Walks a window block by block; with [kFine], in the rich reading, whose
// plain text and contexts are its own.
template <bool kFine>
void walk_blocks(MachineState& machine, InputWindow& input, OutputBuffer& out, const Options& options) {
  Walk w{.machine = machine,
         .out = out,
         .options = options,
         .window = input.bytes,
         .limit = input.bytes + input.limit,
         .window_offset = input.offset,
         .at_end = input.at_end,
         .modern = options.modern,
         .no_pre = options.no_pre,
         .line_feeds = options.line_numbers || options.markup->whole_lines,
         .quiet_line_feeds = options.markup->whole_lines && !options.line_numbers && !options.no_pre &&
                             options.markup->line_open.length + options.markup->line_close.length == 0,
         .whole_lines = options.markup->whole_lines,
         .markup = *options.markup,
         .close_tags = machine.token.elements_closed ? &kNoTags : &options.markup->close,
         .spans = out.spans,
         .written_otherwise = out.spans != nullptr ? 0 : ~std::uint64_t{0},
         .context = machine.token.context};
  Cursor c{out.data + out.length, input.bytes + input.next};
  const unsigned char* p = c.copied;
  // What the last window handed on, as pointers into this one.
  w.escaped_at = machine.token.escaped ? p : nullptr;
  w.body_start = p;
  w.anchor = p;
  w.anchor_backslash = machine.token.directive_backslash;
  if (machine.token.elements_closed && p < w.limit && *p != '\n') c.out = reopen_after_line_feed(w, c.out);

  while (p < w.limit) {
    if (c.out > out.data + out.capacity) {  // room for one block's writes
      sync(out, c);
      out.drain(out);
      c.out = out.data + out.length;
    }
    Block b;
    classify<kFine>(w, b, p, w.limit - p >= 64 ? 64u : static_cast<unsigned>(w.limit - p));
    const unsigned char* const block_stop = w.stop;  // a UTF-8 sequence cut by the window
    w.stop = nullptr;
    const unsigned char* next = p;
    do {
      if (w.context != Context::kPlainText) {
        next = walk_context<kFine>(w, b, c, next);
      } else if constexpr (kFine) {
        next = walk_fine_text(w, b, c, next);
      } else if (w.modern) {
        next = walk_plain_text<true>(w, b, c, next);
      } else {
        next = walk_plain_text<false>(w, b, c, next);
      }
    } while (next < block_end(b) && w.stop == nullptr);
    if (w.stop == nullptr) w.stop = block_stop;
    if (w.stop != nullptr) next = w.stop;
    end_block<kFine>(w, b, next);
    if (w.stop != nullptr) break;
    p = next;
  }

  const unsigned char* const end = w.stop != nullptr ? w.stop : w.limit;
  copy_to(w, c, end);
  if constexpr (kFine) {
    if (w.at_end) finish_held_word(w, c);
  }
  sync(out, c);
  input.next = static_cast<std::size_t>(end - input.bytes);
  machine.token.context = w.context;
  machine.token.escaped = w.escaped_at == end;
  machine.token.directive_backslash = w.anchor_backslash;
  if (w.stop != nullptr || w.fresh_run) machine.carry.word = 0;
}

}  // namespace

/// The walk of a window (WalkWindow, state_machine.h) for the instruction set
/// this variant is built for.
void walk_window_variant(MachineState& machine, InputWindow& input, OutputBuffer& out, const Options& options) {
  if (options.fine) {
    walk_blocks<true>(machine, input, out, options);
  } else {
    walk_blocks<false>(machine, input, out, options);
  }
}

}  // namespace COLORUNE_ISA

}  // namespace colorune::internal

#endif  // COLORUNE_HIGHLIGHTER_STATE_MACHINE_BODY_H_
