#ifndef COLORUNE_HIGHLIGHTER_SPANS_H_
#define COLORUNE_HIGHLIGHTER_SPANS_H_

#include <cstddef>
#include <cstdint>

#include "highlighter/markup.h"

namespace colorune::internal {

/// An element as a part of the input: its first byte, its length, its kind.
struct Span {
  std::uint64_t start;
  std::uint64_t length;
  Element element;
};

/// Where the elements go as spans, when a conversion is asked for them instead
/// of the fragment: the start of each element open (at most a few nest), and
/// the spans ended, in the order they ended, until drain hands them on and
/// empties the list. A drain that fails sets failed.
struct SpanSink {
  static constexpr std::size_t kRoom = 1024;
  static constexpr std::size_t kDeepest = 4;  // elements open at once
  std::uint64_t open_starts[kDeepest] = {};
  std::size_t open_count = 0;
  Span spans[kRoom];
  std::size_t count = 0;
  void (*drain)(SpanSink& sink) = nullptr;
  void* owner = nullptr;
  bool failed = false;
};

/// An element opens at [offset] of the input.
inline void open_span(SpanSink& sink, std::uint64_t offset) { sink.open_starts[sink.open_count++] = offset; }

/// An element of [length] bytes from [start], none open inside it.
inline void add_span(SpanSink& sink, Element element, std::uint64_t start, std::uint64_t length) {
  sink.spans[sink.count++] = {start, length, element};
  if (sink.count == SpanSink::kRoom) sink.drain(sink);
}

/// The innermost element open ends before [offset]: its span.
inline void close_span(SpanSink& sink, Element element, std::uint64_t offset) {
  const std::uint64_t start = sink.open_starts[--sink.open_count];
  add_span(sink, element, start, offset - start);
}

}  // namespace colorune::internal

#endif  // COLORUNE_HIGHLIGHTER_SPANS_H_
