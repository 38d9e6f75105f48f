// Naming, opening and the temporary file, on Windows: names are wide strings;
// the program's arguments come as UTF-8 (see main.cpp), so that a name outside
// the ANSI code page can be opened.

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "cli/output_file.h"
#include "cli/output_windows.h"

std::string utf8_of(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  result.resize(static_cast<std::size_t>(size - 1));
  return result;
}

FileId id_of_handle(HANDLE handle) {
  FileId id;
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return id;
  id.exists = true;
  id.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  id.regular = GetFileType(handle) == FILE_TYPE_DISK && !id.directory;
  id.device = info.dwVolumeSerialNumber;
  id.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  id.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return id;
}

FileId id_of_name(const std::wstring& name) {
  // Opened for its attributes only, so every spelling of the name the file
  // system accepts ("IN.C", ".\in.c") reaches the same file.
  const HANDLE handle = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const FileId id = id_of_handle(handle);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return id;
}

HANDLE open_page(const std::wstring& name) {
  return CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

namespace {

std::wstring wide_of(const char* text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (size <= 0) return {};
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), size);
  result.resize(static_cast<std::size_t>(size - 1));
  return result;
}

HANDLE handle_of(std::FILE* stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

FileId id_of_stream(std::FILE* stream) { return id_of_handle(handle_of(stream)); }

// A console's output: the one character device that takes console writes (of
// nothing, here), which need no more than the right to write.
bool is_console(HANDLE handle) {
  DWORD written = 0;
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
         WriteConsoleW(handle, L"", 0, &written, nullptr);
}

// Whether [name] opens to the console (CON, CONOUT$ ...); asked only of what
// is no file, since the question opens it for writing.
bool names_console(const std::wstring& name) {
  const HANDLE handle =
      CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool console = is_console(handle);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return console;
}

// An interrupted run (Ctrl+C, Ctrl+Break, the console closed) removes its
// temporary file, then ends as it would have.
// The handler runs in a thread of its own: the lock keeps it waiting while the
// file is made and its name recorded, and while the page is being written, so
// that it never finds a file it does not know of yet, nor ends the run between
// the page's first byte and its last.
wchar_t guarded_name[MAX_PATH * 2];
SRWLOCK guarded_lock = SRWLOCK_INIT;

BOOL WINAPI remove_temporary(DWORD) {
  AcquireSRWLockExclusive(&guarded_lock);
  if (guarded_name[0] != L'\0') DeleteFileW(guarded_name);
  ReleaseSRWLockExclusive(&guarded_lock);
  return FALSE;
}

void guard_temporary(const std::wstring& name) {
  if (name.size() >= sizeof guarded_name / sizeof guarded_name[0]) return;
  std::wmemcpy(guarded_name, name.c_str(), name.size() + 1);
}

void unguard_temporary() {
  SetConsoleCtrlHandler(remove_temporary, FALSE);
  AcquireSRWLockExclusive(&guarded_lock);
  guarded_name[0] = L'\0';
  ReleaseSRWLockExclusive(&guarded_lock);
}

int create_exclusive(const std::wstring& name) {
  return _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT, _S_IREAD | _S_IWRITE);
}

// A temporary file beside [target], or else in the system's temporary folder;
// -1 when neither can be made, or when a new file could not be made beside it
// either.
int create_temporary(const std::wstring& target, bool target_exists, std::wstring& temporary) {
  const std::wstring pid = std::to_wstring(_getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target + L".colorune-" + pid + (attempt > 0 ? L"-" + std::to_wstring(attempt) : L"") + L".tmp";
    const int fd = create_exclusive(temporary);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;  // taken: another name
  }
  // A new file the folder refuses (or a folder that is not there) could not be
  // made at the end either.
  if (!target_exists && (errno == ENOENT || errno == EACCES || errno == ENOSPC)) return -1;
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = std::wstring(folder) + L"colorune-" + pid + (attempt > 0 ? L"-" + std::to_wstring(attempt) : L"") + L".tmp";
    const int fd = create_exclusive(temporary);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Standard output or error, named: written through it as it stands. A copy of
// its descriptor, so that messages can still be written after the output is
// closed.
OpenResult open_stream(std::FILE* stream, std::FILE* input, OutputFile& output) {
  if (_fileno(stream) != _fileno(input) && is_the_input(id_of_stream(stream), id_of_stream(input))) {
    return OpenResult::kIsInput;
  }
  std::fflush(stream);
  const int copy = _dup(_fileno(stream));
  if (copy < 0) return OpenResult::kFailed;
  output.stream = _fdopen(copy, "w");
  if (output.stream == nullptr) {
    _close(copy);
    return OpenResult::kFailed;
  }
  return OpenResult::kOpened;
}

}  // namespace

HeldSignals::HeldSignals() { AcquireSRWLockExclusive(&guarded_lock); }

HeldSignals::~HeldSignals() { ReleaseSRWLockExclusive(&guarded_lock); }

void hold_standard_descriptors() {}

std::FILE* open_input_file(const char* name) { return _wfopen(wide_of(name).c_str(), L"r"); }

OpenResult open_output_file(const char* name, std::FILE* input, OutputFile& output) {
  if (*name == '\0') return OpenResult::kFailed;  // no file has an empty name
  const std::wstring target = wide_of(name);
  const FileId existing = id_of_name(target);
  // The file, or the console, that standard output or error already is.
  const bool console = !existing.regular && !existing.directory && names_console(target);
  for (std::FILE* stream : {stdout, stderr}) {
    if (same_file(existing, id_of_stream(stream)) || (console && is_console(handle_of(stream)))) {
      return open_stream(stream, input, output);
    }
  }
  if (same_file(existing, id_of_stream(input))) return OpenResult::kIsInput;
  if (existing.directory) return OpenResult::kFailed;
  if (console || (existing.exists && !existing.regular)) {  // a device, such as NUL or CON
    output.stream = _wfopen(target.c_str(), L"w");
    return output.stream != nullptr ? OpenResult::kOpened : OpenResult::kFailed;
  }
  // An existing page is opened for writing as the shell opens it, without
  // emptying it: a file the user may not write is refused here.
  if (existing.exists) {
    const HANDLE page = open_page(target);
    if (page == INVALID_HANDLE_VALUE) return OpenResult::kFailed;
    CloseHandle(page);
  }
  std::wstring temporary;
  SetConsoleCtrlHandler(remove_temporary, TRUE);
  int fd = -1;
  {
    const HeldSignals held;
    fd = create_temporary(target, existing.exists, temporary);
    if (fd >= 0) guard_temporary(temporary);
  }
  output.stream = fd >= 0 ? _wfdopen(fd, L"w") : nullptr;
  if (output.stream == nullptr) {
    if (fd >= 0) {
      _close(fd);
      DeleteFileW(temporary.c_str());
    }
    unguard_temporary();
    return OpenResult::kFailed;
  }
  output.pending = new PendingReplacement{temporary, target};
  return OpenResult::kOpened;
}

OpenResult open_standard_output(std::FILE* input, OutputFile& output) {
  // When standard output was closed, the input may have been given its number:
  // then there is no output to check, and writing fails.
  if (_fileno(stdout) != _fileno(input) && is_the_input(id_of_stream(stdout), id_of_stream(input))) {
    return OpenResult::kIsInput;
  }
  output.stream = stdout;
  return OpenResult::kOpened;
}

bool close_output(OutputFile& output, bool keep) {
  PendingReplacement* const pending = output.pending;
  output.pending = nullptr;
  bool written = std::fflush(output.stream) == 0 && std::ferror(output.stream) == 0;
  // The new file is on disk before it takes the page's place.
  if (pending != nullptr && keep && written) written = FlushFileBuffers(handle_of(output.stream)) != 0;
  written = std::fclose(output.stream) == 0 && written;  // flushes: may fail too
  output.stream = nullptr;
  if (pending == nullptr) return written;
  const bool committed = keep && written && commit(*pending);
  {
    const HeldSignals held;
    DeleteFileW(pending->temporary.c_str());  // gone already when it was moved
    guarded_name[0] = L'\0';
  }
  SetConsoleCtrlHandler(remove_temporary, FALSE);
  delete pending;
  return written && (committed || !keep);
}
