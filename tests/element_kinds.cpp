#include "element_kinds.h"

#include <algorithm>
#include <vector>

#include "highlighter/markup.h"

using namespace colorune::internal;

namespace {

std::string_view kind_name(const ElementRow& row) { return row.class_name.empty() ? row.tag : row.class_name; }

std::string_view text_of(const Tag& tag) { return {tag.text, tag.length}; }

}  // namespace

std::string kinds_of(std::string_view html) {
  std::string kinds;
  std::vector<const ElementRow*> open;
  for (std::size_t at = 0; at < html.size();) {
    if (html[at] != '<') {
      kinds += html[at++];
      continue;
    }
    const std::string_view rest = html.substr(at);
    // <name class="..." ...>: every "<" of the output opens a tag, since a "<"
    // of the source is written as an entity.
    const std::string_view tag = rest.substr(0, rest.find('>') + 1);
    const std::string_view name = tag.substr(1, tag.find_first_of(" >") - 1);
    constexpr std::string_view kClass = " class=\"";
    const std::size_t class_at = tag.find(kClass);
    const std::string_view class_name =
        class_at == std::string_view::npos
            ? std::string_view()
            : tag.substr(class_at + kClass.size(), tag.find('"', class_at + kClass.size()) - class_at - kClass.size());
    const ElementRow* opened = nullptr;
    for (const ElementRow& row : kElements) {
      if (!tag.empty() && row.tag == name && row.class_name == class_name) opened = &row;
    }
    if (opened != nullptr) {
      open.push_back(opened);
      ((kinds += '<') += kind_name(*opened)) += '>';
      at += tag.size();
      continue;
    }
    if (!open.empty()) {
      const std::string_view close = text_of(close_tag(open.back()->element));
      if (rest.substr(0, close.size()) == close) {
        ((kinds += "</") += kind_name(*open.back())) += '>';
        open.pop_back();
        at += close.size();
        continue;
      }
    }
    kinds += html[at++];
  }
  return kinds;
}

std::vector<std::string> element_kinds() {
  std::vector<std::string> kinds;
  for (const ElementRow& row : kElements) {
    // A header name is written as a literal is: one kind.
    if (!row.class_name.empty() && std::find(kinds.begin(), kinds.end(), row.class_name) == kinds.end()) {
      kinds.emplace_back(row.class_name);
    }
  }
  return kinds;
}

std::string markup_of(std::string_view kinds, const Options& options) {
  std::string html;
  for (std::size_t at = 0; at < kinds.size();) {
    if (kinds[at] != '<') {
      html += kinds[at++];
      continue;
    }
    bool written = false;
    for (const ElementRow& row : kElements) {
      const std::string name(kind_name(row));
      for (const bool closing : {false, true}) {
        const std::string tag = (closing ? "</" : "<") + name + ">";
        if (kinds.substr(at, tag.size()) != tag) continue;
        html += text_of(closing ? close_tag(row.element) : open_tag(row.element, options));
        at += tag.size();
        written = true;
      }
      if (written) break;
    }
    if (!written) html += kinds[at++];
  }
  return html;
}
