// What the kernel says of a file, on POSIX systems: a rename replaces the page
// only where that changes nothing but the content. The page is compared with
// the new file as the kernel reports both (status, inode flags, project and
// extent hints, every extended attribute), not against a list of what the
// program knows about; where an answer is unknown, the rename is not taken.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "cli/output_posix.h"

#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#endif

namespace {

// An answer that says the file system has no such thing at all.
bool has_none(int error) { return error == ENOTTY || error == EOPNOTSUPP || error == ENOTSUP; }

#if defined(__linux__)
// Flags by which a file system tells how it lays out the bytes; it sets them
// itself, and a rename may change them without changing the file for anyone.
constexpr int kLayoutFlags = FS_EXTENT_FL | FS_INLINE_DATA_FL | FS_HUGE_FILE_FL | FS_EOFBLOCKS_FL;
constexpr unsigned kLayoutXflags = FS_XFLAG_PREALLOC | FS_XFLAG_HASATTR;
// No more than this of extended attributes is compared; a file with more is
// written in place.
constexpr std::size_t kAttributeBytes = 1 << 18;
#endif

struct Attributes {
  struct stat status {};
  int flags = 0;  // chattr's, without kLayoutFlags; 0 where there are none
#if defined(__linux__)
  struct fsxattr hints {};  // project, extent size hints, XFS's flags
#endif
  std::vector<std::pair<std::string, std::string>> extended;  // sorted by name
};

// What the kernel says of [fd]; false where an answer is unknown.
bool read_attributes(int fd, Attributes& a) {
  if (fstat(fd, &a.status) != 0) return false;
#if defined(__linux__)
  if (ioctl(fd, FS_IOC_GETFLAGS, &a.flags) != 0) {
    if (!has_none(errno)) return false;
    a.flags = 0;
  }
  a.flags &= ~kLayoutFlags;
  if (ioctl(fd, FS_IOC_FSGETXATTR, &a.hints) != 0) {
    if (!has_none(errno)) return false;
    a.hints = {};
  }
  a.hints.fsx_xflags &= ~kLayoutXflags;
  a.hints.fsx_nextents = 0;
  static char names[kAttributeBytes / 4];
  const ssize_t length = flistxattr(fd, names, sizeof names);
  if (length < 0) return has_none(errno);
  std::size_t total = 0;
  for (const char* name = names; name < names + length; name += std::char_traits<char>::length(name) + 1) {
    static char value[1 << 16];
    const ssize_t size = fgetxattr(fd, name, value, sizeof value);
    if (size < 0) return false;
    total += static_cast<std::size_t>(size);
    if (total > kAttributeBytes) return false;
    a.extended.emplace_back(name, std::string(value, static_cast<std::size_t>(size)));
  }
  std::sort(a.extended.begin(), a.extended.end());
#endif
  return true;
}

bool same_attributes(const Attributes& a, const Attributes& b) {
  if (a.status.st_uid != b.status.st_uid || a.status.st_gid != b.status.st_gid ||
      (a.status.st_mode & 07777) != (b.status.st_mode & 07777) || a.flags != b.flags || a.extended != b.extended) {
    return false;
  }
#if defined(__linux__)
  return a.hints.fsx_xflags == b.hints.fsx_xflags && a.hints.fsx_extsize == b.hints.fsx_extsize &&
         a.hints.fsx_projid == b.hints.fsx_projid && a.hints.fsx_cowextsize == b.hints.fsx_cowextsize;
#else
  return true;
#endif
}

// Gives [scratch] what the user may give it of [page]: owner and group (the
// owner first: a change of owner clears set-id bits), mode, inode flags (all
// but append-only and immutable, which would keep it from being renamed).
void give_attributes(int scratch, const Attributes& page, const Attributes& now) {
  if (now.status.st_uid != page.status.st_uid || now.status.st_gid != page.status.st_gid) {
    fchown(scratch, page.status.st_uid, page.status.st_gid);
  }
  fchmod(scratch, page.status.st_mode & 07777);
#if defined(__linux__)
  if (page.flags != now.flags) {
    int flags = 0;
    if (ioctl(scratch, FS_IOC_GETFLAGS, &flags) != 0) return;
    flags = (flags & kLayoutFlags) | (page.flags & ~(FS_APPEND_FL | FS_IMMUTABLE_FL));
    ioctl(scratch, FS_IOC_SETFLAGS, &flags);
  }
#endif
}

}  // namespace

bool has_privileges(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || (status.st_mode & (S_ISUID | S_ISGID)) != 0) return true;
#if defined(__linux__)
  // A file opened as a place alone (O_PATH) is asked through its link in /proc.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  ssize_t size = fgetxattr(fd, "security.capability", nullptr, 0);
  if (size < 0 && errno == EBADF) size = getxattr(self.c_str(), "security.capability", nullptr, 0);
  return size >= 0 || (errno != ENODATA && !has_none(errno));
#else
  return false;
#endif
}

bool entries_removable(int directory) {
#if defined(__linux__)
  int flags = 0;
  if (ioctl(directory, FS_IOC_GETFLAGS, &flags) != 0) return has_none(errno);
  return (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) == 0;
#else
  (void)directory;
  return true;
#endif
}

bool rename_keeps_all(int page, int scratch) {
  Attributes wanted;
  Attributes now;
  if (!read_attributes(page, wanted) || wanted.status.st_nlink != 1 || !read_attributes(scratch, now)) return false;
  if (same_attributes(wanted, now)) return true;
  give_attributes(scratch, wanted, now);
  Attributes given;
  return read_attributes(scratch, given) && same_attributes(wanted, given);
}
