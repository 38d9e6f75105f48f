/*
 * Test helpers that drive the colorune C API and put its results into strings. highlight converts
 * in one call through to_html_with_hooks, while highlight_in_pieces and spans_in_pieces make a
 * converter that feed_in_pieces feeds piece by piece, then finishes and frees. Options become API
 * bits through option_bits, and spans and spans_of_kinds write the same "kind start length" lines.
 * The only shared state is work_of_last_call, which last_work reads after a highlight call. The
 * rest build frames, markups and the options that a fuzzer's leading bytes select.
 */
#include "highlight.h"

#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>

#include "colorune.h"
#include "element_kinds.h"
#include "highlighter/api_hooks.h"
#include "highlighter/markup.h"

using namespace colorune::internal;

namespace {
// Zeroed by each highlight call and handed to its hooks; highlight_in_pieces leaves it alone, so
// last_work reports the last highlight call only.
std::uint64_t work_of_last_call = 0;
}  // namespace

std::uint64_t last_work() { return work_of_last_call; }

unsigned option_bits(const Options& options) {
  unsigned bits = 0;
  for (const OptionRow& row : kOptionTable) {
    // Rows with no flag member add nothing, so the tab width and markup travel as separate
    // arguments.
    if (row.flag != nullptr && options.*row.flag) bits |= row.bit;
  }
  return bits;
}

unsigned lowest_unknown_option_bit() {
  const unsigned unknown = ~known_option_bits();
  // x & -x keeps only the lowest set bit: if the known bits were 0x3F, unknown is 0xFFFFFFC0 and
  // the result is 0x40.
  return unknown & (0u - unknown);
}

std::string highlight(std::string_view input, const Options& options, bool baseline_only) {
  ApiHooks hooks;
  hooks.baseline_only = baseline_only;
  work_of_last_call = 0;
  hooks.work = &work_of_last_call;
  char* html = nullptr;
  std::size_t length = 0;
  const int status =
      to_html_with_hooks(input.data(), input.size(), option_bits(options), options.tab_width, options.markup, &html,
                         &length, hooks);
  if (status != COLORUNE_OK) throw std::runtime_error(colorune_strerror(status));
  std::string result(html, length);
  colorune_free(html);
  return result;
}

namespace {
int append(void* text, const char* bytes, std::size_t count) {
  // The converter's output callback appends each chunk to the std::string passed as its context
  // and always returns 0.
  static_cast<std::string*>(text)->append(bytes, count);
  return 0;
}

// Feeds [input] to [converter] ([status]: what making it returned) in pieces whose
// sizes the bytes of [sizes] give in turn (255: 5000 bytes), finishes and frees it.
void feed_in_pieces(colorune_converter* converter, int status, std::string_view input, std::string_view sizes) {
  for (std::size_t at = 0, turn = 0; status == COLORUNE_OK && at < input.size(); ++turn) {
    // Sizes cycle through [sizes], and an empty [sizes] gives a size byte of 0, so one-byte
    // pieces. With "\x06\x3f\x02" the pieces are 7, 64, 3, 7 ... bytes.
    const auto size_byte = sizes.empty() ? 0u : static_cast<unsigned char>(sizes[turn % sizes.size()]);
    const std::size_t size = size_byte == 255 ? 5000 : size_byte + 1;
    // The last piece is cut to the bytes left, and the loop stops at the first status that is not
    // OK.
    const std::size_t piece = size < input.size() - at ? size : input.size() - at;
    status = colorune_converter_feed(converter, input.data() + at, piece);
    at += piece;
  }
  // Finish runs only after every feed succeeded, and the converter is freed before any error is
  // thrown.
  if (status == COLORUNE_OK) status = colorune_converter_finish(converter);
  colorune_converter_free(converter);
  if (status != COLORUNE_OK) throw std::runtime_error(colorune_strerror(status));
}
}  // namespace

std::string highlight_in_pieces(std::string_view input, const Options& options, std::string_view sizes,
                                bool baseline_only) {
  ApiHooks hooks;
  hooks.baseline_only = baseline_only;
  std::string result;
  colorune_converter* converter = nullptr;
  const int status = converter_new_with_hooks(option_bits(options), options.tab_width, options.markup, append, &result,
                                              &converter, hooks);
  feed_in_pieces(converter, status, input, sizes);
  return result;
}

namespace {
int add_span(void* text, int kind, std::size_t start, std::size_t length) {
  *static_cast<std::string*>(text) += std::to_string(kind) + " " + std::to_string(start) + " " + std::to_string(length) + "\n";
  return 0;
}
}  // namespace

std::string spans(std::string_view input, const Options& options) {
  std::string result;
  const int status = colorune_spans(input.data(), input.size(), option_bits(options), add_span, &result);
  if (status != COLORUNE_OK) throw std::runtime_error(colorune_strerror(status));
  return result;
}

std::string spans_in_pieces(std::string_view input, const Options& options, std::string_view sizes) {
  std::string result;
  colorune_converter* converter = nullptr;
  const int status = colorune_converter_new_spans(option_bits(options), add_span, &result, &converter);
  feed_in_pieces(converter, status, input, sizes);
  return result;
}

std::string spans_of_kinds(std::string_view kinds) {
  std::string result;
  std::vector<std::pair<int, std::size_t>> open;  // kind, start
  std::size_t offset = 0;
  // Offsets count source characters inside <code>: an entity counts as one and any other byte
  // outside a tag as one, so "a&lt;b" gives offsets 0 to 2.
  const std::size_t body = kinds.find("<code>") + 6;
  const std::size_t end = kinds.rfind("</code>");
  for (std::size_t at = body; at < end;) {
    if (kinds[at] == '&') {
      at = kinds.find(';', at) + 1;
      ++offset;
      continue;
    }
    if (kinds[at] != '<') {
      ++at;
      ++offset;
      continue;
    }
    const std::size_t close = kinds.find('>', at);
    const std::string_view name = kinds.substr(at + 1, close - at - 1);
    at = close + 1;
    if (name[0] != '/') {
      int kind = 0;
      for (const ElementRow& row : kElements) {
        if (kind_name_of(row.element) == name) {
          // A tag name that matches no element leaves kind 0; otherwise the kind is
          // COLORUNE_LINE_NUMBER plus the element's distance from kLineNumber.
          kind = COLORUNE_LINE_NUMBER + static_cast<int>(index_of(row.element) - index_of(Element::kLineNumber));
        }
      }
      open.emplace_back(kind, offset);
      continue;
    }
    // A closing tag ends the latest open one, so nesting must be proper, and inner spans are
    // written before the spans around them.
    result += std::to_string(open.back().first) + " " + std::to_string(open.back().second) + " " +
              std::to_string(offset - open.back().second) + "\n";
    open.pop_back();
  }
  return result;
}

std::string highlighted(std::string_view input, const Options& options) {
  return kinds_of(highlight(input, options));
}

std::string framed(std::string_view body, const Options& options) {
  std::string result = options.no_pre ? "<code>" : "<pre><code>";
  if (options.line_numbers) result += options.no_pre ? "<lineno>&nbsp;&nbsp;1: </lineno>" : "<lineno>  1: </lineno>";
  result += body;
  result += options.no_pre ? "</code>" : "</code></pre>";
  return result;
}

std::string without_styles(std::string_view html) {
  // Only inside tags: the source's own text may say ' style="' too. A "<" of
  // the source is always written as an entity, so every "<" opens a tag.
  std::string result;
  constexpr std::string_view kStyle = " style=\"";
  bool in_tag = false;
  for (std::size_t at = 0; at < html.size();) {
    if (in_tag && html.compare(at, kStyle.size(), kStyle) == 0) {
      at = html.find('"', at + kStyle.size()) + 1;
      continue;
    }
    if (html[at] == '<') in_tag = true;
    if (html[at] == '>') in_tag = false;
    result += html[at++];
  }
  return result;
}

Options make_options(bool line_numbers, bool no_pre, std::uint32_t tab_width, bool utf8, bool modern) {
  Options options;
  options.line_numbers = line_numbers;
  options.no_pre = no_pre;
  options.tab_width = tab_width;
  options.utf8 = utf8;
  options.modern = modern;
  return options;
}

const Markup& test_markup() {
  static const Markup markup = [] {
    Markup own;
    const auto set = [](auto& text, std::string_view value) {
      // Clears the text, then copies the value in byte by byte, counting up length.
      text = {};
      for (const char c : value) text.text[text.length++] = c;
    };
    set(own.frame_open[0], "<figure class=\"\xff\">\n<pre>");
    set(own.frame_close[0], "</pre></figure>\n");
    set(own.frame_open[1], "<div>");
    set(own.frame_close[1], "</div>");
    set(own.line_open, std::string(255, 'L') + ">");
    set(own.line_close, "");
    // Each element gets "<i" followed by i tabs as its open tag, so tag lengths grow with the
    // index; the lines after this loop replace some of them.
    for (std::size_t i = index_of(Element::kLineNumber); i < kElementCount; ++i) {
      const std::string number = std::to_string(i);
      set(own.open[i], std::string(1, '<').append(number).append(i, '\t').append(">"));
      set(own.close[i], std::string("</").append(number).append(">"));
    }
    set(own.open[index_of(Element::kKeyword)], "");
    set(own.close[index_of(Element::kKeyword)], std::string(256, 'k'));
    set(own.open[index_of(Element::kComment)], std::string("<c ").append(30, '*').append(">"));  // 33 bytes
    set(own.open[index_of(Element::kString)], std::string("<s ").append(29, '"').append(">"));   // 32 bytes
    set(own.close[index_of(Element::kDirective)], "\n<\x82\xa0");
    return own;
  }();
  return markup;
}

std::vector<const Markup*> all_markups() {
  std::vector<const Markup*> markups;
  for (std::size_t name = 0; name < kMarkupCount; ++name) markups.push_back(&built_in_markup(static_cast<MarkupName>(name)));
  markups.push_back(&test_markup());
  return markups;
}

Options options_from_byte(unsigned char byte) {
  Options options;
  for (const OptionRow& row : kOptionTable) {
    if (row.flag != nullptr && row.bit < 0x20) options.*row.flag = (byte & row.bit) != 0;
  }
  constexpr std::uint32_t kWidths[] = {1, 2, 3, 4, 5, 7, 8, 99};
  // The top three bits pick the width: byte 0xA3 gives index 5, a width of 7, and its low bits
  // 0x03 set the flags with API bits 0x01 and 0x02.
  options.tab_width = kWidths[byte >> 5];
  return options;
}

namespace {
// The second byte's bits for the flags whose API bits are 0x20, 0x40 ...
constexpr unsigned kSecondByteFlagBits[] = {0, 4, 5, 6, 7};
// Five second-byte bits cover API bits 0x20 to 0x200, so every known bit must stay below 0x400.
static_assert(known_option_bits() < (0x20u << std::size(kSecondByteFlagBits)),
              "a flag the fuzzer's option bytes have no bit for: give them a third byte");
}  // namespace

InputOptions options_from_bytes(std::string_view data) {
  // data[0] is read at once, so data must not be empty; without the marker byte only one byte is
  // used.
  InputOptions result{options_from_byte(static_cast<unsigned char>(data[0])), 1};
  if (data.size() < 2 || static_cast<unsigned char>(data[1]) != kSecondOptionByte) return result;
  const unsigned second = data.size() > 2 ? static_cast<unsigned char>(data[2]) : 0u;
  // The marker alone as the last byte uses two bytes and reads the second byte as 0, which clears
  // those flags.
  result.length = data.size() > 2 ? 3 : 2;
  for (const OptionRow& row : kOptionTable) {
    if (row.flag == nullptr || row.bit < 0x20) continue;
    // API bit 0x20 has ctz 5 and maps to second-byte bit 0; 0x40 maps to bit 4.
    const unsigned bit = kSecondByteFlagBits[__builtin_ctz(row.bit) - 5];
    result.options.*row.flag = ((second >> bit) & 1) != 0;
  }
  // Bits 1 and 2: a markup built in (colorune's own, hljs, pygments, prism);
  // bit 3: the tests' own markup, which -s has no colours for.
  const auto name = static_cast<MarkupName>((second >> 1) & 3);
  // A second byte of 0x04 gives (0x04 >> 1) & 3 = 2, the third built-in; 0 leaves markup as it
  // was.
  if (name != MarkupName::kColorune) result.options.markup = &built_in_markup(name);
  if ((second & 8) != 0) {
    result.options.markup = &test_markup();
    result.options.style = false;
  }
  return result;
}
