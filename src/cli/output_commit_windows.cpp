// The commit, on Windows: ReplaceFileW where it changes nothing but the
// content, with a backup of the page beside it from which a failure is put
// right; else the content copied into the page in place, as on POSIX. Every
// path takes one lock and looks again whether the name still leads to what it
// locked.

#include <process.h>
#include <windows.h>
#include <aclapi.h>  // after windows.h

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "cli/output_windows.h"

namespace {

// How often the commit starts again when the page changed under its lock.
constexpr int kAttempts = 100;

enum class Step { kDone, kFailed, kAgain };

// Copies bytes between files in pieces of this size: after the conversion, so
// the conversion's memory stays as it was.
char copy_buffer[1 << 16];

// Every run that writes into or replaces a page locks one byte of it far past
// any end: a lock on Windows keeps others from the bytes it covers, and readers
// must go on reading the page.
struct Lock {
  HANDLE file;
  OVERLAPPED at{};
  bool held;
  explicit Lock(HANDLE locked) : file(locked) {
    at.Offset = 0xFFFFFFFE;
    at.OffsetHigh = 0x7FFFFFFF;
    held = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
  }
  ~Lock() {
    if (held) UnlockFileEx(file, 0, 1, 0, &at);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

// Whether the files [a] and [b] have the same owner: replacing one by the
// other changes it otherwise.
bool same_owner(HANDLE a, HANDLE b) {
  PSID owner_a = nullptr;
  PSID owner_b = nullptr;
  PSECURITY_DESCRIPTOR held_a = nullptr;
  PSECURITY_DESCRIPTOR held_b = nullptr;
  const bool same =
      GetSecurityInfo(a, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner_a, nullptr, nullptr, nullptr, &held_a) ==
          ERROR_SUCCESS &&
      GetSecurityInfo(b, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner_b, nullptr, nullptr, nullptr, &held_b) ==
          ERROR_SUCCESS &&
      EqualSid(owner_a, owner_b);
  LocalFree(held_a);
  LocalFree(held_b);
  return same;
}

// Whether ReplaceFileW changes nothing of [page] but its content: one link, the
// owner the new file has, on the same volume. (It keeps the page's attributes,
// security and streams itself.)
bool replace_keeps_all(const PendingReplacement& pending, HANDLE page) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(page, &info) || info.nNumberOfLinks != 1) return false;
  const HANDLE temporary = CreateFileW(pending.temporary.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
  if (temporary == INVALID_HANDLE_VALUE) return false;
  const bool same = id_of_handle(temporary).device == info.dwVolumeSerialNumber && same_owner(page, temporary);
  CloseHandle(temporary);
  return same;
}

// ReplaceFileW, keeping the page under [backup] until it is done. In a build
// for the tests (COLORUNE_TEST_HOOKS) with COLORUNE_FAULT=replace in the
// environment: the failure Microsoft documents for a new file that cannot be
// moved (a scanner holding it open), the page gone from its name.
bool replace_file(const PendingReplacement& pending, const std::wstring& backup) {
#ifdef COLORUNE_TEST_HOOKS
  const wchar_t* const fault = _wgetenv(L"COLORUNE_FAULT");
  if (fault != nullptr && std::wcscmp(fault, L"replace") == 0) {
    MoveFileExW(pending.target.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING);
    SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    return false;
  }
#endif
  return ReplaceFileW(pending.target.c_str(), pending.temporary.c_str(), backup.c_str(),
                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
}

// After a failed ReplaceFileW, the page [page] under its name again: moved back
// from [backup] where the name lost it, and the backup gone. False where that
// cannot be done; the backup then stays, holding the page.
bool put_back(const PendingReplacement& pending, const std::wstring& backup, const FileId& page) {
  if (!same_file(id_of_name(pending.target), page)) {
    if (!same_file(id_of_name(backup), page) ||
        !MoveFileExW(backup.c_str(), pending.target.c_str(), MOVEFILE_WRITE_THROUGH)) {
      return false;
    }
  }
  DeleteFileW(backup.c_str());  // a copy of the page ReplaceFileW made, if any
  return true;
}

// Whether the file system keeps room reserved for writes over the file's own
// clusters: NTFS, for a file neither compressed nor sparse.
bool reserves_for_overwrite(HANDLE page) {
  wchar_t system[MAX_PATH + 1];
  FILE_BASIC_INFO basic{};
  return GetVolumeInformationByHandleW(page, nullptr, 0, nullptr, nullptr, nullptr, system, MAX_PATH + 1) &&
         std::wcscmp(system, L"NTFS") == 0 && GetFileInformationByHandleEx(page, FileBasicInfo, &basic, sizeof basic) &&
         (basic.FileAttributes & (FILE_ATTRIBUTE_COMPRESSED | FILE_ATTRIBUTE_SPARSE_FILE)) == 0;
}

// Reserves room for [size] bytes in [page] without changing its content; a
// disk without the room refuses before the page is touched.
bool reserve_room(const std::wstring& target, HANDLE page, LARGE_INTEGER size) {
  if (!reserves_for_overwrite(page)) return false;
  const std::size_t slash = target.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"." : target.substr(0, slash + 1);
  ULARGE_INTEGER room{};
  FILE_STANDARD_INFO now{};
  if (!GetDiskFreeSpaceExW(folder.c_str(), &room, nullptr, nullptr) ||
      room.QuadPart < static_cast<ULONGLONG>(size.QuadPart) ||
      !GetFileInformationByHandleEx(page, FileStandardInfo, &now, sizeof now)) {
    return false;
  }
  if (size.QuadPart <= now.AllocationSize.QuadPart) return true;
  FILE_ALLOCATION_INFO wanted{};
  wanted.AllocationSize = size;
  return SetFileInformationByHandle(page, FileAllocationInfo, &wanted, sizeof wanted) != 0;
}

// The converted bytes copied into the page in place: its identity, links and
// security stay. Room first; then no console signal ends the run between the
// first byte and the page flushed to disk.
bool copy_in_place(const PendingReplacement& pending, HANDLE to) {
  const HANDLE from = CreateFileW(pending.temporary.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (from == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(from, &size) && reserve_room(pending.target, to, size);
  if (ok) {
    const HeldSignals held;
    LARGE_INTEGER start{};
    ok = SetFilePointerEx(to, start, nullptr, FILE_BEGIN);
    DWORD got = 0;
    while (ok && ReadFile(from, copy_buffer, sizeof copy_buffer, &got, nullptr) && got > 0) {
      DWORD put = 0;
      ok = WriteFile(to, copy_buffer, got, &put, nullptr) && put == got;
    }
    ok = ok && SetFilePointerEx(to, size, nullptr, FILE_BEGIN) && SetEndOfFile(to) && FlushFileBuffers(to);
  }
  CloseHandle(from);
  return ok;
}

// Commits into the existing page [page], which is locked here.
Step commit_existing(const PendingReplacement& pending, HANDLE page) {
  const Lock lock(page);
  if (!lock.held) return Step::kFailed;
  const FileId id = id_of_handle(page);
  if (!same_file(id_of_name(pending.target), id)) return Step::kAgain;
  if (replace_keeps_all(pending, page)) {
    const std::wstring backup = pending.target + L".colorune-" + std::to_wstring(_getpid()) + L".bak";
    const HeldSignals held;
    if (replace_file(pending, backup)) {
      DeleteFileW(backup.c_str());  // the old page, gone once this run lets go of it
      return Step::kDone;
    }
    if (!put_back(pending, backup, id)) return Step::kFailed;
  }
  return copy_in_place(pending, page) ? Step::kDone : Step::kFailed;
}

// A page not there yet: the new file moved in under its name (never over a
// page another run made meanwhile, which is replaced instead), or copied from
// the temporary folder on another volume.
Step commit_new(const PendingReplacement& pending) {
  const HeldSignals held;
  if (MoveFileExW(pending.temporary.c_str(), pending.target.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
    return Step::kDone;
  }
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Step::kAgain : Step::kFailed;
}

}  // namespace

bool commit(const PendingReplacement& pending) {
  Step step = Step::kAgain;
  for (int attempt = 0; attempt < kAttempts && step == Step::kAgain; ++attempt) {
    const HANDLE page = open_page(pending.target);
    if (page == INVALID_HANDLE_VALUE) {
      step = GetLastError() == ERROR_FILE_NOT_FOUND ? commit_new(pending) : Step::kFailed;
    } else {
      step = commit_existing(pending, page);
      CloseHandle(page);
    }
  }
  return step == Step::kDone;
}
