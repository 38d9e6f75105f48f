/* A program built as Microsoft's compiler and linker build one, against
   colorune.lib, the import library the Windows zip has for them: with no C
   run-time library of its own, the few Windows functions it needs declared
   here. It converts its standard input with line numbers and the modern
   reading (-l -m), fed in pieces of 1000 bytes with a flush after each, to
   standard output; exit status 1 on a failure, 2 when the DLL's version is not
   the header's. */

#include <colorune.h>

typedef void *HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall ReadFile(HANDLE file, void *bytes, unsigned long count, unsigned long *read,
                                             void *overlapped);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void *bytes, unsigned long count,
                                              unsigned long *written, void *overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned status);
#define STD_INPUT_HANDLE ((unsigned long)-10)
#define STD_OUTPUT_HANDLE ((unsigned long)-11)

static char piece[1000];

static int write_out(void *out, const char *bytes, size_t count) {
  unsigned long written = 0;
  return !WriteFile(out, bytes, (unsigned long)count, &written, 0) || written != count;
}

void __stdcall start(void) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  colorune_converter *converter = 0;
  unsigned long count = 0;
  int status;
  if (colorune_version_number() != COLORUNE_VERSION_NUMBER) ExitProcess(2);
  status = colorune_converter_new(COLORUNE_LINE_NUMBERS | COLORUNE_MODERN, COLORUNE_DEFAULT_TAB_WIDTH, write_out,
                                  GetStdHandle(STD_OUTPUT_HANDLE), &converter);
  while (status == COLORUNE_OK && ReadFile(in, piece, sizeof piece, &count, 0) && count > 0) {
    status = colorune_converter_feed(converter, piece, count);
    if (status == COLORUNE_OK) status = colorune_converter_flush(converter);
  }
  if (status == COLORUNE_OK) status = colorune_converter_finish(converter);
  colorune_converter_free(converter);
  ExitProcess(status == COLORUNE_OK ? 0 : 1);
}
