// The flags' names and bits for the JavaScript over the WebAssembly module
// (web/api.js, web/npm/colorune.js), taken from the library's table of options
// when the module is made, so that the two cannot differ.

#include <cstddef>
#include <string_view>

#include "highlighter/options.h"

namespace {

using colorune::internal::kOptionTable;
using colorune::internal::OptionRow;

struct Text {
  char bytes[1024] = {};
  std::size_t length = 0;

  constexpr Text& operator+=(std::string_view part) {
    for (const char c : part) bytes[length++] = c;
    return *this;
  }
  constexpr Text& operator+=(unsigned number) {
    char digits[10] = {};
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    while (count > 0) bytes[length++] = digits[--count];
    return *this;
  }
};

// {"lineNumbers":1,"noPre":2,...}
constexpr Text flags_as_json() {
  Text json;
  json += "{";
  for (const OptionRow& row : kOptionTable) {
    if (row.flag == nullptr) continue;
    if (json.length > 1) json += ",";
    json += "\"";
    json += row.npm_name;
    json += "\":";
    json += row.bit;
  }
  json += "}";
  return json;
}

constexpr Text kFlags = flags_as_json();

}  // namespace

extern "C" const char* colorune_js_option_flags(void) { return kFlags.bytes; }
