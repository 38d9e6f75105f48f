// The temporary file, on POSIX systems: the conversion goes into a file with no
// name, so that nothing is left behind whatever ends the run, and nobody can
// put another file in its place. It is read back only through its descriptor.
// It gets a name only at the commit, from the kernel's own link to it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "cli/output_posix.h"

AllSignalsHeld::AllSignalsHeld() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
}

AllSignalsHeld::~AllSignalsHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }

namespace {

// Names of the run's own: "colorune-PID.tmp", then "colorune-PID-N.tmp" while
// they are taken (by anything, a dangling link too).
std::string numbered_name(int attempt) {
  std::string name = "colorune-" + std::to_string(getpid());
  if (attempt > 0) name += '-' + std::to_string(attempt);
  return name + ".tmp";
}

constexpr int kNames = 100;

// Where the system has no file without a name: a file of the run's own, made
// in TMPDIR and its name removed at once, with every signal held in between.
// Only in a directory whose entries can be removed: an append-only one would
// keep it for ever.
int make_named_scratch(const char* folder) {
  const int directory = open_directory(folder);
  if (directory < 0) return -1;
  int fd = -1;
  if (entries_removable(directory)) {
    const AllSignalsHeld held;
    for (int attempt = 0; attempt < kNames && fd < 0; ++attempt) {
      const std::string name = numbered_name(attempt);
      fd = openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0 && errno != EEXIST) break;
      if (fd >= 0 && unlinkat(directory, name.c_str(), 0) != 0) {
        close(fd);
        fd = -1;
        break;
      }
    }
  }
  close(directory);
  return fd;
}

}  // namespace

int make_scratch(int directory, bool& beside) {
  // Beside the page it gets what any new file gets there (mode 0666 under the
  // umask, the default ACL, the directory's group and project), as a page made
  // by the shell would.
  beside = false;
#ifdef O_TMPFILE
  if (directory >= 0 && directory != AT_FDCWD) {
    const int fd = openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    beside = fd >= 0;
    if (beside) return fd;
  }
#endif
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = "/tmp";
#ifdef O_TMPFILE
  const int fd = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  return make_named_scratch(folder);
}

bool link_scratch(int fd, int directory, const char* name) {
  // The kernel's own link to the open file; AT_EMPTY_PATH would need a
  // privilege before Linux 6.10. A file whose name was removed cannot be
  // linked again.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, self.c_str(), directory, name, AT_SYMLINK_FOLLOW) == 0;
}

bool copy_content(int from, int to, off_t size) {
  // In pieces of this size, after the conversion: its memory stays as it was.
  static char buffer[1 << 16];
  for (off_t at = 0; at < size;) {
    const ssize_t got = pread(from, buffer, sizeof buffer, at);
    if (got <= 0) return false;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = pwrite(to, buffer + done, static_cast<std::size_t>(got - done), at + done);
      if (put <= 0) return false;
      done += put;
    }
    at += got;
  }
  return true;
}

int copy_unnamed(int fd, int directory) {
#ifdef O_TMPFILE
  struct stat source {};
  const int copy = openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (copy >= 0 && fstat(fd, &source) == 0 && copy_content(fd, copy, source.st_size)) return copy;
  if (copy >= 0) close(copy);
#else
  (void)fd;
  (void)directory;
#endif
  return -1;
}

int copy_named(int fd, int directory, std::string& name) {
  struct stat source {};
  if (fstat(fd, &source) != 0) return -1;
  for (int attempt = 0; attempt < kNames; ++attempt) {
    name = numbered_name(attempt);
    const int copy = openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (copy < 0 && errno == EEXIST) continue;
    if (copy < 0) return -1;
    if (copy_content(fd, copy, source.st_size)) return copy;
    close(copy);
    unlinkat(directory, name.c_str(), 0);
    return -1;
  }
  return -1;
}

bool link_scratch_named(int fd, int directory, std::string& name) {
  for (int attempt = 0; attempt < kNames; ++attempt) {
    name = numbered_name(attempt);
    if (link_scratch(fd, directory, name.c_str())) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}
