// The commit, on POSIX systems: the converted file takes the page's place, by
// a rename where that changes nothing but the content, else by a copy into the
// page in place. Every path that writes into or replaces a page locks it and
// looks again whether the name still leads to what it locked, and syncs what it
// wrote before it says so.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "cli/output_file.h"
#include "cli/output_posix.h"

#if defined(__linux__)
#include <linux/falloc.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#endif

namespace {

// How often the commit starts again when the page changed under its lock:
// each time another run's page has landed, so runs at once all end.
constexpr int kAttempts = 10000;

enum class Step { kDone, kFailed, kAgain };

// The exclusive lock every run takes on a page before it writes into it or
// replaces it, for as long as it lives: flock, the lock flock(1) takes too.
struct Lock {
  int fd;
  bool held;
  explicit Lock(int locked) : fd(locked), held(flock(locked, LOCK_EX) == 0) {}
  ~Lock() {
    if (held) flock(fd, LOCK_UN);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

// The page as the commit found it.
struct Page {
  int fd = -1;         // opened for writing (on overlayfs, for reading)
  int directory = -1;  // where it is, and its name there
  std::string last;
  bool follow = false;
};

bool same_device(int a, int b) { return id_of_descriptor(a).device == id_of_descriptor(b).device; }

// Syncs [directory], so that a name given or replaced in it outlives a crash;
// a directory that cannot be opened for reading is synced with its whole file
// system, through [file], a file in it.
bool sync_directory(int directory, int file) {
  if (fsync(directory) == 0) return true;
#if defined(__linux__)
  if (errno == EBADF) return syncfs(file) == 0;
#else
  (void)file;
#endif
  return false;
}

// Whether the file system of [page] keeps room reserved with fallocate for
// the writes that follow over the file's own blocks: ext4 and XFS (each block
// written where it lies; XFS's shared blocks unshared first) and tmpfs. Others
// cannot reserve (ext2, ext3) or write every change to new blocks (btrfs), or
// cannot say.
bool reserves_for_overwrite(int page) {
#if defined(__linux__)
  struct statfs found {};
  if (fstatfs(page, &found) != 0) return false;
  const auto type = static_cast<unsigned long>(found.f_type);
  return type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == TMPFS_MAGIC;
#else
  (void)page;
  return false;
#endif
}

// Reserves room for [size] bytes in [page] without changing its content, so
// that the copy cannot meet a full disk, a quota or the file size limit. A
// disk that has not the room refuses before the page is touched; a
// reservation that fails all the same is given back (by its owner, with the
// old times; another user leaves the blocks past the end, which the page's
// next write frees).
bool reserve_room(int page, const struct stat& before, off_t size) {
  if (!reserves_for_overwrite(page)) return false;
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(size) > limit.rlim_cur) {
    return false;
  }
  struct statvfs room {};
  if (fstatvfs(page, &room) != 0 || static_cast<unsigned long long>(room.f_bavail) * room.f_frsize <
                                         static_cast<unsigned long long>(size)) {
    return false;
  }
#if defined(__linux__)
  if (size == 0) return true;
  // Blocks shared with another file (a reflink copy) would need new ones.
  const bool unshared = fallocate(page, FALLOC_FL_UNSHARE_RANGE | FALLOC_FL_KEEP_SIZE, 0, size) == 0 ||
                        errno == EOPNOTSUPP || errno == EINVAL;
  if (unshared && fallocate(page, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return true;
  if ((before.st_uid == geteuid() || geteuid() == 0) && ftruncate(page, before.st_size) == 0) {
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    futimens(page, times);
  }
#else
  (void)before;
#endif
  return false;
}

// The content of [scratch] copied into [page] in place, so that it stays the
// same file: room first, then every signal held from the first byte until the
// page is synced, whole.
bool copy_in_place(int page, int scratch) {
  struct stat source {};
  struct stat before {};
  if (fstat(scratch, &source) != 0 || fstat(page, &before) != 0 || !reserve_room(page, before, source.st_size)) {
    return false;
  }
  const AllSignalsHeld held;
  return copy_content(scratch, page, source.st_size) && ftruncate(page, source.st_size) == 0 && fsync(page) == 0;
}

// The rename: the new file, given the page's owner, group, mode and flags and
// synced while it has no name yet, is linked beside the page under a name of
// the run's own, renamed over the page, and the directory synced. So the name
// lasts only from the link to the rename (no sync in between), and nobody can
// open the file by it who could not open the page. Where [scratch] was not
// made [beside] the page, a copy of it with no name made there now is; where
// no such copy can be made or linked (no /proc), a copy under the name (mode
// 0600, the run's own). kAgain when the rename is not to be taken (a copy in
// place follows): it would change more than the content, or the kernel
// refused it, with nothing changed.
Step replace_by_rename(const Page& page, int scratch, bool beside) {
  if (page.follow || !entries_removable(page.directory)) return Step::kAgain;
  int file = beside ? scratch : copy_unnamed(scratch, page.directory);
  if (file >= 0) {
    const Step given = !rename_keeps_all(page.fd, file) ? Step::kAgain : fsync(file) != 0 ? Step::kFailed : Step::kDone;
    if (given != Step::kDone && file != scratch) close(file);
    if (given != Step::kDone) return given;
  }
  const AllSignalsHeld held;  // the name of the run's own lasts no longer than this
  std::string name;
  const bool named = file < 0 || !link_scratch_named(file, page.directory, name);
  if (named) {
    if (file >= 0 && file != scratch) close(file);
    file = copy_named(scratch, page.directory, name);
    if (file < 0) return Step::kAgain;
  }
  Step step = Step::kAgain;
  bool renamed = false;
  {
    const Lock mine(file);  // another run finds it only once it is the page for good
    if (!named || rename_keeps_all(page.fd, file)) {
      if (named && fsync(file) != 0) {
        step = Step::kFailed;
      } else if (renameat(page.directory, name.c_str(), page.directory, page.last.c_str()) == 0) {
        renamed = true;
        // Someone who may write the directory may also have put something else
        // in its place meanwhile: not this run's page, then.
        step = leads_to(page.directory, page.last, file, false) && sync_directory(page.directory, file) ? Step::kDone
                                                                                                     : Step::kFailed;
      }  // else a bind mount, a sticky directory ...
    }
  }
  if (!renamed) unlinkat(page.directory, name.c_str(), 0);
  if (file != scratch) close(file);
  return step;
}

// Commits into the existing page [page], locked, which the name still leads to.
Step commit_existing(PendingReplacement& pending, Page& page, int scratch) {
  if (has_privileges(page.fd)) return Step::kFailed;
  // (Through a link, the page may be on another file system than the new file.)
  const bool beside = pending.scratch_beside && same_device(page.fd, scratch);
  Step step = replace_by_rename(page, scratch, beside);
  // The new file was given the page's attributes: no longer one to become a
  // new page as it stands.
  pending.scratch_given = true;
  if (step != Step::kAgain) return step;
  // overlayfs cannot say whether room can be reserved in the upper layer, and
  // opening the page for writing would copy it up: no copy in place there.
  if (pending.overlay) return Step::kFailed;
  return copy_in_place(page.fd, scratch) ? Step::kDone : Step::kFailed;
}

// Locks the page [page.fd], looks whether the name still leads to it, and
// commits into it. On overlayfs the page is open for reading alone and only
// ever renamed over, which needs no lock to leave one whole page.
Step commit_locked(PendingReplacement& pending, Page& page, int scratch) {
  struct stat found {};
  if (fstat(page.fd, &found) != 0 || !S_ISREG(found.st_mode)) return Step::kFailed;
  const Lock lock(pending.overlay ? -1 : page.fd);
  if (!lock.held && !pending.overlay) return Step::kFailed;
  if (!leads_to(page.directory, page.last, page.fd, page.follow)) return Step::kAgain;
  return commit_existing(pending, page, scratch);
}

// A page not there yet, in [pending.directory]: the new file linked in under
// the page's name where it was made beside it, else the page made empty and
// the content copied in. A link never replaces, nor does O_EXCL make a file
// that is there: it is the lock of a page not there yet (another run's page
// made meanwhile is found, locked and replaced instead).
Step commit_new(PendingReplacement& pending, int scratch) {
  struct stat entry {};
  if (fstatat(pending.directory, pending.last.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) return Step::kAgain;
  if (errno != ENOENT) return Step::kFailed;
  if (pending.scratch_beside && !pending.scratch_given) {
    const Lock mine(scratch);
    if (fsync(scratch) != 0) return Step::kFailed;
    if (link_scratch(scratch, pending.directory, pending.last.c_str())) {
      return sync_directory(pending.directory, scratch) ? Step::kDone : Step::kFailed;
    }
    if (errno == EEXIST) return Step::kAgain;
  }
  Page page;
  page.directory = pending.directory;
  page.last = pending.last;
  const AllSignalsHeld held;  // a file this run makes is filled or removed again before any signal ends it
  page.fd = openat(pending.directory, pending.last.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (page.fd < 0) return errno == EEXIST ? Step::kAgain : Step::kFailed;
  const Step step = commit_locked(pending, page, scratch);
  if (step != Step::kDone) remove_made(page.fd);  // while nothing was written into it
  close(page.fd);
  return step;
}

// A page reached by [pending.last] in [pending.directory] as it stands, a link
// followed by the kernel (so are the rules for links in sticky directories); a
// link to a file not made yet makes it, as the shell would. A file this run
// may have made is removed again only while it is empty.
Step commit_through_link(PendingReplacement& pending, int scratch) {
  Page page;
  bool made = false;
  std::optional<AllSignalsHeld> held;  // a file this run makes is filled or removed again before any signal ends it
  page.fd = openat(pending.directory, pending.last.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (page.fd < 0 && errno == ENOENT) {
    held.emplace();
    page.fd = openat(pending.directory, pending.last.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    made = page.fd >= 0;
  }
  if (page.fd < 0) return Step::kFailed;
  Step step = Step::kFailed;
  struct stat found {};
  if (locate(page.fd, page.directory, page.last)) {
    step = commit_locked(pending, page, scratch);
    close(page.directory);
  } else if (fstat(page.fd, &found) == 0 && found.st_nlink == 0) {
    step = Step::kAgain;  // another run's page took its name meanwhile
  }
  if (made && step != Step::kDone) remove_made(page.fd);  // while nothing was written into it
  close(page.fd);
  return step;
}

// An existing page, found again by its name in its directory.
Step commit_at(PendingReplacement& pending, int scratch) {
  Page page;
  page.directory = pending.directory;
  page.last = pending.last;
  page.follow = pending.follow;
  const int nofollow = pending.follow ? 0 : O_NOFOLLOW;
  page.fd = openat(pending.directory, pending.last.c_str(),
                   (pending.overlay ? O_RDONLY : O_WRONLY) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | nofollow);
  if (page.fd < 0) return errno == ENOENT && !pending.follow ? commit_new(pending, scratch) : Step::kFailed;
  const Step step = commit_locked(pending, page, scratch);
  close(page.fd);
  return step;
}

}  // namespace

bool commit(PendingReplacement& pending, int scratch) {
  Step step = Step::kAgain;
  for (int attempt = 0; attempt < kAttempts && step == Step::kAgain; ++attempt) {
    switch (pending.kind) {
      case PendingReplacement::Kind::kExisting: step = commit_at(pending, scratch); break;
      case PendingReplacement::Kind::kNew: step = commit_new(pending, scratch); break;
      case PendingReplacement::Kind::kThroughLink: step = commit_through_link(pending, scratch); break;
    }
    // Found otherwise than it was: an existing page now, or none.
    if (pending.kind == PendingReplacement::Kind::kNew) pending.kind = PendingReplacement::Kind::kExisting;
  }
  return step == Step::kDone;
}

bool close_output(OutputFile& output, bool keep) {
  PendingReplacement* const pending = output.pending;
  output.pending = nullptr;
  bool written = std::fflush(output.stream) == 0 && std::ferror(output.stream) == 0;
  const bool committed = pending != nullptr && keep && written && commit(*pending, fileno(output.stream));
  written = std::fclose(output.stream) == 0 && written;  // flushes: may fail too
  output.stream = nullptr;
  if (pending == nullptr) return written;
  if (pending->directory >= 0) close(pending->directory);
  delete pending;
  return written && (committed || !keep);
}
