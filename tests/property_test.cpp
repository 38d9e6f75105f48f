// Properties that hold for every input: the output is well formed and gives the
// input back (see html_check.h). Checked on the golden inputs, on the inputs the
// fuzzer once failed on, and on many generated inputs, in every mode.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "element_kinds.h"
#include "highlight.h"
#include "generated_inputs.h"
#include "highlighter/markup.h"
#include "html_check.h"
#include "reference_converter.h"
#include "run_program.h"

namespace fs = std::filesystem;
using colorune::internal::built_in_markup;
using colorune::internal::kMarkupCount;
using colorune::internal::MarkupName;

namespace {

void expect_sound(const std::string& input, const std::string& label) {
  for (const Options& options : all_modes()) {
    const std::string error = check_conversion(input, options, highlight(input, options));
    ASSERT_EQ("", error) << label << " " << describe(options);
  }
}

TEST(RoundTrip, GoldenInputs) {
  const fs::path golden = COLORUNE_GOLDEN_DIR;
  for (const fs::directory_entry& entry : fs::directory_iterator(golden)) {
    const fs::path path = entry.path();
    if (path.extension() == ".c" || path.extension() == ".cpp") expect_sound(read_file(path), path.filename());
  }
  expect_sound(read_file(golden.parent_path().parent_path() / "samples" / "hello.cpp"), "hello.cpp");
}

TEST(RoundTrip, FuzzerFindings) {
  // Each file is a fuzzer input: its first bytes choose the options.
  const fs::path findings = fs::path(COLORUNE_GOLDEN_DIR).parent_path().parent_path() / "fuzz" / "regressions";
  for (const fs::directory_entry& entry : fs::directory_iterator(findings)) {
    const std::string data = read_file(entry.path());
    if (data.empty() || entry.path().extension() == ".md") continue;
    const InputOptions chosen = options_from_bytes(data);
    const Options& options = chosen.options;
    const std::string input = data.substr(chosen.length);
    // As the fuzzer checks it.
    const std::string html = highlight(input, options);
    EXPECT_EQ(markup_of(reference_convert(input, options), options), html) << entry.path().filename();
    if (options.markup == nullptr) {
      EXPECT_EQ("", check_conversion(input, options, html)) << entry.path().filename();
    }
  }
}

TEST(FuzzInputs, TheSecondOptionByteComesAfterItsMarker) {
  const std::string marker(1, static_cast<char>(kSecondOptionByte));
  EXPECT_EQ(1u, options_from_bytes("\x05" "int").length);
  EXPECT_EQ(2u, options_from_bytes("\x05" + marker).length);
  EXPECT_EQ(3u, options_from_bytes("\x05" + marker + "\x01" "int").length);
  EXPECT_EQ(option_bits(options_from_byte(5)), option_bits(options_from_bytes("\x05" + marker).options));
  // The inputs made when the first byte alone chose the options keep them: none
  // has the marker in its second place. Inputs made since may.
  const fs::path fuzz = fs::path(COLORUNE_SOURCE_DIR) / "fuzz";
  std::set<std::string> first_byte_inputs;
  std::istringstream listed(read_file(fuzz / "first-byte-inputs.txt"));
  for (std::string line; std::getline(listed, line);) {
    if (!line.empty() && line[0] != '#') first_byte_inputs.insert(line);
  }
  EXPECT_LT(2000u, first_byte_inputs.size());
  for (const char* folder : {"corpus", "regressions"}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(fuzz / folder)) {
      const std::string name = entry.path().filename().string();
      const bool sha1 = name.size() == 40 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
      if (first_byte_inputs.count(sha1 ? name.substr(0, 8) : name) == 0) continue;
      const std::string data = read_file(entry.path());
      EXPECT_FALSE(data.size() > 1 && data[1] == marker[0])
          << name << ": made for the first byte alone, it would change its options";
    }
  }
}

TEST(RoundTrip, GeneratedInputs) {
  std::mt19937 random(20261208);  // fixed, so that a failure can be replayed
  for (int i = 0; i < 3000; ++i) {
    const std::string input = generate_tricky_input(random);
    expect_sound(input, "generated input " + std::to_string(i));
    if (HasFatalFailure()) return;
  }
}

// [html] without its tags (every "<" of the text is an entity); and whether,
// counting every <span> it opens and </span> it closes, none is open at a line
// feed: [line_feed] ("<br>" without pre).
std::string text_without_tags(std::string_view html) {
  std::string text;
  for (std::size_t at = 0; at < html.size(); ++at) {
    if (html[at] == '<') at = html.find('>', at);
    else text += html[at];
  }
  return text;
}

bool no_span_open_at_line_ends(std::string_view html, std::string_view line_feed) {
  int depth = 0;
  for (std::size_t at = 0; at < html.size(); ++at) {
    if (html.compare(at, 5, "<span") == 0) ++depth;
    if (html.compare(at, 7, "</span>") == 0) --depth;
    if (html.compare(at, line_feed.size(), line_feed) == 0 && depth != 0) return false;
  }
  return true;
}

TEST(Markups, SameTextAsTheDefaultAndNoElementAcrossALineEnd) {
  std::vector<std::string> inputs;
  for (const fs::directory_entry& entry : fs::directory_iterator(COLORUNE_GOLDEN_DIR)) {
    const fs::path path = entry.path();
    if (path.extension() == ".c" || path.extension() == ".cpp") inputs.push_back(read_file(path));
  }
  std::mt19937 random(36);
  for (int i = 0; i < 300; ++i) inputs.push_back(generate_tricky_input(random));
  for (const std::string& input : inputs) {
    for (Options options : all_modes()) {
      if (options.tab_width != 4) continue;
      const std::string text = text_without_tags(highlight(input, options));
      for (std::size_t name = 1; name < kMarkupCount; ++name) {
        options.markup = &built_in_markup(static_cast<MarkupName>(name));
        const std::string html = highlight(input, options);
        ASSERT_EQ(text, text_without_tags(html)) << describe(options);
        // A second byte may be a line feed, but not in UTF-8, and never a break.
        if (options.no_pre || options.utf8) {
          ASSERT_TRUE(no_span_open_at_line_ends(html, options.no_pre ? "<br>" : "\n")) << describe(options);
        }
      }
      options.markup = nullptr;
    }
  }
}

TEST(RoundTrip, EveryByteValue) {
  std::string input;
  for (int b = 0; b < 256; ++b) input += static_cast<char>(b);
  expect_sound(input, "bytes 0 to 255");
  std::string reversed(input.rbegin(), input.rend());
  expect_sound(reversed, "bytes 255 to 0");
}

TEST(RoundTrip, CheckerCatchesFaults) {
  // The checker itself must refuse outputs that break the format.
  const Options pre = make_options(false, false);
  const Options numbered = make_options(true, true);
  struct Case {
    const char* input;
    Options options;
    const char* kinds;  // the output, its elements written as their kinds
    bool sound;
  };
  const Case cases[] = {
      {"a<b", pre, "<pre><code>a&lt;b</code></pre>", true},
      {"a<b", pre, "<pre><code>a<b</code></pre>", false},
      {"a>b", pre, "<pre><code>a>b</code></pre>", false},
      {"\xe9<", pre, "<pre><code>\xe9<</code></pre>", false},
      {"a b", numbered, "<code><lineno>&nbsp;&nbsp;1: </lineno>a b</code>", false},
      {"\t", pre, "<pre><code>   </code></pre>", false},
      {"int", pre, "<pre><code><string>int</string></code></pre>", false},
      {"'a'", pre, "<pre><code><string>'<keyword>a</keyword>'</string></code></pre>", false},
      {"/**/", pre, "<pre><code><comment>/**/</code></pre>", false},
      {"\n", numbered, "<code><lineno>&nbsp;&nbsp;1: </lineno><br>\n</code>", false},
      {"x", pre, "<pre><code>x</code></pre>\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sound, check_conversion(c.input, c.options, markup_of(c.kinds)).empty()) << c.kinds;
  }
}

}  // namespace
