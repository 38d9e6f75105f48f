#ifndef COLORUNE_HIGHLIGHTER_MARKUP_H_
#define COLORUNE_HIGHLIGHTER_MARKUP_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "highlighter/options.h"

namespace colorune::internal {

// Everything the output holds besides the source's own text: the markup it is
// written in (the frame, the elements, the texts around each line), the
// entities, and the break.

/// The elements of the output.
enum class Element : std::uint8_t {
  kPre,
  kCode,  // colorune's own frame: <pre><code>
  kLineNumber,
  kKeyword,
  kComment,
  kString,
  kDirective,
  // The rich reading's
  kType,
  kConstant,
  kNumber,
  kFunction,
  kOperator,
  kEscape,
  kHeaderName,  // in a directive: written as a string in colorune's markup
};

struct ElementRow {
  Element element;
  std::string_view tag;
  std::string_view class_name;  // what the page's style sheet selects on; none for the frame
  std::string_view style;       // -s: the look of the sheet's light scheme, for pages without it
};

// colorune's own markup: one row for each element, in the order of Element.
// The styles are those of share/colorune.css's light scheme (change them
// together); every markup built in writes them with -s.
inline constexpr ElementRow kElements[] = {
    {Element::kPre, "pre", "",
     "color:#1f2328;background:#f6f8fa;padding:0.75em 1em;border:1px solid #d0d7de;border-radius:6px;"
     "overflow-x:auto"},
    {Element::kCode, "code", "",
     "font-family:ui-monospace,'SFMono-Regular','DejaVu Sans Mono',Menlo,Consolas,monospace;font-size:0.9em;"
     "line-height:1.45"},
    {Element::kLineNumber, "span", "lineno",
     "color:#656d76;font-style:normal;font-weight:normal;white-space:pre;user-select:none;-webkit-user-select:none"},
    {Element::kKeyword, "strong", "keyword", "color:#0550ae;font-weight:bold"},
    {Element::kComment, "em", "comment", "color:#57606a;font-style:italic"},
    {Element::kString, "em", "string", "color:#116329;font-style:normal"},
    {Element::kDirective, "span", "preprocessor", "color:#8250df"},
    {Element::kType, "span", "type", "color:#0e6e7a"},
    {Element::kConstant, "span", "constant", "color:#cf222e"},
    {Element::kNumber, "span", "number", "color:#0a3069"},
    {Element::kFunction, "span", "function", "color:#7d4e00"},
    {Element::kOperator, "span", "operator", "color:#953800"},
    {Element::kEscape, "span", "escape", "color:#bf3989"},
    {Element::kHeaderName, "em", "string", "color:#116329;font-style:normal"},
};
inline constexpr std::size_t kElementCount = std::size(kElements);

constexpr std::size_t index_of(Element element) { return static_cast<std::size_t>(element); }

constexpr bool rows_in_order() {
  for (std::size_t i = 0; i < kElementCount; ++i) {
    if (index_of(kElements[i].element) != i) return false;
  }
  return true;
}
static_assert(rows_in_order(), "kElements must list the elements in the order of Element");

/// The markups built in besides colorune's own, for the style sheets that
/// highlight.js, Pygments and Prism users already have, in the order of
/// MarkupName; -c names them.
enum class MarkupName : std::uint8_t { kColorune, kHljs, kPygments, kPrism };
inline constexpr std::string_view kMarkupNames[] = {"colorune", "hljs", "pygments", "prism"};
inline constexpr std::size_t kMarkupCount = std::size(kMarkupNames);

/// In the markups built in but colorune's, every element is a span with the
/// classes of its column; the frame is two elements, of which -p drops the pre.
struct ClassRow {
  Element element;
  std::string_view classes[kMarkupCount - 1];  // hljs, pygments, prism
};
inline constexpr ClassRow kClasses[] = {
    {Element::kLineNumber, {"hljs-ln", "linenos", "line-number"}},
    {Element::kKeyword, {"hljs-keyword", "k", "token keyword"}},
    {Element::kComment, {"hljs-comment", "c", "token comment"}},
    {Element::kString, {"hljs-string", "s", "token string"}},
    {Element::kDirective, {"hljs-meta", "cp", "token macro property"}},
    {Element::kType, {"hljs-type", "kt", "token keyword"}},
    {Element::kConstant, {"hljs-literal", "kc", "token boolean"}},
    {Element::kNumber, {"hljs-number", "m", "token number"}},
    {Element::kFunction, {"hljs-title function_", "nf", "token function"}},
    {Element::kOperator, {"hljs-operator", "o", "token operator"}},
    {Element::kEscape, {"hljs-char escape_", "se", "token char"}},
    {Element::kHeaderName, {"hljs-string", "cpf", "token string"}},
};
static_assert(std::size(kClasses) == kElementCount - 2, "a row of classes for every element inside the frame");

struct FrameRow {
  std::string_view tags[2];     // outer, inner
  std::string_view classes[2];
  std::size_t pre;              // which of them is the pre that -p drops
};
inline constexpr FrameRow kFrames[kMarkupCount] = {
    {{"pre", "code"}, {"", ""}, 0},
    {{"pre", "code"}, {"", "hljs"}, 0},
    {{"div", "pre"}, {"highlight", ""}, 1},
    {{"pre", "code"}, {"language-cpp", "language-cpp"}, 0},
};

/// A text of the markup, kept in a fixed-size array so that a tag is written
/// with one copy of a fixed size (its length counts).
template <std::size_t N>
struct Text {
  static constexpr std::size_t kRoom = N;
  char text[kRoom] = {};
  std::size_t length = 0;

  constexpr Text& operator+=(std::string_view part) {
    for (const char c : part) text[length++] = c;
    return *this;
  }
};

/// A tag: room for the longest, with its style, and for a caller's own text of
/// up to 256 bytes.
using Tag = Text<256>;
/// The frame's texts, whose two tags may carry all of colorune's look (-s).
using FrameText = Text<512>;

using Tags = std::array<Tag, kElementCount>;

/// No texts: the closing texts of elements that stand closed already.
inline constexpr Tags kNoTags{};

/// Which markup built in a markup is; a caller's own is none of them.
inline constexpr std::uint8_t kCallersOwn = 0xFF;

/// What the output is written in: the frame's texts, with <pre> and without
/// (-p), the texts around each whole line (after its number), and each
/// element's opening and closing texts.
struct Markup {
  FrameText frame_open[2];  // [no_pre]
  FrameText frame_close[2];
  Tag line_open;
  Tag line_close;
  Tags open;
  Tags close;
  std::uint8_t preset = kCallersOwn;  // the MarkupName of a markup built in
  // No element crosses a line's end: one open there is closed before the line
  // feed, and opened again after it (and after the next line's number) on the
  // next line that holds any of its text. In every markup but colorune's own,
  // where the line feed stays inside.
  bool whole_lines = true;
};

template <typename T = Tag>
constexpr T make_open_tag(std::string_view tag_name, std::string_view class_name, std::string_view style) {
  T tag;
  tag += "<";
  tag += tag_name;
  if (!class_name.empty()) {
    tag += " class=\"";
    tag += class_name;
    tag += "\"";
  }
  if (!style.empty()) {
    tag += " style=\"";
    tag += style;
    tag += "\"";
  }
  tag += ">";
  return tag;
}

constexpr Tag make_close_tag(std::string_view tag_name) {
  Tag tag;
  tag += "</";
  tag += tag_name;
  tag += ">";
  return tag;
}

constexpr const ElementRow& row_of(Element element) { return kElements[index_of(element)]; }

// With -s the frame carries colorune's look: in colorune's markup the pre's and
// the code's on their own tags; in the others all of it on the first tag.
constexpr Markup make_markup(MarkupName name, bool styled) {
  Markup markup;
  markup.preset = static_cast<std::uint8_t>(name);
  markup.whole_lines = name != MarkupName::kColorune;
  const FrameRow& frame = kFrames[static_cast<std::size_t>(name)];
  const std::string_view pre_style = styled ? row_of(Element::kPre).style : "";
  const std::string_view code_style = styled ? row_of(Element::kCode).style : "";
  for (const std::size_t no_pre : {0u, 1u}) {
    FrameText& open = markup.frame_open[no_pre];
    FrameText& close = markup.frame_close[no_pre];
    bool first = true;
    for (std::size_t i = 0; i < 2; ++i) {
      if (no_pre == 1 && i == frame.pre) continue;
      std::string_view style = code_style;
      if (name == MarkupName::kColorune) {
        style = i == frame.pre ? pre_style : code_style;
      } else if (!first) {
        style = "";
      }
      FrameText joined;  // the first tag of a pre frame: the pre's look, then the code's
      if (name != MarkupName::kColorune && first && no_pre == 0 && styled) {
        joined += pre_style;
        joined += ";";
        joined += code_style;
        style = std::string_view(joined.text, joined.length);
      }
      const FrameText tag = make_open_tag<FrameText>(frame.tags[i], frame.classes[i], style);
      open += std::string_view(tag.text, tag.length);
      first = false;
    }
    for (std::size_t i = 2; i > 0; --i) {
      if (no_pre == 1 && i - 1 == frame.pre) continue;
      const Tag tag = make_close_tag(frame.tags[i - 1]);
      close += std::string_view(tag.text, tag.length);
    }
  }
  for (const ElementRow& row : kElements) {
    const std::size_t i = index_of(row.element);
    if (name == MarkupName::kColorune) {
      markup.open[i] = make_open_tag(row.tag, row.class_name, styled ? row.style : "");
      markup.close[i] = make_close_tag(row.tag);
    } else if (i >= index_of(Element::kLineNumber)) {
      const std::string_view classes = kClasses[i - index_of(Element::kLineNumber)].classes[static_cast<std::size_t>(name) - 1];
      markup.open[i] = make_open_tag("span", classes, styled ? row.style : "");
      markup.close[i] = make_close_tag("span");
    }
  }
  return markup;
}

constexpr bool class_rows_in_order() {
  for (std::size_t i = 0; i < std::size(kClasses); ++i) {
    if (index_of(kClasses[i].element) != i + index_of(Element::kLineNumber)) return false;
  }
  return true;
}
static_assert(class_rows_in_order(), "kClasses must list the elements in the order of Element");

using MarkupPair = std::array<Markup, 2>;  // [styled]

constexpr std::array<MarkupPair, kMarkupCount> make_markups() {
  std::array<MarkupPair, kMarkupCount> markups{};
  for (std::size_t name = 0; name < kMarkupCount; ++name) {
    for (const bool styled : {false, true}) {
      markups[name][styled ? 1 : 0] = make_markup(static_cast<MarkupName>(name), styled);
    }
  }
  return markups;
}

/// The markups built in, by MarkupName, and with -s.
inline constexpr std::array<MarkupPair, kMarkupCount> kMarkups = make_markups();

/// A markup built in, with (-s) or without the look of the sheet's light
/// scheme in its tags.
constexpr const Markup& built_in_markup(MarkupName name, bool styled = false) {
  return kMarkups[static_cast<std::size_t>(name)][styled ? 1 : 0];
}

/// The markup a conversion writes: [asked], or with -s the styled twin of a
/// markup built in (a caller's own markup has none).
constexpr const Markup& markup_for(const Markup& asked, bool styled) {
  return asked.preset == kCallersOwn ? asked : built_in_markup(static_cast<MarkupName>(asked.preset), styled);
}

/// colorune's own opening tags: with classes only, for a page that links
/// colorune.css, or (-s) each with its style too.
constexpr const Tags& open_tags(bool styled) { return built_in_markup(MarkupName::kColorune, styled).open; }

constexpr const Tag& close_tag(Element element) {
  return built_in_markup(MarkupName::kColorune).close[index_of(element)];
}

/// The markup [options] ask for: a markup built in (null is colorune's own) in
/// the twin style asks for, or the caller's own.
constexpr const Markup& markup_of(const Options& options) {
  return options.markup == nullptr ? built_in_markup(MarkupName::kColorune, options.style)
                                   : markup_for(*options.markup, options.style);
}

/// The opening tag of [element] as [options] ask, in their markup (a tag made
/// at compile time, or the caller's: no copy). The tests spell every element's
/// with it; the walk keeps the markup at hand, which must agree.
constexpr const Tag& open_tag(Element element, const Options& options) {
  return markup_of(options).open[index_of(element)];
}

// Entities and the break, written for single characters.
inline constexpr char kAmp[] = "&amp;";
inline constexpr char kLt[] = "&lt;";
inline constexpr char kGt[] = "&gt;";
inline constexpr char kNbsp[] = "&nbsp;";  // a space (or a line-number pad) without <pre>
inline constexpr char kBreak[] = "<br>\n";  // a line feed without <pre>

// What ends a line number, before its element closes.
inline constexpr char kLineNumberEnd[] = ": ";

}  // namespace colorune::internal

#endif  // COLORUNE_HIGHLIGHTER_MARKUP_H_
