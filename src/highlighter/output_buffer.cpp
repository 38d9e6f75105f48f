/*
 * Copies a write too long for the room left in slices that fill the buffer up to its capacity,
 * draining after each full slice until every byte is written.
 */
#include "highlighter/output_buffer.h"

namespace colorune::internal {

void write_bytes_in_pieces(OutputBuffer& out, const char* bytes, std::size_t count) {
  for (;;) {
    // Fills only up to capacity, not the extra room past it; a buffer already past capacity copies
    // nothing and drains first.
    const std::size_t room = out.length < out.capacity ? out.capacity - out.length : 0;
    const std::size_t piece = count < room ? count : room;
    std::memcpy(out.data + out.length, bytes, piece);
    out.length += piece;
    bytes += piece;
    count -= piece;
    if (count == 0) return;
    out.drain(out);
  }
}

}  // namespace colorune::internal
