#ifndef COLORUNE_CLI_FILE_ID_H_
#define COLORUNE_CLI_FILE_ID_H_

#include <cstdint>

// What tells one file from another, whatever name it is reached by.
struct FileId {
  bool exists = false;
  bool regular = false;  // a regular file, not a device, FIFO or directory
  bool directory = false;
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
};

inline bool same_file(const FileId& a, const FileId& b) {
  return a.exists && b.exists && a.device == b.device && a.index == b.index;
}

// The output is the input when it is a regular file that is the non-empty
// input itself: written, it would destroy the source, or feed the output back
// into the input while it is read. (Emptied by the shell, "a.c > a.c", the
// input is converted as the empty file it now is.)
inline bool is_the_input(const FileId& out, const FileId& input) {
  return out.regular && out.size > 0 && same_file(out, input);
}

#endif  // COLORUNE_CLI_FILE_ID_H_
