#include "element_kinds.h"

#include <algorithm>
#include <vector>

#include "highlighter/markup.h"

using namespace colorune::internal;

namespace {

// The header name is written with the string's tags in colorune's markup, but
// is a kind of its own in the others.
std::string_view kind_name(const ElementRow& row) {
  if (row.element == Element::kHeaderName) return "header-name";
  return row.class_name.empty() ? row.tag : row.class_name;
}

}  // namespace

std::string_view kind_name_of(Element element) { return kind_name(kElements[index_of(element)]); }

namespace {

template <std::size_t N>
std::string_view text_of(const Text<N>& text) {
  return {text.text, text.length};
}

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
      // The first of those alike: a string, not a header name.
      if (opened == nullptr && !tag.empty() && row.tag == name && row.class_name == class_name) opened = &row;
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

namespace {

// [kinds] in colorune's own markup, each <kind> and </kind> as the element's
// tags.
std::string tags_of(std::string_view kinds, const Options& options) {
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

// The element whose <kind> or </kind> (with [closing]) stands at [at], if any.
const ElementRow* element_at(std::string_view kinds, std::size_t at, bool closing) {
  for (const ElementRow& row : kElements) {
    if (row.element == Element::kPre || row.element == Element::kCode) continue;
    const std::string tag = (closing ? "</" : "<") + std::string(kind_name(row)) + ">";
    if (kinds.substr(at, tag.size()) == tag) return &row;
  }
  return nullptr;
}

std::size_t notation_length(const ElementRow& row, bool closing) { return kind_name(row).size() + (closing ? 3 : 2); }

}  // namespace

std::string markup_of(std::string_view kinds, const Options& options) {
  const Markup& markup = colorune::internal::markup_of(options);
  if (!markup.whole_lines) return tags_of(kinds, options);
  // Where no element crosses a line's end: at a line feed every open element
  // closes before it, and after it (and the next line's number) opens again
  // with the first of its text that comes: a line of it that is empty, or the
  // end of the input, opens nothing.
  const std::string_view frame_open = options.no_pre ? "<code>" : "<pre><code>";
  const std::string_view frame_close = options.no_pre ? "</code>" : "</code></pre>";
  const std::string_view line_feed = options.no_pre ? "<br>\n" : "\n";
  if (kinds.substr(0, frame_open.size()) != frame_open || kinds.size() < frame_open.size() + frame_close.size() ||
      kinds.substr(kinds.size() - frame_close.size()) != frame_close) {
    return "not framed: " + std::string(kinds);
  }
  const std::size_t frame = options.no_pre ? 1 : 0;
  const std::size_t end = kinds.size() - frame_close.size();
  std::string html(text_of(markup.frame_open[frame]));
  std::vector<Element> open;
  bool closed = false;  // the open elements stand closed since the last line feed
  const auto resume = [&] {
    if (closed) {
      for (const Element element : open) html += text_of(markup.open[index_of(element)]);
    }
    closed = false;
  };
  const auto line_start = [&](std::size_t& at) {
    const std::string_view number_end = "</lineno>";
    if (kinds.substr(at, 8) == "<lineno>") {
      const std::size_t number = kinds.find(number_end, at) + number_end.size();
      html += text_of(markup.open[index_of(Element::kLineNumber)]);
      html += kinds.substr(at + 8, number - number_end.size() - (at + 8));
      html += text_of(markup.close[index_of(Element::kLineNumber)]);
      at = number;
    }
    html += text_of(markup.line_open);
  };
  std::size_t at = frame_open.size();
  line_start(at);
  while (at < end) {
    if (static_cast<unsigned char>(kinds[at]) >= 0x80 && !options.utf8) {
      // A lead byte and its second byte (no line feed, perhaps an entity);
      // none before a tag at the input's end.
      resume();
      html += kinds[at++];
      const std::size_t second = kinds[at] == '&' ? kinds.find(';', at) + 1 - at : kinds[at] == '<' ? 0 : 1;
      html += kinds.substr(at, second);
      at += second;
      continue;
    }
    if (kinds.substr(at, line_feed.size()) == line_feed) {
      if (!closed) {
        for (std::size_t i = open.size(); i > 0; --i) html += text_of(markup.close[index_of(open[i - 1])]);
      }
      html += text_of(markup.line_close);
      html += line_feed;
      at += line_feed.size();
      line_start(at);
      closed = !open.empty();
      continue;
    }
    if (const ElementRow* row = kinds[at] == '<' ? element_at(kinds, at, false) : nullptr) {
      resume();
      open.push_back(row->element);
      html += text_of(markup.open[index_of(row->element)]);
      at += notation_length(*row, false);
    } else if (const ElementRow* ended = kinds[at] == '<' ? element_at(kinds, at, true) : nullptr) {
      if (!open.empty()) open.pop_back();
      if (!closed) html += text_of(markup.close[index_of(ended->element)]);
      if (open.empty()) closed = false;
      at += notation_length(*ended, true);
    } else {
      resume();
      html += kinds[at++];
    }
  }
  html += text_of(markup.line_close);
  html += text_of(markup.frame_close[frame]);
  return html;
}
