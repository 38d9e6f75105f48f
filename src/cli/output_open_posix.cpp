// Naming and opening, on POSIX systems: the kernel resolves every name, links
// and all, with its protections (links and files in sticky directories); the
// program learns from the file it opened where the page is, and holds its
// directory open. Nothing is created, emptied or copied up here.

#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "cli/output_file.h"
#include "cli/output_posix.h"

#if defined(__linux__)
#include <linux/magic.h>
#endif

FileId id_of_stat(const struct stat& info) {
  FileId id;
  id.exists = true;
  id.regular = S_ISREG(info.st_mode);
  id.directory = S_ISDIR(info.st_mode);
  id.device = static_cast<std::uint64_t>(info.st_dev);
  id.index = static_cast<std::uint64_t>(info.st_ino);
  id.size = static_cast<std::uint64_t>(info.st_size);
  return id;
}

FileId id_of_descriptor(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 ? id_of_stat(info) : FileId{};
}

int open_directory(const char* path) {
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
  if (fd < 0 && errno == EACCES) fd = open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
  return fd;
}

bool leads_to(int directory, const std::string& last, int fd, bool follow) {
  struct stat there {};
  return fstatat(directory, last.c_str(), &there, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
         same_file(id_of_stat(there), id_of_descriptor(fd));
}

namespace {

// How often a name that changes under the run is looked up again.
constexpr int kAttempts = 100;

// The directory part and the last part of [path], as the kernel splits it.
void split_name(const std::string& path, std::string& folder, std::string& last) {
  const std::size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  last = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path of the open file [fd] as the kernel knows it; false where it cannot tell.
bool path_of(int fd, std::string& path) {
#if defined(__linux__)
  char found[4096];
  const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), found, sizeof found);
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof found || found[0] != '/') return false;
  path.assign(found, static_cast<std::size_t>(length));
  return true;
#elif defined(F_GETPATH)
  char found[PATH_MAX];
  if (fcntl(fd, F_GETPATH, found) != 0) return false;
  path = found;
  return true;
#else
  (void)fd;
  (void)path;
  return false;
#endif
}

// Whether [path] is on overlayfs, where opening a file of a lower layer for
// writing copies it up: a change to make only at the commit.
bool on_overlay(const char* path) {
#if defined(__linux__)
  struct statfs found {};
  return statfs(path, &found) == 0 && found.f_type == OVERLAYFS_SUPER_MAGIC;
#else
  (void)path;
  return false;
#endif
}

// Whether a new name could be made in [directory]: the kernel's answer for
// access (read-only and immutable directories too), and a free inode.
bool could_create(int directory) {
  if (faccessat(directory, ".", W_OK | X_OK, AT_EACCESS) != 0) return false;
  struct statvfs room {};
  return fstatvfs(directory, &room) != 0 || room.f_files == 0 || room.f_ffree > 0;
}

// An existing page, opened as the shell's ">" opens it but neither emptied nor
// (mode 0) made: O_CREAT brings the kernel's rules for files in sticky
// directories. On overlayfs it is only found, and asked whether it may be written.
int open_page(const char* name, bool overlay) {
#ifdef O_PATH
  if (overlay) return faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0 ? open(name, O_PATH | O_CLOEXEC) : -1;
#endif
  (void)overlay;
  return open(name, O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
}

// The page vanished between its lookup and open_page, which made an empty file
// of mode 0 in its place: removed again.
void forget_if_made(int fd) {
  struct stat made {};
  if (fstat(fd, &made) == 0 && (made.st_mode & 07777) == 0) remove_made(fd);
}

// Makes the file the conversion goes into and hands the page on to the commit.
// [new_page]: a page not there yet, whose directory must be able to take it.
OpenResult start(PendingReplacement* pending, bool new_page, OutputFile& output) {
  // On overlayfs, not even beside the page: that would copy its directory up.
  const int scratch = make_scratch(pending->overlay ? -1 : pending->directory, pending->scratch_beside);
  // A new name its directory refuses (no access, no room, read-only) could not
  // be made at the end either.
  const bool refused = new_page && !pending->scratch_beside && !could_create(pending->directory);
  output.stream = scratch >= 0 && !refused ? fdopen(scratch, "w") : nullptr;
  if (output.stream == nullptr) {
    if (scratch >= 0) close(scratch);
    if (pending->directory >= 0) close(pending->directory);
    delete pending;
    return OpenResult::kFailed;
  }
  output.pending = pending;
  return OpenResult::kOpened;
}

// An existing regular page, opened by open_page as [page].
OpenResult open_existing(const char* name, int page, bool overlay, OutputFile& output) {
  if (has_privileges(page)) {
    close(page);
    return OpenResult::kFailed;
  }
  auto* const pending = new PendingReplacement;
  pending->kind = PendingReplacement::Kind::kExisting;
  pending->overlay = overlay;
  if (!locate(page, pending->directory, pending->last)) {
    pending->directory = AT_FDCWD;
    pending->last = name;
    pending->follow = true;
  }
  close(page);
  return start(pending, false, output);
}

// A name that leads to no file yet: nothing is made before the conversion has
// succeeded, only checked that it could be. [link]: the name is a link to a
// file not made yet, which the kernel makes at the commit.
OpenResult open_new_name(const char* name, bool link, OutputFile& output) {
  auto* const pending = new PendingReplacement;
  pending->kind = link ? PendingReplacement::Kind::kThroughLink : PendingReplacement::Kind::kNew;
  std::string folder;
  split_name(name, folder, pending->last);
  pending->directory = pending->last.empty() ? -1 : open_directory(folder.c_str());
  pending->overlay = !link && on_overlay(folder.c_str());
  struct stat entry {};
  const bool usable =
      pending->directory >= 0 &&
      (fstatat(pending->directory, pending->last.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 ? link && S_ISLNK(entry.st_mode)
                                                                                           : !link && errno == ENOENT);
  if (!usable) {
    if (pending->directory >= 0) close(pending->directory);
    delete pending;
    return OpenResult::kFailed;
  }
  return start(pending, !link, output);
}

// The file standard output or error is: written through that descriptor as it
// stands, neither replaced nor emptied.
OpenResult open_descriptor(int fd, std::FILE* input, OutputFile& output) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return OpenResult::kFailed;  // closed, or for reading
  if (fd != fileno(input) && is_the_input(id_of_descriptor(fd), id_of_descriptor(fileno(input)))) {
    return OpenResult::kIsInput;
  }
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) return OpenResult::kFailed;
  output.stream = fdopen(copy, "w");  // fdopen never truncates
  if (output.stream == nullptr) {
    close(copy);
    return OpenResult::kFailed;
  }
  return OpenResult::kOpened;
}

// A device or a FIFO: written as the conversion goes.
OpenResult open_device(const char* name, const FileId& id, OutputFile& output) {
  const int fd = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && same_file(id_of_descriptor(fd), id)) output.stream = fdopen(fd, "w");
  if (output.stream != nullptr) return OpenResult::kOpened;
  if (fd >= 0) close(fd);
  return OpenResult::kFailed;
}

}  // namespace

void remove_made(int fd) {
  struct stat made {};
  struct stat there {};
  std::string path;
  if (fstat(fd, &made) == 0 && S_ISREG(made.st_mode) && made.st_size == 0 && made.st_nlink == 1 && path_of(fd, path) &&
      lstat(path.c_str(), &there) == 0 && same_file(id_of_stat(there), id_of_stat(made))) {
    unlink(path.c_str());
  }
}

bool locate(int fd, int& directory, std::string& last) {
  std::string path;
  std::string folder;
  if (!path_of(fd, path)) return false;
  split_name(path, folder, last);
  directory = last.empty() ? -1 : open_directory(folder.c_str());
  if (directory >= 0 && leads_to(directory, last, fd, false)) return true;
  if (directory >= 0) close(directory);
  directory = -1;
  return false;
}

void hold_standard_descriptors() {
  // A closed standard descriptor is given an empty pipe's reading end: no file
  // of the run takes its number (a message would land in the page, the page in
  // the input), writing to it fails as before, and its names lead to nothing
  // that can be written.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int ends[2];
    if (pipe(ends) != 0) return;
    if (ends[0] != fd) {
      dup2(ends[0], fd);
      close(ends[0]);
    }
    close(ends[1]);
  }
}

std::FILE* open_input_file(const char* name) {
  std::FILE* const file = std::fopen(name, "r");
  // A directory opens for reading here, but is no text: it cannot be opened as
  // an input, as on Windows.
  struct stat info {};
  if (file != nullptr && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

OpenResult open_output_file(const char* name, std::FILE* input, OutputFile& output) {
  if (*name == '\0') return OpenResult::kFailed;  // no file has an empty name
  // A name that changes between its lookup and its opening (another run's
  // rename landing) is looked up again.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    struct stat found {};
    if (stat(name, &found) != 0) {
      // A loop, a link the kernel will not follow here, a directory not to be
      // searched ... fail; a name that leads to nothing yet is made at the end.
      if (errno != ENOENT) return OpenResult::kFailed;
      struct stat entry {};
      if (lstat(name, &entry) != 0) return errno == ENOENT ? open_new_name(name, false, output) : OpenResult::kFailed;
      if (S_ISLNK(entry.st_mode)) return open_new_name(name, true, output);
      continue;  // made in between
    }
    const FileId id = id_of_stat(found);
    // The very file standard output or error is, by any spelling (a socket too,
    // which cannot be opened again).
    for (const int fd : {1, 2}) {
      if (same_file(id, id_of_descriptor(fd))) return open_descriptor(fd, input, output);
    }
    if (same_file(id, id_of_descriptor(fileno(input)))) return OpenResult::kIsInput;
    if (id.directory) return OpenResult::kFailed;
    if (!id.regular) return open_device(name, id, output);
    const bool overlay = on_overlay(name);
    const int page = open_page(name, overlay);
    if (page < 0) return OpenResult::kFailed;  // an append-only or immutable page too
    if (same_file(id_of_descriptor(page), id)) return open_existing(name, page, overlay, output);
    forget_if_made(page);
    close(page);
  }
  return OpenResult::kFailed;
}

OpenResult open_standard_output(std::FILE* input, OutputFile& output) {
  // When standard output was closed, the input may have been given its number:
  // then there is no output to check, and writing fails.
  if (fileno(stdout) != fileno(input) &&
      is_the_input(id_of_descriptor(fileno(stdout)), id_of_descriptor(fileno(input)))) {
    return OpenResult::kIsInput;
  }
  output.stream = stdout;
  return OpenResult::kOpened;
}
