#ifndef COLORUNE_TESTS_HIGHLIGHT_H_
#define COLORUNE_TESTS_HIGHLIGHT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "highlighter/options.h"

using colorune::internal::Options;

/// Converts [input] through the library's API (colorune_to_html) and returns
/// the output bytes. With [baseline_only], by the state machine built for every
/// processor rather than the fastest this one runs.
std::string highlight(std::string_view input, const Options& options = {}, bool baseline_only = false);

/// Converts [input] through a converter (colorune_converter_feed), fed in
/// pieces whose sizes come from [sizes] in turn: each byte b a piece of b + 1
/// bytes, or 5000 for 255; an empty [sizes] feeds a byte at a time. With
/// [baseline_only] as for highlight().
std::string highlight_in_pieces(std::string_view input, const Options& options, std::string_view sizes,
                                bool baseline_only = false);

/// The work the last highlight() call counted.
std::uint64_t last_work();

/// The API's option bits for [options].
unsigned option_bits(const Options& options);

/// The lowest bit of the API's options that has no meaning.
unsigned lowest_unknown_option_bit();

/// What highlight() gives, with its elements written as their kinds
/// (element_kinds.h).
std::string highlighted(std::string_view input, const Options& options = {});

/// [body] (in kinds) inside the frame the options call for, with line 1's
/// number when line numbers are on: what highlighted() gives for input whose
/// body is [body].
std::string framed(std::string_view body, const Options& options = {});

/// [html] with every ' style="..."' attribute taken out: what the output of -s
/// must give back the output without -s as.
std::string without_styles(std::string_view html);

/// Options in one expression: line numbers, no-pre, tab width, UTF-8, modern.
Options make_options(bool line_numbers, bool no_pre, std::uint32_t tab_width = 4, bool utf8 = false,
                     bool modern = false);

/// The spans of [input] through the API (colorune_spans), one a line:
/// "kind start length"; or, with [sizes], through a converter fed in pieces as
/// highlight_in_pieces feeds one.
std::string spans(std::string_view input, const Options& options);
std::string spans_in_pieces(std::string_view input, const Options& options, std::string_view sizes);

/// The spans that element kinds written for [options] without line numbers,
/// without -p and with a tab width of 1 stand for (each byte of the input one
/// character of the text, or an entity), as spans() writes them.
std::string spans_of_kinds(std::string_view kinds);

/// A caller's own markup with texts at the length limit and just past a short
/// copy, empty ones, and bytes no tag would hold (a line feed, a tab, high
/// bytes, a lone "<").
const colorune::internal::Markup& test_markup();

/// The markups the tests convert in: colorune's own, the three built in besides
/// it, and test_markup().
std::vector<const colorune::internal::Markup*> all_markups();

/// The options a fuzzer input's first byte stands for: bits 0 to 4 the flags
/// whose API bits are 0x01 to 0x10 (line numbers, no-pre, UTF-8, the modern
/// reading, inline styles), bits 5 to 7 the tab width (1, 2, 3, 4, 5, 7, 8 or 99).
Options options_from_byte(unsigned char byte);

/// A fuzzer input's second option byte follows this one, in its second place.
/// No input made before it (fuzz/first-byte-inputs.txt) has this byte there
/// (FuzzInputs.* checks), so that those keep their options.
inline constexpr unsigned char kSecondOptionByte = 0xfd;

/// The options at the start of a fuzzer input, and how many bytes they take.
struct InputOptions {
  Options options;
  std::size_t length;
};

/// The options at the start of [data] (not empty): its first byte
/// (options_from_byte), then, after kSecondOptionByte, a second one: bit 0 and
/// bits 4 to 7 the flags whose API bits are 0x20, 0x40, 0x80, 0x100 and 0x200;
/// bits 1 and 2 a markup built in (colorune's own, hljs, pygments, prism), bit
/// 3 test_markup(), which -s has no colours for.
InputOptions options_from_bytes(std::string_view data);

#endif  // COLORUNE_TESTS_HIGHLIGHT_H_
