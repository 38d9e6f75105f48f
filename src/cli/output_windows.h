#ifndef COLORUNE_CLI_OUTPUT_WINDOWS_H_
#define COLORUNE_CLI_OUTPUT_WINDOWS_H_

// The pieces of the output file on Windows, by the protocol HACKING.md states:
// naming, opening and the temporary file (output_windows.cpp), and the commit
// (output_commit_windows.cpp).

#include <windows.h>

#include <string>

#include "cli/file_id.h"

// What the start hands the commit.
struct PendingReplacement {
  std::wstring temporary;  // the converted file: beside the page where it may be, else in the temporary folder
  std::wstring target;     // the page's name
};

FileId id_of_handle(HANDLE handle);
FileId id_of_name(const std::wstring& name);
/// The existing page, opened for writing as the shell opens it but not
/// emptied; others may go on reading, writing or renaming it.
HANDLE open_page(const std::wstring& name);

/// Holds the console's signals (Ctrl+C, Ctrl+Break, the console closed) for as
/// long as it lives: a step it covers is done whole before one ends the run.
struct HeldSignals {
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
};

/// Puts the converted file in the page's place; false when it cannot be done,
/// and then the page is as it was (or, where even its backup could not be put
/// back, under the backup's name beside it).
bool commit(const PendingReplacement& pending);

#endif  // COLORUNE_CLI_OUTPUT_WINDOWS_H_
