// The C API's contract beyond the conversion itself (which the golden files,
// the reference converter and the fuzzer check through it): every misuse is a
// status, a failing writer or allocator stops the conversion without a leak,
// conversions in several threads at once do not meet, a writing function that
// calls back is refused, and a flush hands on all that the input decides.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "colorune.h"
#include "element_kinds.h"
#include "highlight.h"
#include "highlighter/api_hooks.h"

using namespace colorune::internal;

namespace {

int append(void* text, const char* bytes, std::size_t count) {
  static_cast<std::string*>(text)->append(bytes, count);
  return 0;
}

// Fails on call number fail_on (counting from 1), succeeds on the others.
struct FailingWriter {
  int calls = 0;
  int fail_on = 1;
};
int write_failing(void* context, const char*, std::size_t) {
  auto& writer = *static_cast<FailingWriter*>(context);
  return ++writer.calls == writer.fail_on ? 1 : 0;
}

// An allocator that refuses its allocation number refuse_at and counts what is
// still held.
struct CountingAllocator {
  int allocations = 0;
  int refuse_at = 0;
  int held = 0;
};
void* reallocate_counting(void* context, void* pointer, std::size_t size) {
  auto& allocator = *static_cast<CountingAllocator*>(context);
  if (size == 0) {
    if (pointer != nullptr) --allocator.held;
    std::free(pointer);
    return nullptr;
  }
  if (++allocator.allocations == allocator.refuse_at) return nullptr;
  void* const result = std::realloc(pointer, size);
  if (pointer == nullptr && result != nullptr) ++allocator.held;
  return result;
}

TEST(Api, MisuseIsAStatus) {
  char* html = reinterpret_cast<char*>(1);
  std::size_t length = 1;
  std::string out;
  colorune_converter* converter = nullptr;
  struct Case {
    const char* what;
    int status;
    int expected;
  };
  const Case cases[] = {
      {"tab width 0", colorune_to_html("x", 1, 0, 0, &html, &length), COLORUNE_EINVAL},
      {"tab width 100", colorune_to_html("x", 1, 0, 100, &html, &length), COLORUNE_EINVAL},
      {"an unknown option bit", colorune_to_html("x", 1, lowest_unknown_option_bit(), 4, &html, &length), COLORUNE_EINVAL},
      {"NULL text with a length", colorune_to_html(nullptr, 1, 0, 4, &html, &length), COLORUNE_EINVAL},
      {"NULL html", colorune_to_html("x", 1, 0, 4, nullptr, &length), COLORUNE_EINVAL},
      {"NULL html_length", colorune_to_html("x", 1, 0, 4, &html, nullptr), COLORUNE_EINVAL},
      {"convert: NULL writer", colorune_convert("x", 1, 0, 4, nullptr, nullptr), COLORUNE_EINVAL},
      {"convert: tab width 0", colorune_convert("x", 1, 0, 0, append, &out), COLORUNE_EINVAL},
      {"convert: NULL text with a length", colorune_convert(nullptr, 2, 0, 4, append, &out), COLORUNE_EINVAL},
      {"new: NULL result", colorune_converter_new(0, 4, append, &out, nullptr), COLORUNE_EINVAL},
      {"new: NULL writer", colorune_converter_new(0, 4, nullptr, &out, &converter), COLORUNE_EINVAL},
      {"new: every unknown option bit",
       colorune_converter_new(~known_option_bits(), 4, append, &out, &converter), COLORUNE_EINVAL},
      {"feed: NULL converter", colorune_converter_feed(nullptr, "x", 1), COLORUNE_EINVAL},
      {"finish: NULL converter", colorune_converter_finish(nullptr), COLORUNE_EINVAL},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.status) << c.what;
  EXPECT_EQ(nullptr, html);
  EXPECT_EQ(0u, length);
  EXPECT_EQ(nullptr, converter);
  EXPECT_EQ("", out);
  colorune_converter_free(nullptr);
  colorune_free(nullptr);
  for (int status = -1; status <= 5; ++status) EXPECT_NE(nullptr, colorune_strerror(status));
  EXPECT_STREQ(COLORUNE_VERSION_FOR_TESTS, colorune_version());
}

// A caller's own markup made through the API with the texts of [markup].
colorune_markup* own_markup(const Markup& markup) {
  colorune_markup* own = nullptr;
  EXPECT_EQ(COLORUNE_OK, colorune_markup_new("colorune", &own));
  const auto set = [&](int part, const auto& open, const auto& close) {
    EXPECT_EQ(COLORUNE_OK, colorune_markup_set(own, part, std::string(open.text, open.length).c_str(),
                                               std::string(close.text, close.length).c_str()));
  };
  set(COLORUNE_FRAME, markup.frame_open[0], markup.frame_close[0]);
  set(COLORUNE_FRAME_NO_PRE, markup.frame_open[1], markup.frame_close[1]);
  set(COLORUNE_LINE, markup.line_open, markup.line_close);
  for (int part = COLORUNE_LINE_NUMBER; part <= COLORUNE_HEADER_NAME; ++part) {
    const std::size_t element = index_of(Element::kLineNumber) + static_cast<std::size_t>(part - COLORUNE_LINE_NUMBER);
    set(part, markup.open[element], markup.close[element]);
  }
  return own;
}

TEST(Api, MarkupsBuiltInAndTheCallersOwn) {
  const std::string source = "#define X \\\n 1 /* a\n\n b */\n\tint s = \"<\";\n";
  colorune_markup* markup = nullptr;
  EXPECT_EQ(COLORUNE_EINVAL, colorune_markup_new("HLJS", &markup));
  EXPECT_EQ(COLORUNE_EINVAL, colorune_markup_new(nullptr, &markup));
  EXPECT_EQ(COLORUNE_EINVAL, colorune_markup_new("hljs", nullptr));
  EXPECT_EQ(nullptr, markup);
  // Copied unchanged, a markup built in converts as itself, -s too.
  ASSERT_EQ(COLORUNE_OK, colorune_markup_new("pygments", &markup));
  Options options = make_options(true, false);
  options.style = true;
  options.markup = &built_in_markup(MarkupName::kPygments);
  char* html = nullptr;
  std::size_t length = 0;
  ASSERT_EQ(COLORUNE_OK, colorune_to_html_markup(source.data(), source.size(), option_bits(options), 4, markup, &html,
                                                 &length));
  EXPECT_EQ(highlight(source, options), std::string(html, length));
  colorune_free(html);
  // Changed, it is the caller's own: its texts at most 256 bytes, of parts
  // this library knows, and no -s.
  const std::string longest(256, 'x');
  EXPECT_EQ(COLORUNE_OK, colorune_markup_set(markup, COLORUNE_KEYWORD, longest.c_str(), nullptr));
  EXPECT_EQ(COLORUNE_EINVAL, colorune_markup_set(markup, COLORUNE_KEYWORD, (longest + "x").c_str(), ""));
  EXPECT_EQ(COLORUNE_EINVAL, colorune_markup_set(markup, COLORUNE_LINE, "", (longest + "x").c_str()));
  EXPECT_EQ(COLORUNE_EINVAL, colorune_markup_set(markup, -1, "", ""));
  EXPECT_EQ(COLORUNE_EINVAL, colorune_markup_set(markup, COLORUNE_HEADER_NAME + 1, "", ""));
  EXPECT_EQ(COLORUNE_EINVAL, colorune_markup_set(nullptr, COLORUNE_KEYWORD, "", ""));
  std::string out;
  colorune_converter* converter = nullptr;
  EXPECT_EQ(COLORUNE_EINVAL, colorune_to_html_markup("x", 1, COLORUNE_STYLE, 4, markup, &html, &length));
  EXPECT_EQ(COLORUNE_EINVAL, colorune_convert_markup("x", 1, COLORUNE_STYLE, 4, markup, append, &out));
  EXPECT_EQ(COLORUNE_EINVAL, colorune_converter_new_markup(COLORUNE_STYLE, 4, markup, append, &out, &converter));
  colorune_markup_free(markup);
  colorune_markup_free(nullptr);

  // The caller's texts, through each door, as the tests' own markup writes them;
  // a converter keeps a copy of its own.
  markup = own_markup(test_markup());
  options = make_options(true, true, 7);
  options.markup = &test_markup();
  const std::string expected = highlight(source, options);
  ASSERT_EQ(COLORUNE_OK, colorune_to_html_markup(source.data(), source.size(), option_bits(options), 7, markup, &html,
                                                 &length));
  EXPECT_EQ(expected, std::string(html, length));
  colorune_free(html);
  EXPECT_EQ(COLORUNE_OK, colorune_convert_markup(source.data(), source.size(), option_bits(options), 7, markup, append,
                                                 &out));
  EXPECT_EQ(expected, out);
  out.clear();
  ASSERT_EQ(COLORUNE_OK, colorune_converter_new_markup(option_bits(options), 7, markup, append, &out, &converter));
  colorune_markup_free(markup);
  for (const char byte : source) ASSERT_EQ(COLORUNE_OK, colorune_converter_feed(converter, &byte, 1));
  EXPECT_EQ(COLORUNE_OK, colorune_converter_finish(converter));
  colorune_converter_free(converter);
  EXPECT_EQ(expected, out);
}

// A span function that fails on call number fail_on, and counts the calls.
int span_failing(void* context, int, std::size_t, std::size_t) {
  auto& writer = *static_cast<FailingWriter*>(context);
  return ++writer.calls == writer.fail_on ? 1 : 0;
}

TEST(Api, Spans) {
  const std::string source = "#if X // a\nint s = \"\\\"\"; /* b */\n";
  EXPECT_EQ(COLORUNE_EINVAL, colorune_spans(source.data(), source.size(), 0, nullptr, nullptr));
  EXPECT_EQ(COLORUNE_EINVAL, colorune_spans(nullptr, 1, 0, span_failing, nullptr));
  EXPECT_EQ(COLORUNE_EINVAL, colorune_spans("x", 1, 0x100u, span_failing, nullptr));
  colorune_converter* converter = reinterpret_cast<colorune_converter*>(1);
  EXPECT_EQ(COLORUNE_EINVAL, colorune_converter_new_spans(0, nullptr, nullptr, &converter));
  EXPECT_EQ(nullptr, converter);
  EXPECT_EQ(COLORUNE_EINVAL, colorune_converter_new_spans(0x100u, span_failing, nullptr, &converter));
  EXPECT_EQ(COLORUNE_EINVAL, colorune_converter_new_spans(0, span_failing, nullptr, nullptr));
  // Inner before outer, offsets in bytes; what changes the HTML alone changes
  // no span.
  EXPECT_EQ("5 6 5\n7 0 11\n4 11 3\n6 19 4\n5 25 7\n", spans(source, {}));
  EXPECT_EQ(spans(source, {}), spans(source, options_from_byte(1 | 2 | 16 | (7 << 5))));
  // A span function that fails stops the conversion: no call after it.
  for (const int fail_on : {1, 3}) {
    FailingWriter counter{0, fail_on};
    EXPECT_EQ(COLORUNE_EWRITE, colorune_spans(source.data(), source.size(), 0, span_failing, &counter));
    EXPECT_EQ(fail_on, counter.calls);
    counter = FailingWriter{0, fail_on};
    ASSERT_EQ(COLORUNE_OK, colorune_converter_new_spans(0, span_failing, &counter, &converter));
    int status = COLORUNE_OK;
    for (std::size_t at = 0; at < source.size() && status == COLORUNE_OK; ++at) {
      status = colorune_converter_feed(converter, source.data() + at, 1);
    }
    if (status == COLORUNE_OK) status = colorune_converter_finish(converter);
    EXPECT_EQ(COLORUNE_EWRITE, status);
    EXPECT_EQ(COLORUNE_ESTATE, colorune_converter_feed(converter, "x", 1));
    EXPECT_EQ(fail_on, counter.calls);
    colorune_converter_free(converter);
  }
  // A flush hands on the spans that have ended; a call of the span function on
  // its own converter is refused.
  struct Back {
    colorune_converter* self = nullptr;
    std::string spans;
    int refused = 0;
  } back;
  const auto add = [](void* context, int kind, std::size_t start, std::size_t length) {
    auto& b = *static_cast<Back*>(context);
    b.spans += std::to_string(kind) + " " + std::to_string(start) + " " + std::to_string(length) + "\n";
    if (colorune_converter_feed(b.self, "x", 1) == COLORUNE_ESTATE) ++b.refused;
    return 0;
  };
  ASSERT_EQ(COLORUNE_OK, colorune_converter_new_spans(0, add, &back, &back.self));
  ASSERT_EQ(COLORUNE_OK, colorune_converter_feed(back.self, source.data(), 15));
  EXPECT_EQ(COLORUNE_OK, colorune_converter_flush(back.self));
  EXPECT_EQ("5 6 5\n7 0 11\n4 11 3\n", back.spans);
  ASSERT_EQ(COLORUNE_OK, colorune_converter_feed(back.self, source.data() + 15, source.size() - 15));
  EXPECT_EQ(COLORUNE_OK, colorune_converter_finish(back.self));
  EXPECT_EQ(spans(source, {}), back.spans);
  EXPECT_EQ(5, back.refused);
  colorune_converter_free(back.self);
  // Its memory: each allocation refused in turn.
  for (int refuse_at = 1; refuse_at <= 3; ++refuse_at) {
    CountingAllocator allocator;
    allocator.refuse_at = refuse_at;
    ApiHooks hooks;
    hooks.reallocate = reallocate_counting;
    hooks.allocator_context = &allocator;
    EXPECT_EQ(COLORUNE_ENOMEM, converter_new_spans_with_hooks(0, span_failing, nullptr, &converter, hooks));
    EXPECT_EQ(nullptr, converter);
    EXPECT_EQ(0, allocator.held);
  }
}

TEST(Api, NoTextIsTheEmptyFragment) {
  char* html = nullptr;
  std::size_t length = 0;
  ASSERT_EQ(COLORUNE_OK, colorune_to_html(nullptr, 0, COLORUNE_NO_PRE, 4, &html, &length));
  EXPECT_EQ("<code></code>", kinds_of(std::string(html, length)));
  EXPECT_EQ('\0', html[length]);
  colorune_free(html);
  std::string out;
  EXPECT_EQ(COLORUNE_OK, colorune_convert(nullptr, 0, 0, 4, append, &out));
  EXPECT_EQ("<pre><code></code></pre>", kinds_of(out));
}

TEST(Api, AFailedConverterTakesNothingMore) {
  // A writer that fails on its first call and one that fails later, in a
  // conversion long enough to hand its output on in several pieces.
  const std::string source(1 << 22, 'x');
  for (const int fail_on : {1, 2}) {
    FailingWriter writer{0, fail_on};
    colorune_converter* converter = nullptr;
    ASSERT_EQ(COLORUNE_OK, colorune_converter_new(0, 4, write_failing, &writer, &converter));
    int status = COLORUNE_OK;
    for (std::size_t at = 0; at < source.size() && status == COLORUNE_OK; at += 1 << 16) {
      status = colorune_converter_feed(converter, source.data() + at, 1 << 16);
    }
    if (status == COLORUNE_OK) status = colorune_converter_finish(converter);
    EXPECT_EQ(COLORUNE_EWRITE, status) << "failing on call " << fail_on;
    EXPECT_EQ(fail_on, writer.calls) << "no call after the failing one";
    EXPECT_EQ(COLORUNE_ESTATE, colorune_converter_feed(converter, "x", 1));
    EXPECT_EQ(COLORUNE_ESTATE, colorune_converter_finish(converter));
    colorune_converter_free(converter);

    writer = FailingWriter{0, fail_on};
    EXPECT_EQ(COLORUNE_EWRITE, colorune_convert(source.data(), source.size(), 0, 4, write_failing, &writer));
  }
  // Finished, a converter takes nothing more either.
  std::string out;
  colorune_converter* converter = nullptr;
  ASSERT_EQ(COLORUNE_OK, colorune_converter_new(0, 4, append, &out, &converter));
  EXPECT_EQ(COLORUNE_OK, colorune_converter_feed(converter, nullptr, 0));
  EXPECT_EQ(COLORUNE_OK, colorune_converter_finish(converter));
  EXPECT_EQ(COLORUNE_ESTATE, colorune_converter_feed(converter, "x", 1));
  EXPECT_EQ(COLORUNE_ESTATE, colorune_converter_finish(converter));
  colorune_converter_free(converter);
  EXPECT_EQ("<pre><code></code></pre>", kinds_of(out));
}

TEST(Api, OutOfMemoryIsAStatusAndLeaksNothing) {
  // -p -t99: tabs as 99 times "&nbsp;", so that the output outgrows its first
  // buffer several times.
  const std::string tabs(4000, '\t');
  const std::string expected = highlight(tabs, make_options(false, true, 99));
  const auto to_html = [&](CountingAllocator& allocator, std::string& html) {
    ApiHooks hooks;
    hooks.reallocate = reallocate_counting;
    hooks.allocator_context = &allocator;
    char* bytes = nullptr;
    std::size_t length = 0;
    const int status = to_html_with_hooks(tabs.data(), tabs.size(), COLORUNE_NO_PRE, 99, nullptr, &bytes, &length, hooks);
    if (bytes != nullptr) html.assign(bytes, length);
    reallocate_counting(&allocator, bytes, 0);
    return status;
  };
  CountingAllocator unlimited;
  std::string html;
  ASSERT_EQ(COLORUNE_OK, to_html(unlimited, html));
  ASSERT_GE(unlimited.allocations, 3) << "the output grew at least once";
  // Each allocation refused in turn: a status, the output whole or none, and
  // nothing held afterwards.
  for (int refuse_at = 1; refuse_at <= unlimited.allocations; ++refuse_at) {
    CountingAllocator allocator;
    allocator.refuse_at = refuse_at;
    html.clear();
    const int status = to_html(allocator, html);
    EXPECT_TRUE(status == COLORUNE_ENOMEM || (status == COLORUNE_OK && html == expected)) << refuse_at;
    EXPECT_EQ(0, allocator.held) << "refusing allocation " << refuse_at;
  }
  // A converter in a caller's own markup takes a copy of it too.
  for (const Markup* markup : {&built_in_markup(MarkupName::kColorune), &test_markup()}) {
    const int allocations = markup == &test_markup() ? 3 : 2;
    for (int refuse_at = 1; refuse_at <= allocations; ++refuse_at) {
      CountingAllocator allocator;
      allocator.refuse_at = refuse_at;
      ApiHooks hooks;
      hooks.reallocate = reallocate_counting;
      hooks.allocator_context = &allocator;
      std::string out;
      colorune_converter* converter = nullptr;
      EXPECT_EQ(COLORUNE_ENOMEM, converter_new_with_hooks(0, 4, markup, append, &out, &converter, hooks));
      EXPECT_EQ(nullptr, converter);
      EXPECT_EQ(0, allocator.held);
    }
  }
}

// A writing function that calls the library back: on its own converter every
// call is refused and changes nothing; another converter works as ever.
struct CallingBack {
  colorune_converter* self = nullptr;
  colorune_converter* other = nullptr;
  std::string out;
  std::string other_out;
  const char* outer = "";  // the call the writing function is called from
  std::vector<std::string> refused;  // "feed in flush" ...
  std::vector<std::string> accepted;
};
int write_calling_back(void* context, const char* bytes, std::size_t count) {
  auto& back = *static_cast<CallingBack*>(context);
  back.out.append(bytes, count);
  const struct {
    const char* name;
    int status;
  } nested[] = {
      {"feed", colorune_converter_feed(back.self, "int x; /", 8)},
      {"flush", colorune_converter_flush(back.self)},
      {"finish", colorune_converter_finish(back.self)},
  };
  for (const auto& call : nested) {
    (call.status == COLORUNE_ESTATE ? back.refused : back.accepted).push_back(std::string(call.name) + " in " + back.outer);
  }
  if (colorune_converter_feed(back.other, "int y;\n", 7) != COLORUNE_OK) back.accepted.push_back("other failed");
  return 0;
}

TEST(Api, TheWritingFunctionCannotCallItsOwnConverter) {
  std::string source;
  while (source.size() < (1u << 20)) source += "int main() { return f(\"a\\tb\", 'c'); } /* x */ // y\n#define Z 1\n";
  CallingBack back;
  ASSERT_EQ(COLORUNE_OK, colorune_converter_new(COLORUNE_LINE_NUMBERS, 4, write_calling_back, &back, &back.self));
  ASSERT_EQ(COLORUNE_OK, colorune_converter_new(0, 4, append, &back.other_out, &back.other));
  const std::size_t half = source.size() / 2;
  back.outer = "feed";
  EXPECT_EQ(COLORUNE_OK, colorune_converter_feed(back.self, source.data(), half));
  back.outer = "flush";
  EXPECT_EQ(COLORUNE_OK, colorune_converter_flush(back.self));
  back.outer = "feed";
  EXPECT_EQ(COLORUNE_OK, colorune_converter_feed(back.self, source.data() + half, source.size() - half));
  back.outer = "finish";
  EXPECT_EQ(COLORUNE_OK, colorune_converter_finish(back.self));
  EXPECT_EQ(std::vector<std::string>{}, back.accepted);
  for (const char* outer : {"feed", "flush", "finish"}) {
    EXPECT_NE(std::find(back.refused.begin(), back.refused.end(), std::string("finish in ") + outer), back.refused.end())
        << "the writing function was called in " << outer;
  }
  EXPECT_TRUE(back.out == highlight(source, make_options(true, false))) << "the output is a clean conversion's";
  EXPECT_EQ(COLORUNE_OK, colorune_converter_finish(back.other));
  std::string others;
  for (std::size_t i = 0; i < back.refused.size() / 3; ++i) others += "int y;\n";
  EXPECT_TRUE(back.other_out == highlight(others, Options{}));
  colorune_converter_free(back.self);
  colorune_converter_free(back.other);
}

// Whether [text] is closing tags alone ("</span></code></pre>").
bool only_closing_tags(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('>');
    if (text.substr(0, 2) != "</" || end == std::string_view::npos) return false;
    text.remove_prefix(end + 1);
  }
  return true;
}

// After a flush the writing function has all of the fragment that the input
// fed so far decides: line by line through real files, what it has is the
// conversion of the lines so far but for the closing tags at the end.
TEST(Api, AFlushHandsOnWhatTheInputDecides) {
  for (const char* name : {"sjis_inventory.c", "modern.cpp", "cpp20.cpp"}) {
    std::ifstream file(std::string(COLORUNE_GOLDEN_DIR) + "/" + name, std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(source.empty()) << name;
    for (const unsigned char option_byte : {0x00, 0x0b, 0x1d}) {
      const Options options = options_from_byte(option_byte);
      std::string out;
      colorune_converter* converter = nullptr;
      ASSERT_EQ(COLORUNE_OK, colorune_converter_new(option_bits(options), options.tab_width, append, &out, &converter));
      for (std::size_t start = 0, end; start < source.size(); start = end) {
        end = source.find('\n', start);
        end = end == std::string::npos ? source.size() : end + 1;
        ASSERT_EQ(COLORUNE_OK, colorune_converter_feed(converter, source.data() + start, end - start));
        ASSERT_EQ(COLORUNE_OK, colorune_converter_flush(converter));
        if (source[end - 1] != '\n') break;
        const std::string whole = highlight(source.substr(0, end), options);
        ASSERT_TRUE(whole.compare(0, out.size(), out) == 0 && only_closing_tags(std::string_view(whole).substr(out.size())))
            << name << " with options " << int{option_byte} << ", flushed after line ending at " << end << ": "
            << whole.substr(out.size() < 40 ? 0 : out.size() - 40);
      }
      EXPECT_EQ(COLORUNE_OK, colorune_converter_finish(converter));
      EXPECT_TRUE(out == highlight(source, options)) << name;
      colorune_converter_free(converter);
    }
  }
  // What stays held: the end of a word that may yet be a keyword, a "/" that
  // may open a comment.
  std::string out;
  colorune_converter* converter = nullptr;
  ASSERT_EQ(COLORUNE_OK, colorune_converter_new(COLORUNE_NO_PRE, 4, append, &out, &converter));
  EXPECT_EQ(COLORUNE_OK, colorune_converter_feed(converter, "x = 1 /", 7));
  EXPECT_EQ(COLORUNE_OK, colorune_converter_flush(converter));
  EXPECT_EQ("<code>x&nbsp;=&nbsp;1&nbsp;", out);
  EXPECT_EQ(COLORUNE_OK, colorune_converter_feed(converter, "* c */ in", 9));
  EXPECT_EQ(COLORUNE_OK, colorune_converter_flush(converter));
  EXPECT_EQ("<code>x&nbsp;=&nbsp;1&nbsp;<comment>/*&nbsp;c&nbsp;*/</comment>&nbsp;", kinds_of(out));
  EXPECT_EQ(COLORUNE_OK, colorune_converter_feed(converter, "t\n", 2));
  EXPECT_EQ(COLORUNE_OK, colorune_converter_flush(converter));
  EXPECT_EQ(COLORUNE_OK, colorune_converter_finish(converter));
  EXPECT_EQ(COLORUNE_ESTATE, colorune_converter_flush(converter));
  EXPECT_EQ(COLORUNE_EINVAL, colorune_converter_flush(nullptr));
  colorune_converter_free(converter);
  EXPECT_EQ(highlighted("x = 1 /* c */ int\n", make_options(false, true)), kinds_of(out));
}

TEST(Api, TheVersionAndTheOptionsTheLibraryTakes) {
  EXPECT_EQ(unsigned{COLORUNE_VERSION_NUMBER}, colorune_version_number());
  EXPECT_STREQ(COLORUNE_VERSION_STRING, colorune_version());
  EXPECT_EQ(std::to_string(COLORUNE_VERSION_MAJOR) + "." + std::to_string(COLORUNE_VERSION_MINOR) + "." +
                std::to_string(COLORUNE_VERSION_PATCH),
            colorune_version());
  const unsigned supported = colorune_supported_options();
  EXPECT_EQ(known_option_bits(), supported);  // the flags of the table of options
  // Every bit it names is taken, and every other one refused.
  for (unsigned bit = 1; bit != 0; bit <<= 1) {
    char* html = nullptr;
    std::size_t length = 0;
    const int status = colorune_to_html("x", 1, bit, 4, &html, &length);
    EXPECT_EQ((supported & bit) != 0 ? COLORUNE_OK : COLORUNE_EINVAL, status) << bit;
    colorune_free(html);
  }
}

TEST(Api, ThreadsConvertAtOnce) {
  // Different options in each thread: a conversion that saw another's state
  // would show it.
  const std::string source = "#include <x.h>\nint main() { return 'a'; } // done\n\tx = \"s\";\n";
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      const Options options = options_from_byte(static_cast<unsigned char>(t * 37));
      for (int i = 0; i < 200; ++i) {
        const std::string html = highlight_in_pieces(source, options, "\x02");
        if (i == 0) results[t] = html;
        if (html != results[t]) results[t] = "differs";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < results.size(); ++t) {
    EXPECT_EQ(highlight(source, options_from_byte(static_cast<unsigned char>(t * 37))), results[t]) << t;
  }
}

}  // namespace
