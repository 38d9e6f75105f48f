// -s: every opening tag with a class carries a style attribute right after it,
// and the frame's tags carry the frame's look; taking every style attribute out
// gives, byte for byte, the output without -s.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generated_inputs.h"
#include "highlight.h"
#include "highlighter/markup.h"
#include "run_program.h"

namespace fs = std::filesystem;
using namespace colorune::internal;

namespace {

std::size_t count(const std::string& text, const Tag& tag) {
  const std::string_view what(tag.text, tag.length);
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Style, TakingTheStylesOutGivesTheOutputWithout) {
  for (const fs::directory_entry& entry : fs::directory_iterator(COLORUNE_GOLDEN_DIR)) {
    const fs::path path = entry.path();
    if (path.extension() != ".c" && path.extension() != ".cpp") continue;
    const std::string input = read_file(path);
    for (Options options : all_modes()) {
      const std::string plain = highlight(input, options);
      options.style = true;
      const std::string styled = highlight(input, options);
      ASSERT_EQ(plain, without_styles(styled)) << path.filename() << " " << describe(options);
      // Every element, the frame's too, carries its look.
      for (const ElementRow& row : kElements) {
        ASSERT_EQ(count(plain, open_tags(false)[index_of(row.element)]),
                  count(styled, open_tags(true)[index_of(row.element)]))
            << path.filename() << " " << describe(options) << ": a " << row.tag << " element without its style";
      }
    }
  }
}

}  // namespace
