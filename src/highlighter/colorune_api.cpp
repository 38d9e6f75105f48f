// The C API (include/colorune.h) over the converter: checks the arguments,
// gives the output a buffer sized by the input, and says where it goes.

#include <cstdlib>
#include <cstring>
#include <new>

#include "colorune.h"
#include "highlighter/api_hooks.h"
#include "highlighter/converter.h"
#include "highlighter/options.h"

struct colorune_markup {
  colorune::internal::Markup markup;
};

struct colorune_converter {
  colorune::internal::Converter converter;
  colorune::internal::Markup* own_markup = nullptr;  // a copy of a caller's own markup
  colorune_write_fn write = nullptr;
  colorune_span_fn span = nullptr;  // asked for the spans instead
  colorune::internal::SpanSink* spans = nullptr;
  void* context = nullptr;
  colorune::internal::ApiHooks hooks;
  int status = COLORUNE_OK;  // the failure that stopped it
  bool finished = false;
  // In a call that may reach the writing function: a call the writing function
  // makes on this converter would walk the state the outer call is changing.
  bool busy = false;
};

namespace colorune::internal {
namespace {

constexpr unsigned kKnownOptions = known_option_bits();

// Output handed to a writing function goes in pieces of at least this size, and
// at most kLargestOutput: a long input gets larger pieces (fewer calls into the
// kernel when they go to a file: a sixth less time than with 64 KiB pieces).
// The fuzz and sanitizer builds drain every buffer often.
#ifdef COLORUNE_SMALL_BUFFERS
constexpr std::size_t kSmallestOutput = 256;
constexpr std::size_t kLargestOutput = 256;
#else
constexpr std::size_t kSmallestOutput = std::size_t{1} << 14;
constexpr std::size_t kLargestOutput = std::size_t{1} << 20;
#endif

void* reallocate(const ApiHooks& hooks, void* pointer, std::size_t size) {
  if (hooks.reallocate != nullptr) return hooks.reallocate(hooks.allocator_context, pointer, size);
  if (size == 0) {
    std::free(pointer);
    return nullptr;
  }
  return std::realloc(pointer, size);
}

// The bytes a buffer of [capacity] takes: the room past it for one block's
// writes, and a final NUL.
constexpr std::size_t allocation_for(std::size_t capacity) { return capacity + kBlockOutputBound + 1; }

// [markup] as given: null for colorune's own.
const Markup& markup_of(const Markup* markup) {
  return markup != nullptr ? *markup : built_in_markup(MarkupName::kColorune);
}

// A caller's own markup has no look of colorune's to give with -s.
bool valid_options(unsigned options, unsigned tab_width, const Markup* markup = nullptr) {
  const bool styled_own = (options & COLORUNE_STYLE) != 0 && markup_of(markup).preset == kCallersOwn;
  return (options & ~kKnownOptions) == 0 && tab_width >= 1 && tab_width <= 99 && !styled_own;
}

Options options_of(unsigned options, unsigned tab_width, const Markup& markup) {
  Options result;
  for (const OptionRow& row : kOptionTable) {
    if (row.flag != nullptr) result.*row.flag = (options & row.bit) != 0;
  }
  result.modern = result.modern || result.fine;  // -f implies -m
  result.tab_width = tab_width;
  result.markup = &markup;
  return result;
}

// The largest capacity a buffer is given: twice that, with the room past it,
// still has a size.
constexpr std::size_t kLargestCapacity = ~std::size_t{0} / 4;

// About the output of [length] input bytes: real code grows by two and a half.
std::size_t estimated_output(std::size_t length) {
#ifdef COLORUNE_SMALL_BUFFERS
  (void)length;
  return 256;
#else
  return length < (kLargestCapacity - 1024) / 3 ? 3 * length + 1024 : kLargestCapacity;
#endif
}

// The output of a conversion kept whole: the buffer grows.
void drain_by_growing(OutputBuffer& out) {
  const ApiHooks& hooks = *static_cast<const ApiHooks*>(out.owner);
  const std::size_t capacity = 2 * out.capacity + kBlockOutputBound;  // holds all written so far
  void* const larger =
      out.capacity <= kLargestCapacity ? reallocate(hooks, out.data, allocation_for(capacity)) : nullptr;
  if (larger == nullptr) {
    out.failed = true;
    out.length = 0;
    return;
  }
  out.data = static_cast<char*>(larger);
  out.capacity = capacity;
}

// The output of a conversion handed to the writing function.
void drain_to_writer(OutputBuffer& out) {
  colorune_converter& self = *static_cast<colorune_converter*>(out.owner);
  if (out.length > 0 && !out.failed && self.write(self.context, out.data, out.length) != 0) out.failed = true;
  out.length = 0;
  if (out.failed || out.capacity >= kLargestOutput || self.converter.walked < out.capacity) return;
  const std::size_t capacity = 4 * out.capacity < kLargestOutput ? 4 * out.capacity : kLargestOutput;
  void* const larger = reallocate(self.hooks, out.data, allocation_for(capacity));
  if (larger == nullptr) return;  // the smaller buffer does as well
  out.data = static_cast<char*>(larger);
  out.capacity = capacity;
}

// Makes a converter in [memory] whose output, in [markup], goes to [write],
// with a buffer of [capacity]; false when there is no memory for the buffer.
bool set_up(colorune_converter& self, unsigned options, unsigned tab_width, const Markup& markup,
            colorune_write_fn write, void* context, std::size_t capacity, const ApiHooks& hooks) {
  self.write = write;
  self.context = context;
  self.hooks = hooks;
  Converter& c = self.converter;
  c.options = options_of(options, tab_width, markup);
  c.out.data = static_cast<char*>(reallocate(hooks, nullptr, allocation_for(capacity)));
  if (c.out.data == nullptr) return false;
  c.out.capacity = capacity;
  c.out.drain = drain_to_writer;
  c.out.owner = &self;
  start_conversion(c, hooks.baseline_only);
  return true;
}

// Whether [self] takes a call: not finished, not failed, and not in a call
// already (a call from its own writing function changes nothing).
bool takes_calls(const colorune_converter& self) {
  return !self.finished && self.status == COLORUNE_OK && !self.busy;
}

// The spans' kinds as the API numbers them: the parts of a markup.
int kind_of(Element element) {
  return COLORUNE_LINE_NUMBER + static_cast<int>(index_of(element) - index_of(Element::kLineNumber));
}

// The spans of a conversion handed to the caller's function; the fragment's
// text, which the walk writes all the same, is thrown away.
void drain_spans(SpanSink& sink) {
  colorune_converter& self = *static_cast<colorune_converter*>(sink.owner);
  // Held in locals: the caller's function could change any memory as far as
  // the compiler knows, and they would be loaded again for every span.
  const colorune_span_fn span = self.span;
  void* const context = self.context;
  const Span* const end = sink.spans + sink.count;
  sink.count = 0;
  if (sink.failed) return;
  for (const Span* s = sink.spans; s != end; ++s) {
    if (span(context, kind_of(s->element), static_cast<std::size_t>(s->start), static_cast<std::size_t>(s->length)) !=
        0) {
      sink.failed = true;
      self.converter.out.failed = true;  // the walks stop
      return;
    }
  }
}
void drain_away(OutputBuffer& out) { out.length = 0; }
int write_nowhere(void*, const char*, std::size_t) { return 0; }

// Makes [self] a converter that hands its spans to [span]: from a converter
// set up for HTML, in colorune's own markup without what changes the HTML alone.
void set_up_spans(colorune_converter& self, colorune_span_fn span, SpanSink& sink) {
  Converter& c = self.converter;
  self.span = span;
  self.spans = &sink;
  sink.drain = drain_spans;
  sink.owner = &self;
  c.out.spans = &sink;
  c.out.drain = drain_away;
}

// The options of a conversion into spans: only those of the reading count.
constexpr unsigned kHtmlOnly = COLORUNE_LINE_NUMBERS | COLORUNE_NO_PRE | COLORUNE_STYLE;

// Finishes [self]'s conversion and hands the rest of the output on.
int finish(colorune_converter& self) {
  Converter& c = self.converter;
  self.finished = true;
  finish_conversion(c);
  c.out.drain(c.out);
  if (self.spans != nullptr) self.spans->drain(*self.spans);
  if (self.hooks.work != nullptr) *self.hooks.work += c.machine.work;
  if (c.out.failed) self.status = COLORUNE_EWRITE;
  return self.status;
}

}  // namespace

int to_html_with_hooks(const char* text, std::size_t length, unsigned options, unsigned tab_width,
                       const Markup* markup, char** html, std::size_t* html_length, const ApiHooks& hooks) {
  if (html == nullptr || html_length == nullptr) return COLORUNE_EINVAL;
  *html = nullptr;
  *html_length = 0;
  if (!valid_options(options, tab_width, markup) || (text == nullptr && length > 0)) return COLORUNE_EINVAL;

  Converter c;
  c.options = options_of(options, tab_width, markup_of(markup));
  c.out.capacity = estimated_output(length);
  c.out.data = static_cast<char*>(reallocate(hooks, nullptr, allocation_for(c.out.capacity)));
  if (c.out.data == nullptr) return COLORUNE_ENOMEM;
  c.out.drain = drain_by_growing;
  c.out.owner = const_cast<ApiHooks*>(&hooks);
  start_conversion(c, hooks.baseline_only);
  feed_conversion(c, reinterpret_cast<const unsigned char*>(text), length);
  finish_conversion(c);
  if (hooks.work != nullptr) *hooks.work += c.machine.work;
  if (c.out.failed) {
    reallocate(hooks, c.out.data, 0);
    return COLORUNE_ENOMEM;
  }
  c.out.data[c.out.length] = '\0';
  // The estimate's room past the fragment goes back, when it is worth it.
  if (allocation_for(c.out.capacity) - c.out.length > 4096) {
    void* const smaller = reallocate(hooks, c.out.data, c.out.length + 1);
    if (smaller != nullptr) c.out.data = static_cast<char*>(smaller);
  }
  *html = c.out.data;
  *html_length = c.out.length;
  return COLORUNE_OK;
}

int converter_new_with_hooks(unsigned options, unsigned tab_width, const Markup* markup, colorune_write_fn write,
                             void* context, colorune_converter** converter, const ApiHooks& hooks) {
  if (converter == nullptr) return COLORUNE_EINVAL;
  *converter = nullptr;
  if (!valid_options(options, tab_width, markup) || write == nullptr) return COLORUNE_EINVAL;
  void* const memory = reallocate(hooks, nullptr, sizeof(colorune_converter));
  if (memory == nullptr) return COLORUNE_ENOMEM;
  auto* const self = new (memory) colorune_converter;
  const Markup* kept = &markup_of(markup);
  if (kept->preset == kCallersOwn) {  // the caller may change or free its own
    void* const copy = reallocate(hooks, nullptr, sizeof(Markup));
    if (copy == nullptr) {
      reallocate(hooks, memory, 0);
      return COLORUNE_ENOMEM;
    }
    self->own_markup = new (copy) Markup(*kept);
    kept = self->own_markup;
  }
  if (!set_up(*self, options, tab_width, *kept, write, context, kSmallestOutput, hooks)) {
    reallocate(hooks, self->own_markup, 0);
    reallocate(hooks, memory, 0);
    return COLORUNE_ENOMEM;
  }
  *converter = self;
  return COLORUNE_OK;
}

int converter_new_spans_with_hooks(unsigned options, colorune_span_fn span, void* context,
                                   colorune_converter** converter, const ApiHooks& hooks) {
  if (span == nullptr) {
    if (converter != nullptr) *converter = nullptr;
    return COLORUNE_EINVAL;
  }
  // A converter of HTML first, made a converter into spans.
  const int status = converter_new_with_hooks(options & ~kHtmlOnly, COLORUNE_DEFAULT_TAB_WIDTH, nullptr, write_nowhere,
                                              context, converter, hooks);
  if (status != COLORUNE_OK) return status;
  void* const memory = reallocate(hooks, nullptr, sizeof(SpanSink));
  if (memory == nullptr) {
    colorune_converter_free(*converter);
    *converter = nullptr;
    return COLORUNE_ENOMEM;
  }
  set_up_spans(**converter, span, *new (memory) SpanSink);
  return COLORUNE_OK;
}

// The part of a markup that colorune_markup_set names.
struct PartTexts {
  char* open;
  std::size_t* open_length;
  char* close;
  std::size_t* close_length;
};

template <std::size_t N>
PartTexts texts_of(Text<N>& open, Text<N>& close) {
  return {open.text, &open.length, close.text, &close.length};
}

bool part_of(Markup& markup, int part, PartTexts& texts) {
  switch (part) {
    case COLORUNE_FRAME: texts = texts_of(markup.frame_open[0], markup.frame_close[0]); return true;
    case COLORUNE_FRAME_NO_PRE: texts = texts_of(markup.frame_open[1], markup.frame_close[1]); return true;
    case COLORUNE_LINE: texts = texts_of(markup.line_open, markup.line_close); return true;
    default: break;
  }
  // The kinds, from the line number on, in the order of Element.
  static_assert(COLORUNE_HEADER_NAME - COLORUNE_LINE_NUMBER == index_of(Element::kHeaderName) - index_of(Element::kLineNumber));
  if (part < COLORUNE_LINE_NUMBER || part > COLORUNE_HEADER_NAME) return false;
  const std::size_t element = index_of(Element::kLineNumber) + static_cast<std::size_t>(part - COLORUNE_LINE_NUMBER);
  texts = texts_of(markup.open[element], markup.close[element]);
  return true;
}

// The length of a markup's [text], or more than Tag::kRoom when it is longer.
std::size_t text_length(const char* text) {
  std::size_t length = 0;
  while (text != nullptr && length <= Tag::kRoom && text[length] != '\0') ++length;
  return length;
}

}  // namespace colorune::internal

using namespace colorune::internal;

extern "C" {

const char* colorune_version(void) { return COLORUNE_VERSION_STRING; }

unsigned colorune_version_number(void) { return COLORUNE_VERSION_NUMBER; }

unsigned colorune_supported_options(void) { return kKnownOptions; }

const char* colorune_strerror(int status) {
  switch (status) {
    case COLORUNE_OK: return "success";
    case COLORUNE_EINVAL: return "invalid argument";
    case COLORUNE_ENOMEM: return "out of memory";
    case COLORUNE_EWRITE: return "the writing function failed";
    case COLORUNE_ESTATE: return "the converter was used after it finished or failed";
    default: return "unknown status";
  }
}

int colorune_to_html(const char* text, size_t length, unsigned options, unsigned tab_width, char** html,
                     size_t* html_length) {
  return to_html_with_hooks(text, length, options, tab_width, nullptr, html, html_length, ApiHooks{});
}

int colorune_to_html_markup(const char* text, size_t length, unsigned options, unsigned tab_width,
                            const colorune_markup* markup, char** html, size_t* html_length) {
  return to_html_with_hooks(text, length, options, tab_width, markup != nullptr ? &markup->markup : nullptr, html,
                            html_length, ApiHooks{});
}

void colorune_free(void* html) { std::free(html); }

int colorune_convert(const char* text, size_t length, unsigned options, unsigned tab_width, colorune_write_fn write,
                     void* context) {
  return colorune_convert_markup(text, length, options, tab_width, nullptr, write, context);
}

int colorune_convert_markup(const char* text, size_t length, unsigned options, unsigned tab_width,
                            const colorune_markup* markup, colorune_write_fn write, void* context) {
  const Markup* const asked = markup != nullptr ? &markup->markup : nullptr;
  if (!valid_options(options, tab_width, asked) || write == nullptr || (text == nullptr && length > 0)) {
    return COLORUNE_EINVAL;
  }
  colorune_converter self;
  std::size_t capacity = estimated_output(length);
  capacity = capacity < kSmallestOutput ? kSmallestOutput : capacity > kLargestOutput ? kLargestOutput : capacity;
  if (!set_up(self, options, tab_width, markup_of(asked), write, context, capacity, ApiHooks{})) {
    return COLORUNE_ENOMEM;
  }
  feed_conversion(self.converter, reinterpret_cast<const unsigned char*>(text), length);
  const int status = finish(self);
  std::free(self.converter.out.data);
  return status;
}

int colorune_converter_new(unsigned options, unsigned tab_width, colorune_write_fn write, void* context,
                           colorune_converter** converter) {
  return converter_new_with_hooks(options, tab_width, nullptr, write, context, converter, ApiHooks{});
}

int colorune_converter_new_markup(unsigned options, unsigned tab_width, const colorune_markup* markup,
                                  colorune_write_fn write, void* context, colorune_converter** converter) {
  return converter_new_with_hooks(options, tab_width, markup != nullptr ? &markup->markup : nullptr, write, context,
                                  converter, ApiHooks{});
}

int colorune_converter_feed(colorune_converter* converter, const char* bytes, size_t count) {
  if (converter == nullptr || (bytes == nullptr && count > 0)) return COLORUNE_EINVAL;
  if (!takes_calls(*converter)) return COLORUNE_ESTATE;
  converter->busy = true;
  feed_conversion(converter->converter, reinterpret_cast<const unsigned char*>(bytes), count);
  converter->busy = false;
  if (converter->converter.out.failed) converter->status = COLORUNE_EWRITE;
  return converter->status;
}

int colorune_converter_flush(colorune_converter* converter) {
  if (converter == nullptr) return COLORUNE_EINVAL;
  if (!takes_calls(*converter)) return COLORUNE_ESTATE;
  converter->busy = true;
  Converter& c = converter->converter;
  flush_conversion(c);
  c.out.drain(c.out);
  if (converter->spans != nullptr) converter->spans->drain(*converter->spans);
  converter->busy = false;
  if (c.out.failed) converter->status = COLORUNE_EWRITE;
  return converter->status;
}

int colorune_converter_finish(colorune_converter* converter) {
  if (converter == nullptr) return COLORUNE_EINVAL;
  if (!takes_calls(*converter)) return COLORUNE_ESTATE;
  converter->busy = true;
  const int status = finish(*converter);
  converter->busy = false;
  return status;
}

void colorune_converter_free(colorune_converter* converter) {
  if (converter == nullptr) return;
  const ApiHooks hooks = converter->hooks;
  reallocate(hooks, converter->converter.out.data, 0);
  reallocate(hooks, converter->own_markup, 0);
  reallocate(hooks, converter->spans, 0);
  converter->~colorune_converter();
  reallocate(hooks, converter, 0);
}

int colorune_spans(const char* text, size_t length, unsigned options, colorune_span_fn span, void* context) {
  if (!valid_options(options, COLORUNE_DEFAULT_TAB_WIDTH) || span == nullptr || (text == nullptr && length > 0)) {
    return COLORUNE_EINVAL;
  }
  colorune_converter self;
  SpanSink sink;
  // A buffer the walk's writes stay in, in the processor's caches.
  if (!set_up(self, options & ~kHtmlOnly, COLORUNE_DEFAULT_TAB_WIDTH, markup_of(nullptr), nullptr, context,
              kSmallestOutput, ApiHooks{})) {
    return COLORUNE_ENOMEM;
  }
  set_up_spans(self, span, sink);
  feed_conversion(self.converter, reinterpret_cast<const unsigned char*>(text), length);
  const int status = finish(self);
  std::free(self.converter.out.data);
  return status;
}

int colorune_converter_new_spans(unsigned options, colorune_span_fn span, void* context,
                                 colorune_converter** converter) {
  return converter_new_spans_with_hooks(options, span, context, converter, ApiHooks{});
}

int colorune_markup_new(const char* name, colorune_markup** markup) {
  if (markup == nullptr) return COLORUNE_EINVAL;
  *markup = nullptr;
  std::size_t found = kMarkupCount;
  for (std::size_t i = 0; i < kMarkupCount && name != nullptr; ++i) {
    if (kMarkupNames[i] == name) found = i;
  }
  if (found == kMarkupCount) return COLORUNE_EINVAL;
  void* const memory = std::malloc(sizeof(colorune_markup));
  if (memory == nullptr) return COLORUNE_ENOMEM;
  *markup = new (memory) colorune_markup{built_in_markup(static_cast<MarkupName>(found))};
  return COLORUNE_OK;
}

int colorune_markup_set(colorune_markup* markup, int part, const char* open, const char* close) {
  PartTexts texts;
  if (markup == nullptr || !part_of(markup->markup, part, texts)) return COLORUNE_EINVAL;
  const std::size_t open_length = text_length(open);
  const std::size_t close_length = text_length(close);
  if (open_length > Tag::kRoom || close_length > Tag::kRoom) return COLORUNE_EINVAL;
  if (open_length > 0) std::memcpy(texts.open, open, open_length);
  if (close_length > 0) std::memcpy(texts.close, close, close_length);
  *texts.open_length = open_length;
  *texts.close_length = close_length;
  markup->markup.preset = kCallersOwn;
  markup->markup.whole_lines = true;
  return COLORUNE_OK;
}

void colorune_markup_free(colorune_markup* markup) { std::free(markup); }

}  // extern "C"
