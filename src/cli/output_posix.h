#ifndef COLORUNE_CLI_OUTPUT_POSIX_H_
#define COLORUNE_CLI_OUTPUT_POSIX_H_

// The pieces of the output file on POSIX systems, one file per step of the
// protocol HACKING.md states: naming and opening (output_open_posix.cpp), the
// temporary file (output_scratch_posix.cpp), what the kernel says of a file
// (output_attributes_posix.cpp) and the commit (output_commit_posix.cpp).

#include <signal.h>
#include <sys/stat.h>

#include <string>

#include "cli/file_id.h"

// What the start hands the commit: where the page is, and how it was found.
// The conversion itself goes into a file with no name (OutputFile::stream).
struct PendingReplacement {
  enum class Kind { kExisting, kNew, kThroughLink };
  Kind kind = Kind::kNew;
  // The page's directory, held open from the start so that a directory moved
  // during the run is no trap, and the page's name in it; for a link to a file
  // not made yet, the link's. Where the directory cannot be learnt, AT_FDCWD
  // and the name as given, which is then followed.
  int directory = -1;
  std::string last;
  bool follow = false;          // [last] may be a link the kernel follows
  bool overlay = false;         // the page is on overlayfs: not opened for writing before the commit
  bool scratch_beside = false;  // the temporary file was made in [directory], as a new file is there
  bool scratch_given = false;   // ... and has since been given an existing page's attributes
};

// ---- naming and opening

FileId id_of_stat(const struct stat& info);
FileId id_of_descriptor(int fd);
/// [path]'s directory opened for the *at calls: for reading where it may be
/// (to be locked, synced and asked its flags), else as a place alone.
int open_directory(const char* path);
/// Where the open file [fd] is: its directory, opened, and its name there,
/// checked to lead to that very file; false where that cannot be known.
bool locate(int fd, int& directory, std::string& last);
/// Removes the file [fd] this run made, while it is empty and its name still
/// leads to it; needs no descriptor of its own (the run may have none left).
void remove_made(int fd);
/// Whether the name [last] in [directory] leads to the open file [fd].
bool leads_to(int directory, const std::string& last, int fd, bool follow);

// ---- the temporary file

/// A file with no name for the conversion, opened for reading and writing: in
/// [directory] (beside set) where it may be, else in TMPDIR; -1 when none can
/// be made.
int make_scratch(int directory, bool& beside);
/// Gives the file [fd] the name [name] in [directory]; false when it cannot
/// have one (a file in another file system, a system without /proc).
bool link_scratch(int fd, int directory, const char* name);
/// Gives the file [fd] a temporary name of the run's own in [directory].
bool link_scratch_named(int fd, int directory, std::string& name);
/// A copy of the file [fd] with no name in [directory], open for reading and
/// writing (mode 0600); -1 when none can be made there.
int copy_unnamed(int fd, int directory);
/// A copy of the file [fd] under a temporary name of the run's own in
/// [directory], open for reading and writing; -1 when none can be made there.
/// The caller removes the name again and holds every signal meanwhile.
int copy_named(int fd, int directory, std::string& name);
/// Copies the first [size] bytes of [from] to [to], through their descriptors.
bool copy_content(int from, int to, off_t size);

/// Holds every signal that can be held for as long as it lives: a step it
/// covers is done whole before any signal ends the run.
struct AllSignalsHeld {
  sigset_t previous;
  AllSignalsHeld();
  ~AllSignalsHeld();
  AllSignalsHeld(const AllSignalsHeld&) = delete;
  AllSignalsHeld& operator=(const AllSignalsHeld&) = delete;
};

// ---- what the kernel says of a file

/// A page that no write keeps whole: a set-user or set-group bit, or file
/// capabilities (or no telling whether it has them).
bool has_privileges(int fd);
/// Whether entries of [directory] can be removed and replaced: its flags are
/// known and neither append-only nor immutable.
bool entries_removable(int directory);
/// Whether a rename of [scratch] over the page [page] would change nothing
/// but the content, once [scratch] has been given what it may be given (owner,
/// group, mode, inode flags): links, flags, project and extent hints, extended
/// attributes and ACLs compared as the kernel reports them; false where an
/// answer is unknown.
bool rename_keeps_all(int page, int scratch);

// ---- the commit

/// Puts the content of [scratch] in the page's place; false when it cannot be
/// done, and then the page is as it was (unless the disk itself failed).
bool commit(PendingReplacement& pending, int scratch);

#endif  // COLORUNE_CLI_OUTPUT_POSIX_H_
