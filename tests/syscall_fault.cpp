// Runs a command on a system that fails in one way, for the output file's
// rows: a seccomp filter makes the kernel answer some calls with an error, as a
// system or a disk that cannot do them would.
//   syscall_fault tmpfile COMMAND...  every open of a file with no name (O_TMPFILE)
//                                     fails with EOPNOTSUPP, as where the system
//                                     has no such file
//   syscall_fault fsync COMMAND...    every fsync fails with EIO, as on a failing disk
// Exits 77 where no filter can be installed (qemu-user, a kernel without seccomp).

#include <errno.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#endif

constexpr unsigned kTmpfileBit = 020000000;  // O_TMPFILE without O_DIRECTORY

sock_filter load(unsigned offset) { return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset); }
sock_filter answer(unsigned value) { return BPF_STMT(BPF_RET | BPF_K, value); }
// Goes on with the next instruction when the loaded word equals [value], else skips [skip].
sock_filter if_equal(unsigned value, unsigned char skip) { return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, skip); }

// Fails the call [number] with [error] when the flags in its argument [flags] have [bit].
void fail_with_flag(std::vector<sock_filter>& program, long number, unsigned flags, unsigned bit, int error) {
  program.push_back(load(offsetof(seccomp_data, nr)));
  program.push_back(if_equal(static_cast<unsigned>(number), 3));
  program.push_back(load(static_cast<unsigned>(offsetof(seccomp_data, args) + flags * sizeof(__u64))));
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, bit, 0, 1));
  program.push_back(answer(SECCOMP_RET_ERRNO | static_cast<unsigned>(error)));
}

void fail_always(std::vector<sock_filter>& program, long number, int error) {
  program.push_back(load(offsetof(seccomp_data, nr)));
  program.push_back(if_equal(static_cast<unsigned>(number), 1));
  program.push_back(answer(SECCOMP_RET_ERRNO | static_cast<unsigned>(error)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fputs("usage: syscall_fault tmpfile|fsync COMMAND...\n", stderr);
    return 2;
  }
  // Calls of another architecture's numbering are let through.
  std::vector<sock_filter> program = {load(offsetof(seccomp_data, arch)), BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
                                      answer(SECCOMP_RET_ALLOW)};
  if (strcmp(argv[1], "tmpfile") == 0) {
    fail_with_flag(program, SYS_openat, 2, kTmpfileBit, EOPNOTSUPP);
#ifdef SYS_open
    fail_with_flag(program, SYS_open, 1, kTmpfileBit, EOPNOTSUPP);
#endif
  } else if (strcmp(argv[1], "fsync") == 0) {
    fail_always(program, SYS_fsync, EIO);
  } else {
    fprintf(stderr, "syscall_fault: no fault called %s\n", argv[1]);
    return 2;
  }
  program.push_back(answer(SECCOMP_RET_ALLOW));
  const sock_fprog filter = {static_cast<unsigned short>(program.size()), program.data()};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
    fprintf(stderr, "syscall_fault: cannot install a seccomp filter: %s\n", strerror(errno));
    return 77;
  }
  execvp(argv[2], argv + 2);
  fprintf(stderr, "syscall_fault: cannot run %s: %s\n", argv[2], strerror(errno));
  return 127;
}
