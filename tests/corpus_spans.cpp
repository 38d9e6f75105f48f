// The spans of real code are the elements of its HTML: for every C and C++
// file under a folder, in three readings, the spans (whole, and from a
// converter fed in pieces of several sizes) name, in the order the elements
// end, each element the fragment holds, and each span's bytes are that
// element's text (with -t1, so that a tab's one space stands for the tab).
//   colorune_corpus_spans CORPUS_DIR
// Exit status 77 (skipped) when CORPUS_DIR does not exist.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "colorune.h"
#include "element_kinds.h"
#include "highlight.h"

namespace fs = std::filesystem;
using namespace colorune::internal;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each element of [kinds] as "name text", in the order the elements end.
std::vector<std::string> elements_of(std::string_view kinds) {
  std::vector<std::string> ended;
  std::vector<std::pair<std::string, std::string>> open;
  const std::size_t body = kinds.find("<code>") + 6;
  const std::size_t end = kinds.rfind("</code>");
  for (std::size_t at = body; at < end;) {
    std::string text(1, kinds[at]);
    if (kinds[at] == '&') {
      const std::size_t semicolon = kinds.find(';', at);
      const std::string_view entity = kinds.substr(at, semicolon + 1 - at);
      text.assign(1, entity == "&amp;" ? '&' : entity == "&lt;" ? '<' : '>');
      at = semicolon + 1;
    } else if (kinds[at] == '<') {
      const std::size_t close = kinds.find('>', at);
      const std::string name(kinds.substr(at + 1, close - at - 1));
      at = close + 1;
      if (name[0] != '/') {
        open.emplace_back(name, "");
      } else {
        ended.push_back(open.back().first + " " + open.back().second);
        open.pop_back();
      }
      continue;
    } else {
      ++at;
    }
    for (auto& element : open) element.second += text;
  }
  return ended;
}

// Each span of [list] ("kind start length" lines) as "name text".
std::vector<std::string> spans_as_elements(const std::string& list, const std::string& input) {
  std::vector<std::string> result;
  std::size_t kind = 0, start = 0, length = 0;
  for (const char* line = list.c_str(); std::sscanf(line, "%zu %zu %zu", &kind, &start, &length) == 3;
       line = std::strchr(line, '\n') + 1) {
    const Element element = static_cast<Element>(kind - COLORUNE_LINE_NUMBER + index_of(Element::kLineNumber));
    // A header name is written with a string's tags.
    std::string text = input.substr(start, length);
    for (char& c : text) c = c == '\t' ? ' ' : c;
    result.push_back(std::string(element == Element::kHeaderName ? "string" : kind_name_of(element)) + " " + text);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  if (!fs::is_directory(argv[1])) {
    std::printf("skipped: no corpus at %s\n", argv[1]);
    return 77;
  }
  std::size_t files = 0, spans_checked = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argv[1])) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".c" && extension != ".h" && extension != ".cc" &&
                                     extension != ".cpp" && extension != ".hpp" && extension != ".cxx" &&
                                     extension != ".hh")) {
      continue;
    }
    const std::string input = read_file(entry.path());
    for (const Options& reading : {make_options(false, false, 1), make_options(false, false, 1, false, true),
                                   make_options(false, false, 1, true, true)}) {
      const std::string whole = spans(input, reading);
      for (const std::string_view sizes : {std::string_view("\x06\x3f\x02"), std::string_view("\xff"), std::string_view("")}) {
        if (spans_in_pieces(input, reading, sizes) != whole) {
          std::printf("FAILED: %s: the spans in pieces differ\n", entry.path().c_str());
          return 1;
        }
      }
      const std::vector<std::string> expected = elements_of(kinds_of(highlight(input, reading)));
      const std::vector<std::string> got = spans_as_elements(whole, input);
      if (got != expected) {
        std::size_t at = 0;
        while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
        std::printf("FAILED: %s: span %zu of %zu is [%s], its element [%s]\n", entry.path().c_str(), at, got.size(),
                    at < got.size() ? got[at].c_str() : "", at < expected.size() ? expected[at].c_str() : "");
        return 1;
      }
      spans_checked += got.size();
    }
    ++files;
  }
  if (files == 0) {
    std::printf("FAILED: no C or C++ file under %s\n", argv[1]);
    return 1;
  }
  std::printf("ok: %zu spans of %zu files, in three readings, are the elements of their HTML, in pieces too\n",
              spans_checked, files);
  return 0;
}
