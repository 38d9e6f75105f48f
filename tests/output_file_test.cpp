// The -o file as careful editors replace theirs: the kernel resolves its name,
// a failed run touches nothing, a successful one changes nothing of the file
// but its content (inode, links, owner, group, mode, ACL, flags) and is on disk
// when it says so, no temporary file outlives the run, runs at once end with
// one run's whole page, and any name of a standard stream is written through as
// it stands. Each row sets up a case, runs the real program, and checks what is
// left on disk. Each row is a test of its own: one the machine cannot run (no
// root, setfacl, loop device, a tool, or a sysctl it may not set) is skipped,
// with its reason.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>

#include "run_program.h"

namespace {

// Helpers for the rows: meta prints what a replacement must keep (links, mode,
// owner, group, ACL), same_file the inode too, for the cases where the content
// must go into the file in place; cannot_open tells M2 on standard error, and
// $m11 is M11; as_nobody runs a command as an unprivileged user, member as one
// in the group colorunetest; $bad is an input that opens but cannot be read,
// for a run that fails after opening its output. skip ends a row the machine
// cannot run, with the reason; at_exit undoes what a row set up (a mount, a
// sysctl) however it ends; disk mounts a fresh file system of type $1 and $3
// MB on $2 (ext4 for ext4), fill leaves one 6 MB free; big C N prints N MB of
// the character C; wait_until waits for the condition $1 at most a minute,
// and fails saying it waited for $2; running tells whether the run $1 goes on;
// wait_for_scratch waits until it has made its temporary file. $syscall_fault
// runs a command with some system calls failing (tests/syscall_fault.cpp).
const char* const kPrelude = R"sh(
set -u
fail() { echo "FAILED: $*"; exit 1; }
skip() { echo "skip: $*"; exit 0; }
cleanups=:
at_exit() { cleanups="$1; $cleanups"; trap "$cleanups" EXIT; }
meta() { stat -c '%h %a %u %g' "$1"; getfacl -cp "$1" 2>/dev/null; }
same_file() { stat -c '%i' "$1"; meta "$1"; }
m2=$(printf '[ERROR] \217o\227\315\203t\203@\203C\203\213\202\360\212J'; printf '\202\257\202\334\202\271\202\361\202\305\202\265\202\275\201B')
cannot_open() { [ "$(cat "$1")" = "$m2" ]; }
m11=$(printf '[ERROR] \217o\227\315\203t\203@\203C\203\213\202\311\217\221\202\253\215\236\202\337\202\334'
  printf '\202\271\202\361\202\305\202\265\202\275\201B')
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
member() {
  groupadd -f colorunetest && gid=$(getent group colorunetest | cut -d: -f3) || skip "cannot add a group"
  setpriv --reuid=65534 --regid=65534 --groups="$gid" "$@"
}
disk() {
  command -v mkfs.$1 > /dev/null || skip "needs mkfs.$1"
  case $1 in ext*) options="-q -F -m 0" ;; *) options="-q -f" ;; esac
  truncate -s "$3M" "$2.img" && mkfs.$1 $options "$2.img" > /dev/null 2>&1 || skip "mkfs.$1 failed"
  mkdir "$2"; mount -o loop "$2.img" "$2" 2> /dev/null || skip "cannot mount a $1 image (no loop device?)"
  at_exit "umount '$PWD/$2' || umount -l '$PWD/$2'"
}
ext4() { command -v chattr > /dev/null || skip "needs chattr (e2fsprogs)"; disk ext4 "$1" "$2"; }
fill() { head -c $(($(df -B1 --output=avail "$1" | tail -1) - 6000000)) /dev/zero > "$1/filler"; sync; }
big() { head -c "$2"000000 /dev/zero | tr '\0' "$1"; }
# The program under an emulator (qemu-user; its start alone takes a tenth of a
# second) is given less work: scaled N M says N, or M there.
case $(head -c 2 "$colorune") in "#!") emulated=yes ;; *) emulated= ;; esac
scaled() { if [ -n "$emulated" ]; then echo "$2"; else echo "$1"; fi; }
wait_until() { local i=0; until eval "$1"; do [ $((i += 1)) -le 6000 ] || fail "waited a minute for $2"; sleep 0.01; done; }
running() { [ -e /proc/$1 ] && [ "$(cut -d' ' -f3 /proc/$1/stat 2> /dev/null)" != Z ]; }
wait_for_scratch() {
  wait_until "ls -l /proc/$1/fd 2> /dev/null | grep -Eq 'colorune-[0-9-]+\.tmp|\(deleted\)'" "the run's temporary file"
}
export bad=/proc/self/mem
chmod 755 .
printf 'int a;\n' > in.c
# The page: what the program writes to standard output for in.c.
page=$("$colorune" in.c)
)sh";

// Bits ORed into Row::needs. kRoot also requires setpriv, and kAcl requires setfacl and getfacl; a
// row whose needs are not met is skipped before any shell runs.
enum Needs { kNothing = 0, kRoot = 1, kAcl = 2 };

// One scenario: a shell script that sets up a case in a fresh directory, runs the real program and
// checks what is left on disk.
struct Row {
  // Also the test's name, once each byte that is not a letter or digit becomes "_". The names must
  // stay distinct after that mapping, or two rows would share one test name.
  const char* name;
  int needs;
  // Runs after kPrelude in its own shell. It ends by printing "ok", or "FAILED: ..." through fail,
  // or "skip: reason" through skip, and the test passes only on "ok" followed by a line feed.
  const char* script;  // prints "ok" when all is as it should be
};

// Most rows follow one pattern. A run with $bad, which opens but cannot be read, must leave the
// page as it was; a run with in.c must leave $page in it while keeping its inode, links and
// metadata as meta or same_file print them. A run that must be caught midway reads a FIFO: it
// blocks after making its temporary file until the script writes and closes the FIFO, and
// wait_for_scratch finds that file in /proc. Each row runs in its own shell and directory, with
// at_exit undoing mounts, sysctls and flags however the row ends.
const Row kRows[] = {
    {"a standard stream is written through as it stands", kNothing, R"sh(
      printf 'HEADER\n' > page.html
      "$colorune" in.c -o /dev/stdout >> page.html || fail "exit status"
      [ "$(cat page.html)" = "HEADER
$page" ] || fail "-o /dev/stdout >> page.html: $(cat page.html)"
      { echo HEADER; "$colorune" in.c -o /dev/fd/1; echo; echo FOOTER; } > p.html
      [ "$(cat p.html)" = "HEADER
$page
FOOTER" ] || fail "/dev/fd/1 between two lines: $(cat p.html)"
      { echo HEADER; "$colorune" in.c -o /proc/self/fd/1; } > q.html
      [ "$(cat q.html)" = "HEADER
$page" ] || fail "/proc/self/fd/1"
      echo LOG > log; "$colorune" in.c -o /dev/stderr 2>> log
      [ "$(cat log)" = "LOG
$page" ] || fail "/dev/stderr 2>> log"
      echo ok)sh"},
    {"a closed standard stream cannot be opened", kNothing, R"sh(
      "$colorune" in.c -o /dev/stdout >&- 2> err; status=$?
      [ $status -eq 1 ] && cannot_open err || fail "status $status"
      echo ok)sh"},
    {"an ACL stays, and nothing is widened", kAcl, R"sh(
      echo old > a.html; chmod 600 a.html; setfacl -m u:daemon:rw,g::---,o::--- a.html
      before=$(same_file a.html)
      "$colorune" in.c -o a.html || fail "exit status"
      [ "$(cat a.html)" = "$page" ] || fail "content"
      [ "$(same_file a.html)" = "$before" ] || fail "was: $before; is: $(same_file a.html)"
      echo ok)sh"},
    {"a group the user cannot give the new file stays", kRoot, R"sh(
      groupadd -f colorunetest; gid=$(getent group colorunetest | cut -d: -f3)
      chmod 777 .; echo old > g.html; chown root:colorunetest g.html; chmod 664 g.html
      before=$(same_file g.html)
      setpriv --reuid=65534 --regid=65534 --groups=$gid "$colorune" in.c -o g.html || fail "exit status"
      [ "$(cat g.html)" = "$page" ] || fail "content"
      [ "$(same_file g.html)" = "$before" ] || fail "was: $before; is: $(same_file g.html)"
      echo ok)sh"},
    {"hard links stay one file", kNothing, R"sh(
      echo old > a.c; ln a.c hard.c; before=$(same_file a.c)
      "$colorune" in.c -o a.c || fail "exit status"
      [ "$(cat hard.c)" = "$page" ] && [ "$(same_file a.c)" = "$before" ] || fail "$(same_file a.c) / $before"
      echo ok)sh"},
    {"a sticky directory, another user's file", kRoot, R"sh(
      mkdir sticky; chmod 1777 sticky; echo old > sticky/s.html; chmod 666 sticky/s.html
      before=$(same_file sticky/s.html)
      as_nobody "$colorune" in.c -o sticky/s.html || fail "exit status"
      [ "$(cat sticky/s.html)" = "$page" ] && [ "$(same_file sticky/s.html)" = "$before" ] || fail "$(meta sticky/s.html)"
      [ "$(ls -A sticky)" = "s.html" ] || fail "left: $(ls -A sticky)"
      echo ok)sh"},
    {"a single-file bind mount", kRoot, R"sh(
      mkdir m; echo host > host.html; echo old > m/out.html
      mount --bind host.html m/out.html 2>/dev/null || skip "cannot bind-mount a file"
      "$colorune" in.c -o m/out.html; status=$?
      umount m/out.html
      [ $status -eq 0 ] && [ "$(cat host.html)" = "$page" ] || fail "status $status: $(cat host.html)"
      echo ok)sh"},
    {"a read-only directory, a writable file", kRoot, R"sh(
      mkdir ro; echo old > ro/page.html; chmod 666 ro/page.html; chmod 555 ro
      as_nobody "$colorune" "$bad" -o ro/page.html 2> /dev/null && fail "a failed run gave 0"
      [ "$(cat ro/page.html)" = old ] || fail "a failed run changed the page"
      as_nobody "$colorune" in.c -o ro/page.html || fail "exit status"
      [ "$(cat ro/page.html)" = "$page" ] || fail "content"
      echo ok)sh"},
    {"a name too long for a temporary name beside it", kNothing, R"sh(
      n=$(printf 'n%.0s' $(seq 1 245)); echo old > "$n"; mkdir t
      TMPDIR=$PWD/t "$colorune" "$bad" -o "$n" 2> /dev/null && fail "a failed run gave 0"
      [ "$(cat "$n")" = old ] && [ -z "$(ls -A t)" ] || fail "failed run: $(cat "$n") / $(ls -A t)"
      TMPDIR=$PWD/t "$colorune" in.c -o "$n" || fail "exit status"
      [ "$(cat "$n")" = "$page" ] && [ -z "$(ls -A t)" ] || fail "content"
      echo ok)sh"},
    {"no free inodes", kRoot, R"sh(
      mkdir full; mount -t tmpfs -o size=1m,nr_inodes=3 tmpfs full 2>/dev/null || skip "cannot mount a tmpfs"
      echo old > full/page.html; i=0; while touch full/f$i 2>/dev/null; do i=$((i+1)); done
      "$colorune" "$bad" -o full/page.html 2> /dev/null; s1=$?; c1=$(cat full/page.html)
      "$colorune" in.c -o full/page.html; s2=$?; c2=$(cat full/page.html)
      # A new name is refused before converting, as one that cannot be opened.
      "$colorune" in.c -o full/new.html 2> err; s3=$?
      umount full
      [ $s1 -eq 1 ] && [ "$c1" = old ] || fail "failed run: $s1 $c1"
      [ $s2 -eq 0 ] && [ "$c2" = "$page" ] || fail "run: $s2 $c2"
      [ $s3 -eq 1 ] && cannot_open err || fail "a new name: $s3 $(cat err)"
      echo ok)sh"},
    {"the temporary name is taken", kNothing, R"sh(
      echo old > page.html
      sh -c 'ln -s nowhere "page.html.colorune-$$.tmp"; exec "$colorune" "$bad" -o page.html' 2> /dev/null
      [ "$(cat page.html)" = old ] || fail "a failed run changed the page"
      rm page.html.colorune-*.tmp
      sh -c 'ln -s nowhere "page.html.colorune-$$.tmp"; exec "$colorune" in.c -o page.html' || fail "exit status"
      [ "$(cat page.html)" = "$page" ] || fail "content"
      [ "$(ls -A | grep -c colorune)" -eq 1 ] && [ -L page.html.colorune-*.tmp ] || fail "left: $(ls -A)"
      echo ok)sh"},
    {"symbolic links that loop", kNothing, R"sh(
      ln -s lb la; ln -s la lb
      "$colorune" in.c -o la 2> err && fail "exit status 0"
      cannot_open err && [ -L la ] && [ -L lb ] || fail "$(ls -l la lb)"
      echo ok)sh"},
    {"a link to a file is followed, and stays a link", kNothing, R"sh(
      echo old > target.html; ln -s target.html link.html; before=$(meta target.html)
      "$colorune" in.c -o link.html || fail "exit status"
      [ -L link.html ] && [ "$(cat target.html)" = "$page" ] && [ "$(meta target.html)" = "$before" ] || fail "$(ls -l)"
      echo ok)sh"},
    {"every signal that ends the run removes the temporary file", kNothing, R"sh(
      for s in HUP INT TERM QUIT PIPE XCPU XFSZ ALRM VTALRM PROF USR1 USR2; do
        echo old > page.html; rm -f fifo; mkfifo fifo
        # A shell starts a command in the background with SIGINT and SIGQUIT
        # ignored, and an ignored signal stays ignored: back to the default.
        env --default-signal "$colorune" fifo -o page.html & pid=$!
        exec 3> fifo; printf 'int a;\n' >&3
        wait_for_scratch $pid
        kill -s $s $pid; sleep 0.1; exec 3>&-; wait $pid
        [ "$(cat page.html)" = old ] || fail "$s: the page changed"
        [ -z "$(ls -A | grep colorune-)" ] || fail "$s: left $(ls -A | grep colorune-)"
      done
      echo ok)sh"},
    {"a directory moved during the run", kNothing, R"sh(
      mkdir d1; echo old > d1/out.html; mkfifo fifo
      "$colorune" fifo -o d1/out.html & pid=$!
      exec 3> fifo; printf 'int a;\n' >&3
      wait_for_scratch $pid
      mv d1 d1moved; exec 3>&-
      wait $pid || fail "exit status"
      [ "$(cat d1moved/out.html)" = "$page" ] && [ "$(ls -A d1moved)" = out.html ] || fail "$(ls -A d1moved)"
      echo ok)sh"},
    {"any spelling of a standard stream is written through it", kNothing, R"sh(
      ln -s /proc/thread-self/fd/1 link
      for name in /proc/thread-self/fd/1 /proc/self//fd/1 /proc/self/./fd/1 /dev/fd/../fd/1 link; do
        printf 'log\n' > log.txt
        "$colorune" in.c -o $name >> log.txt || fail "$name: exit status"
        [ "$(cat log.txt)" = "log
$page" ] || fail "$name: $(cat log.txt)"
      done
      # A socket cannot be opened again by any name: still written through.
      for name in /dev/stdout /proc/thread-self/fd/1; do
        perl -MSocket -e 'socketpair(my $r, my $w, AF_UNIX, SOCK_STREAM, 0) or die;
          if (!fork) { close $r; open STDOUT, ">&", $w or die; exec @ARGV } close $w; print <$r>; wait; exit($? >> 8)' \
          "$colorune" in.c -o $name > socket.txt || fail "$name, a socket: exit status"
        [ "$(cat socket.txt)" = "$page" ] || fail "$name, a socket: $(cat socket.txt)"
      done
      echo ok)sh"},
    {"the kernel's rules for sticky directories hold", kRoot, R"sh(
      cd /proc/sys/fs 2> /dev/null && links=$(cat protected_symlinks) && regular=$(cat protected_regular) &&
        cd - > /dev/null || skip "no fs.protected_symlinks and fs.protected_regular"
      at_exit "echo $links > /proc/sys/fs/protected_symlinks; echo $regular > /proc/sys/fs/protected_regular"
      { echo 1 > /proc/sys/fs/protected_symlinks && echo 2 > /proc/sys/fs/protected_regular; } 2> /dev/null ||
        skip "cannot set fs.protected_symlinks and fs.protected_regular"
      daemon=$(id -u daemon) || skip "no user daemon"
      as_daemon() { setpriv --reuid=$daemon --regid=$daemon --clear-groups "$@"; }
      mkdir shared; chmod 1777 shared
      echo mine > mine.html; chown 65534:65534 mine.html; chmod 600 mine.html
      as_daemon ln -s "$PWD/mine.html" shared/link.html
      as_daemon sh -c 'echo planted > shared/planted.html; chmod 666 shared/planted.html'
      for name in link.html planted.html; do
        as_nobody "$colorune" in.c -o shared/$name 2> err && fail "$name: exit status 0"
        cannot_open err || fail "$name: $(cat err)"
      done
      [ "$(cat mine.html)" = mine ] && [ "$(cat shared/planted.html)" = planted ] || fail "a file was written"
      echo ok)sh"},
    {"a directory's default ACL widens no page", kAcl, R"sh(
      mkdir priv; setfacl -m d:u::rw,d:g::-,d:o::-,d:u:daemon:rw priv
      : > priv/shell.html
      "$colorune" in.c -o priv/new.html || fail "exit status"
      [ "$(meta priv/new.html)" = "$(meta priv/shell.html)" ] ||
        fail "new: $(meta priv/new.html); the shell's: $(meta priv/shell.html)"
      echo old > priv/old.html; setfacl -b priv/old.html; chmod 640 priv/old.html; before=$(meta priv/old.html)
      "$colorune" in.c -o priv/old.html || fail "exit status"
      [ "$(cat priv/old.html)" = "$page" ] && [ "$(meta priv/old.html)" = "$before" ] ||
        fail "was: $before; is: $(meta priv/old.html)"
      echo ok)sh"},
    {"a full disk leaves a page with two links as it was", kRoot, R"sh(
      ext4 disk 16
      printf 'old page\n' > disk/page.html; ln disk/page.html disk/link.html
      big '<' 1 > big.c  # a page of 4 MB, with room for it once but not twice
      fallocate -l $(($(df -B1 --output=avail disk | tail -1) - 6000000)) disk/filler
      before=$(stat -c '%i %h %s %Y' disk/page.html)
      "$colorune" big.c -o disk/page.html 2> /dev/null && fail "exit status 0"
      [ "$(cat disk/page.html)" = "old page" ] && [ "$(stat -c '%i %h %s %Y' disk/page.html)" = "$before" ] ||
        fail "was: $before; is: $(stat -c '%i %h %s %Y' disk/page.html)"
      [ "$(stat -c %b disk/page.html)" -lt 100 ] || fail "the room reserved kept: $(stat -c %b disk/page.html) blocks"
      [ -z "$(ls -A disk | grep colorune)" ] || fail "left: $(ls -A disk)"
      echo ok)sh"},
    {"a signal during the last copy leaves a whole page or none", kNothing, R"sh(
      big '&' 8 > big.c  # a page of 40 MB
      first=$("$colorune" big.c | head -c 5)  # the page's first bytes
      echo old > page.html; ln page.html link.html
      env --default-signal "$colorune" big.c -o page.html & pid=$!
      wait_until '[ "$(head -c 5 page.html)" = "$first" ] || ! running $pid' "the run to begin the page, or to end"
      kill $pid; wait $pid
      "$colorune" big.c | cmp -s - page.html || fail "in place: neither page, $(stat -c %s page.html) bytes"
      # A new page whose temporary file is in TMPDIR, its name too long for one beside it.
      n=$(printf 'n%.0s' $(seq 1 245)); mkdir t
      TMPDIR=$PWD/t env --default-signal "$colorune" big.c -o "$n" & pid=$!
      wait_until '[ -e "$n" ] || ! running $pid' "the new page, or the run's end"
      kill $pid; wait $pid
      [ ! -e "$n" ] || "$colorune" big.c | cmp -s - "$n" || fail "a new page, partial: $(stat -c %s "$n") bytes"
      [ -z "$(ls -A t)" ] && [ -z "$(ls -A | grep colorune-)" ] || fail "left: $(ls -A t) $(ls -A | grep colorune-)"
      echo ok)sh"},
    {"two runs at once onto a page with two links", kNothing, R"sh(
      big '&' 8 > a.c; big '<' 2 > b.c  # pages of 40 and 8 MB
      echo old > page.html; ln page.html link.html
      for try in 1 2 3; do
        rm -f fa fb; mkfifo fa fb
        "$colorune" fa -o page.html & p1=$!
        "$colorune" fb -o page.html & p2=$!
        exec 3> fa 4> fb
        cat a.c >&3 & c1=$!
        cat b.c >&4 & c2=$!
        wait $c1 $c2; exec 3>&- 4>&-  # both inputs end at once
        wait $p1 && wait $p2 || fail "exit status"
        "$colorune" a.c | cmp -s - page.html || "$colorune" b.c | cmp -s - page.html || fail "try $try: neither page"
      done
      echo ok)sh"},
    {"inode flags stay", kRoot, R"sh(
      ext4 disk 8
      echo old > disk/page.html; chattr +d +A disk/page.html; before=$(lsattr disk/page.html)
      "$colorune" in.c -o disk/page.html || fail "exit status"
      [ "$(cat disk/page.html)" = "$page" ] && [ "$(lsattr disk/page.html)" = "$before" ] ||
        fail "$(lsattr disk/page.html)"
      echo ok)sh"},
    {"append-only files and directories", kRoot, R"sh(
      ext4 disk 8
      mkdir disk/d t; echo old > disk/d/page.html; chattr +a disk/d
      at_exit "chattr -a '$PWD/disk/d'"
      for name in page.html new.html; do
        TMPDIR=$PWD/t "$colorune" in.c -o disk/d/$name || fail "$name: exit status"
        [ "$(cat disk/d/$name)" = "$page" ] || fail "$name: content"
      done
      TMPDIR=$PWD/t "$colorune" "$bad" -o disk/d/failed.html 2> /dev/null && fail "a failed run gave 0"
      [ "$(ls -A disk/d | tr '\n' ' ')" = "new.html page.html " ] && [ -z "$(ls -A t)" ] ||
        fail "left: $(ls -A disk/d t)"
      # A page that can only be appended to, or not written at all, is refused before converting.
      for flag in a i; do
        echo old > disk/$flag.html; chattr +$flag disk/$flag.html; at_exit "chattr -$flag '$PWD/disk/$flag.html'"
        "$colorune" in.c -o disk/$flag.html 2> err && fail "+$flag: exit status 0"
        cannot_open err && [ "$(cat disk/$flag.html)" = old ] || fail "+$flag: $(cat err)"
      done
      echo ok)sh"},
    {"a directory as input cannot be opened", kNothing, R"sh(
      mkdir adir; echo old > page.html
      "$colorune" missing.c 2> want
      for out in "" "-o page.html"; do
        "$colorune" adir $out > stdout 2> err && fail "exit status 0"
        [ ! -s stdout ] && cmp -s want err && [ "$(cat page.html)" = old ] || fail "$out: $(cat stdout err)"
      done
      echo ok)sh"},
    // The rows below each did harm to the program before the output file had
    // one protocol; the last three are what its own review tried.
    {"a full disk and a copy in place that cannot reserve its room", kRoot, R"sh(
      big '<' 1 > big.c  # a page of 4 MB
      # ext2 cannot reserve (the old page is small: its room is all new blocks);
      # btrfs writes every change to new blocks (the old page is as large as the new).
      for fs in ext2 btrfs; do
        if [ $fs = ext2 ]; then mb=16; old='printf "old page\n"'; else mb=128; old='big x 4'; fi
        disk $fs $fs $mb
        eval "$old" > $fs/page.html; ln $fs/page.html $fs/link.html; cp $fs/page.html old.html
        before=$(stat -c '%i %h %s %Y' $fs/page.html)
        for room in none some; do
          [ $room = none ] && fill $fs || rm $fs/filler
          "$colorune" big.c -o $fs/page.html 2> err && fail "$fs, $room room: exit status 0"
          [ "$(cat err)" = "$m11" ] || fail "$fs, $room room: $(cat err)"
          cmp -s $fs/page.html old.html && [ "$(stat -c '%i %h %s %Y' $fs/page.html)" = "$before" ] ||
            fail "$fs, $room room: the page changed: $(head -c 20 $fs/page.html)"
          [ -z "$(ls -A $fs | grep colorune)" ] || fail "$fs: left $(ls -A $fs)"
        done
      done
      echo ok)sh"},
    {"a crash right after a run leaves every page whole", kRoot, R"sh(
      command -v xfs_io > /dev/null || skip "needs xfs_io (xfsprogs)"
      disk xfs x 300
      big '<' 1 > big.c; "$colorune" big.c > want.html
      echo old > x/page.html; echo old > x/linked.html; ln x/linked.html x/link2.html; sync
      for name in page new linked; do "$colorune" big.c -o x/$name.html || fail "$name: exit status"; done
      xfs_io -x -c 'shutdown -f' x 2> /dev/null || skip "cannot shut an XFS file system down"
      umount x && mount -o loop x.img x || fail "cannot mount the image again"
      for name in page new linked; do
        cmp -s x/$name.html want.html || fail "$name after the crash: $(stat -c %s x/$name.html) bytes"
      done
      echo ok)sh"},
    {"a group member swaps the run's files for links to a secret", kRoot, R"sh(
      member true
      mkdir web; chgrp colorunetest web; chmod 2775 web
      echo 'top secret' > secret; chmod 600 secret
      echo old > web/page.html; ln web/page.html web/copy.html
      mkfifo fifo
      "$colorune" fifo -o web/page.html & pid=$!
      exec 3> fifo; printf 'int a;\n' >&3
      wait_for_scratch $pid
      member sh -c 'for f in web/*; do
        case $f in web/page.html | web/copy.html) ;; *) rm -f "$f"; ln -s "$PWD/secret" "$f" ;; esac
      done'
      exec 3>&-; wait $pid; status=$?
      ! grep -rq 'top secret' web || fail "the secret went into a page (status $status)"
      [ $status -ne 0 ] || [ "$(cat web/page.html)" = "$page" ] || fail "status 0 but $(cat web/page.html)"
      # And while the run renames its page into place, again and again.
      rm web/copy.html
      # (setpriv itself in the background, so that $! is the loop's own timeout;
      # a minute at most.)
      setpriv --reuid=65534 --regid=65534 --groups="$gid" timeout 60 sh -c 'while :; do for f in web/colorune-*; do
        [ -e "$f" ] && rm -f "$f" && ln -s "$PWD/secret" "$f"; done; done' & swapper=$!
      at_exit "kill $swapper"
      for i in $(seq 20); do
        "$colorune" in.c -o web/page.html 2> /dev/null; status=$?
        ! grep -rq 'top secret' web || fail "try $i: the secret went into a page (status $status)"
        [ $status -ne 0 ] || { [ ! -L web/page.html ] && [ "$(cat web/page.html)" = "$page" ]; } ||
          fail "try $i: status 0 but $(ls -l web/page.html)"
        [ -f web/page.html ] && [ ! -L web/page.html ] || { rm -f web/page.html; echo old > web/page.html; }
      done
      echo ok)sh"},
    {"any signal, during the run or the copy, leaves a whole page and no file", kNothing, R"sh(
      ulimit -c 0
      big '&' $(scaled 8 1) > big.c; "$colorune" big.c > want.html  # a page of 40 MB
      # 16 is SIGSTKFLT and 34 SIGRTMIN, which the shell knows by number alone.
      for s in PWR 16 IO SYS TRAP 34; do
        echo old > page.html; rm -f fifo link.html; mkfifo fifo
        env --default-signal "$colorune" fifo -o page.html & pid=$!
        exec 3> fifo; printf 'int a;\n' >&3
        wait_for_scratch $pid
        kill -s $s $pid; exec 3>&-; wait $pid
        [ "$(cat page.html)" = old ] || fail "$s during the run: the page changed"
        [ -z "$(ls -A | grep colorune-)" ] || fail "$s during the run: left $(ls -A | grep colorune-)"
        ln page.html link.html  # two links: the copy in place
        env --default-signal "$colorune" big.c -o page.html & pid=$!
        wait_until '[ "$(head -c 3 page.html)" != old ] || ! running $pid' "the copy to begin, or the run's end"
        kill -s $s $pid; wait $pid
        [ "$(cat page.html)" = old ] || cmp -s page.html want.html || fail "$s during the copy: neither page"
        [ -z "$(ls -A | grep colorune-)" ] || fail "$s during the copy: left $(ls -A | grep colorune-)"
      done
      echo ok)sh"},
    {"runs at once through one dangling link end with one run's whole page", kNothing, R"sh(
      ln -s target.html link.html
      big '&' $(scaled 8 1) > a.c; "$colorune" a.c > a.html  # a page of 40 MB
      # Two runs that both found no page; one is stopped while it writes it.
      mkfifo fifo
      "$colorune" fifo -o link.html & second=$!
      exec 3> fifo; wait_for_scratch $second
      "$colorune" a.c -o link.html 3>&- & first=$!
      wait_until '[ -s target.html ] || ! running $first' "the first run to begin its page, or to end"
      kill -s STOP $first
      printf 'int a;\n' >&3; exec 3>&-
      i=0; while running $second && [ $i -lt 100 ]; do sleep 0.01; i=$((i + 1)); done  # a second for it to end
      kill -s CONT $first; wait $first && wait $second || fail "exit status"
      cmp -s target.html a.html || [ "$(cat target.html)" = "$page" ] || fail "no run's whole page"
      # Eight at once, and one that fails.
      for k in 1 2 3 4 5 6 7 8; do big $k 1 > in$k.c; "$colorune" in$k.c > out$k.html; done  # pages of 1 MB
      for round in $(seq $(scaled 5 2)); do
        rm -f target.html; pids=
        for k in 1 2 3 4 5 6 7 8; do "$colorune" in$k.c -o link.html & pids="$pids $!"; done
        "$colorune" "$bad" -o link.html 2> /dev/null & failing=$!
        for p in $pids; do wait $p || fail "round $round: exit status"; done
        wait $failing && fail "round $round: a failed run gave 0"
        whole=no
        for k in 1 2 3 4 5 6 7 8; do cmp -s target.html out$k.html && whole=yes; done
        [ $whole = yes ] || fail "round $round: no run's whole page ($(stat -c %s target.html) bytes)"
        [ -L link.html ] && [ -z "$(ls -A | grep colorune-)" ] || fail "round $round: $(ls -A)"
      done
      echo ok)sh"},
    {"an append-only drop box its writers cannot read", kRoot, R"sh(
      ext4 disk 8
      mkdir disk/drop; echo old > disk/drop/page.html; chmod 666 disk/drop/page.html
      chmod 333 disk/drop; chattr +a disk/drop; at_exit "chattr -a '$PWD/disk/drop'"
      for name in new.html page.html; do as_nobody "$colorune" in.c -o disk/drop/$name || fail "$name: exit status"; done
      as_nobody "$colorune" "$bad" -o disk/drop/failed.html 2> /dev/null && fail "a failed run gave 0"
      [ "$(ls -A disk/drop | tr '\n' ' ')" = "new.html page.html " ] || fail "left: $(ls -A disk/drop)"
      for name in new.html page.html; do [ "$(cat disk/drop/$name)" = "$page" ] || fail "$name: content"; done
      echo ok)sh"},
    {"a full disk leaves another user's page and its times as they were", kRoot, R"sh(
      ext4 disk 16; chmod 777 disk
      printf 'old page\n' > disk/page.html; chmod 666 disk/page.html; ln disk/page.html disk/link.html
      touch -d '2001-02-03 04:05:06' disk/page.html
      big '<' 1 > big.c; fill disk  # a page of 4 MB: room for the new file, not for the copy too
      before=$(stat -c '%i %h %s %Y' disk/page.html)
      as_nobody "$colorune" big.c -o disk/page.html 2> /dev/null && fail "exit status 0"
      [ "$(cat disk/page.html)" = "old page" ] && [ "$(stat -c '%i %h %s %Y' disk/page.html)" = "$before" ] ||
        fail "was: $before; is: $(stat -c '%i %h %s %Y' disk/page.html)"
      echo ok)sh"},
    {"a page that vanishes, or too few descriptors, leave no new file", kNothing, R"sh(
      command -v perl > /dev/null || skip "needs perl"
      echo old > old.html
      perl -e 'while (1) { link("old.html", "page.html") and unlink("page.html") }' & toggler=$!
      at_exit "kill $toggler"
      for i in $(seq $(scaled 300 50)); do "$colorune" "$bad" -o page.html 2> /dev/null; done
      kill $toggler; wait $toggler
      [ ! -e page.html ] || [ page.html -ef old.html ] || fail "a failed run left a file: $(ls -l page.html)"
      ln -s made.html dangling.html
      for n in 4 5 6 7 8 9 10; do
        rm -f made.html
        (ulimit -n $n; exec "$colorune" in.c -o dangling.html) 2> /dev/null; status=$?
        if [ $status -eq 0 ]; then [ "$(cat made.html)" = "$page" ]; else [ ! -e made.html ]; fi ||
          fail "ulimit -n $n: status $status, $(ls -l made.html)"
      done
      echo ok)sh"},
    {"twenty runs at once, fifty times each, all succeed", kNothing, R"sh(
      echo old > page.html
      for j in $(seq 20); do
        (for i in $(seq $(scaled 50 5)); do "$colorune" in.c -o page.html 2>> errors || echo failed >> failures; done) &
      done
      wait
      [ ! -e failures ] || fail "$(wc -l < failures) runs failed: $(sort errors | uniq -c)"
      [ "$(cat page.html)" = "$page" ] && [ -z "$(ls -A | grep colorune-)" ] || fail "$(ls -A)"
      echo ok)sh"},
    {"XFS project and extent hints stay", kRoot, R"sh(
      command -v xfs_io > /dev/null || skip "needs xfs_io (xfsprogs)"
      disk xfs x 300
      # Project, extent size, and XFS's flags but those that say how the blocks lie.
      hints() { xfs_io -r -c stat "$1" | grep -e '^fsxattr.projid' -e '^fsxattr.extsize'; xfs_io -r -c lsattr "$1" | cut -d' ' -f1 | tr -d 'pX-'; }
      : > x/page.html; xfs_io -c 'chproj 42' -c 'extsize 1m' -c 'chattr +f' x/page.html; echo old > x/page.html
      before=$(hints x/page.html)
      "$colorune" in.c -o x/page.html || fail "exit status"
      [ "$(cat x/page.html)" = "$page" ] && [ "$(hints x/page.html)" = "$before" ] ||
        fail "was: $before; is: $(hints x/page.html)"
      echo ok)sh"},
    {"a page whose privileges no write keeps is refused", kRoot, R"sh(
      command -v setcap > /dev/null && command -v getcap > /dev/null || skip "needs setcap and getcap (libcap2-bin)"
      echo old > cap.html; ln cap.html cap2.html
      setcap cap_net_raw+ep cap.html 2> /dev/null || skip "cannot give a file capabilities here"
      before=$(getcap cap.html)
      "$colorune" in.c -o cap.html 2> err && fail "capabilities: exit status 0"
      cannot_open err && [ "$(cat cap.html)" = old ] && [ "$(getcap cap.html)" = "$before" ] ||
        fail "capabilities: $(getcap cap.html), $(cat err)"
      member true; chmod 777 .
      echo old > setid.html; ln setid.html setid2.html; chown root:colorunetest setid.html; chmod 6775 setid.html
      member "$colorune" in.c -o setid.html 2> err && fail "mode 6775: exit status 0"
      cannot_open err && [ "$(cat setid.html)" = old ] && [ "$(stat -c %a setid.html)" = 6775 ] ||
        fail "mode 6775: $(stat -c %a setid.html), $(cat err)"
      echo ok)sh"},
    {"a page made append-only during the run is left as it was", kRoot, R"sh(
      ext4 disk 8
      echo old > disk/page.html; mkfifo fifo
      "$colorune" fifo -o disk/page.html 2> err & pid=$!
      exec 3> fifo; printf 'int a;\n' >&3
      wait_for_scratch $pid
      chattr +a disk/page.html; at_exit "chattr -a '$PWD/disk/page.html'"
      exec 3>&-; wait $pid && fail "exit status 0"
      chattr -a disk/page.html
      [ "$(cat disk/page.html)" = old ] && [ "$(cat err)" = "$m11" ] || fail "$(cat disk/page.html), $(cat err)"
      [ "$(ls -A disk | tr '\n' ' ')" = "lost+found page.html " ] || fail "left: $(ls -A disk)"
      echo ok)sh"},
    {"a failed run copies nothing up on overlayfs", kRoot, R"sh(
      mkdir -p lower/sub upper work merged; echo old > lower/page.html; echo old > lower/sub/page.html
      echo old > lower/sub/other.html
      mount -t overlay overlay -o lowerdir=lower,upperdir=upper,workdir=work merged 2> /dev/null ||
        skip "cannot mount an overlayfs"
      at_exit "umount '$PWD/merged'"
      for name in page.html sub/page.html; do
        "$colorune" "$bad" -o merged/$name 2> /dev/null && fail "$name: a failed run gave 0"
      done
      [ -z "$(find upper -mindepth 1)" ] || fail "copied up: $(find upper -mindepth 1)"
      # qemu-user cannot pass FS_IOC_FSGETXATTR on, and a page on overlayfs
      # whose attributes cannot be told is refused.
      [ -z "$emulated" ] || { echo ok; exit 0; }
      for name in page.html sub/page.html; do
        "$colorune" in.c -o merged/$name || fail "$name: exit status"
        [ "$(cat merged/$name)" = "$page" ] && [ "$(cat lower/$name)" = old ] || fail "$name: content"
      done
      # Before Linux 6.6 overlayfs has no file without a name.
      if [ -n "$syscall_fault" ] && "$syscall_fault" tmpfile true 2> /dev/null; then
        for name in sub/other.html sub/new.html; do
          "$syscall_fault" tmpfile "$colorune" in.c -o merged/$name || fail "$name, no O_TMPFILE: exit status"
          [ "$(cat merged/$name)" = "$page" ] || fail "$name, no O_TMPFILE: content"
        done
        [ -z "$(ls -A merged merged/sub | grep colorune-)" ] || fail "left: $(ls -A merged merged/sub)"
      fi
      echo ok)sh"},
    {"where the system has no file without a name", kNothing, R"sh(
      [ -n "$syscall_fault" ] || skip "no fault helper in this build"
      "$syscall_fault" tmpfile true 2> /dev/null; [ $? -ne 77 ] || skip "cannot install a seccomp filter"
      mkdir t; export TMPDIR=$PWD/t
      echo old > page.html; echo old > linked.html; ln linked.html link2.html
      "$syscall_fault" tmpfile "$colorune" "$bad" -o page.html 2> /dev/null && fail "a failed run gave 0"
      [ "$(cat page.html)" = old ] || fail "a failed run changed the page"
      for name in page.html linked.html new.html; do
        "$syscall_fault" tmpfile "$colorune" in.c -o $name || fail "$name: exit status"
        [ "$(cat $name)" = "$page" ] || fail "$name: content"
      done
      [ "$(cat link2.html)" = "$page" ] || fail "the other link"
      mkfifo fifo
      "$syscall_fault" tmpfile "$colorune" fifo -o page.html & pid=$!
      exec 3> fifo; wait_for_scratch $pid; kill -s KILL $pid; exec 3>&-; wait $pid
      [ -z "$(ls -A t)" ] && [ -z "$(ls -A | grep colorune-)" ] || fail "left: $(ls -A t) $(ls -A | grep colorune-)"
      echo ok)sh"},
    {"a disk that cannot sync leaves the page as it was", kNothing, R"sh(
      [ -n "$syscall_fault" ] || skip "no fault helper in this build"
      "$syscall_fault" fsync true 2> /dev/null; [ $? -ne 77 ] || skip "cannot install a seccomp filter"
      echo old > page.html; echo old > linked.html; ln linked.html link2.html
      for name in page.html new.html linked.html; do
        "$syscall_fault" fsync "$colorune" in.c -o $name 2> err && fail "$name: exit status 0"
        [ "$(cat err)" = "$m11" ] || fail "$name: $(cat err)"
      done
      [ "$(cat page.html)" = old ] && [ ! -e new.html ] && [ -z "$(ls -A | grep colorune-)" ] || fail "$(ls -A)"
      # Copied in place, the page was written before its sync failed: a whole page, and the failure said.
      [ "$(cat linked.html)" = old ] || [ "$(cat linked.html)" = "$page" ] || fail "linked: neither page"
      echo ok)sh"},
    {"a page swapped for a link during the run is not written through it", kNothing, R"sh(
      echo 'top secret' > secret; echo old > page.html; mkfifo fifo
      "$colorune" fifo -o page.html 2> err & pid=$!
      exec 3> fifo; printf 'int a;\n' >&3
      wait_for_scratch $pid
      mv page.html moved.html; ln -s secret page.html
      exec 3>&-; wait $pid && fail "exit status 0"
      [ "$(cat secret)" = 'top secret' ] && [ "$(cat moved.html)" = old ] && [ "$(cat err)" = "$m11" ] ||
        fail "$(cat secret), $(cat moved.html), $(cat err)"
      echo ok)sh"},
    // A later review's.
    {"a run killed while its page is synced leaves no file beside it", kNothing, R"sh(
      big '&' $(scaled 8 1) > big.c  # a page of 40 MB, whose sync takes a while
      for try in 1 2 3; do
        echo old > page.html
        "$colorune" big.c -o page.html & pid=$!
        wait_until '[ -n "$(ls -A | grep colorune-)" ] || ! running $pid' "a name beside the page, or the run's end"
        kill -s KILL $pid 2> /dev/null; wait $pid
        [ -z "$(ls -A | grep colorune-)" ] || fail "try $try: left $(ls -A | grep colorune-)"
        [ "$(cat page.html)" = old ] || "$colorune" big.c | cmp -s - page.html || fail "try $try: neither page"
      done
      echo ok)sh"},
    {"a run ended while it copies its page from another file system leaves no file", kRoot, R"sh(
      mkdir t www; mount -t tmpfs tmpfs t 2> /dev/null || skip "cannot mount a tmpfs"
      at_exit "umount '$PWD/t'"
      big '&' $(scaled 8 1) > big.c; "$colorune" big.c > want.html  # a page of 40 MB
      ln -s "$PWD/www/new.html" t/page.html  # the new file is made beside the link, the page in www
      # SIGKILL once a name is beside the page; SIGTERM once the page is made (empty), to be filled.
      for s in KILL TERM; do
        [ $s = KILL ] && seen='ls -A www | grep -q colorune-' || seen='[ -e www/new.html ]'
        for try in 1 2; do
          rm -f www/*
          env --default-signal "$colorune" big.c -o t/page.html & pid=$!
          wait_until "$seen || ! running $pid" "the run's files, or its end"
          kill -s $s $pid 2> /dev/null; wait $pid
          [ -z "$(ls -A www | grep colorune-)" ] || fail "$s, try $try: left $(ls -l www)"
          [ $s = KILL ] || [ ! -e www/new.html ] || cmp -s www/new.html want.html ||
            fail "$s, try $try: a page of $(stat -c %s www/new.html) bytes"
        done
      done
      echo ok)sh"},
};

// Lets GoogleTest print a parameter by its name in messages, rather than as the raw bytes of the
// struct.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// A parameterized fixture with no state of its own; each instance receives one Row.
class OutputFile : public ::testing::TestWithParam<Row> {};

// Each row is its own test. Checks that need nothing but the process itself run first, so a row
// this machine cannot run is skipped before any directory is made.
TEST_P(OutputFile, ReplacingItChangesOnlyItsContent) {
  const Row& row = GetParam();
  // A row that needs root is skipped unless the effective user is root and setpriv is found.
  // std::system returns 0 only when the shell's "command -v" finds the tool.
  if ((row.needs & kRoot) && (geteuid() != 0 || std::system("command -v setpriv > /dev/null") != 0)) {
    GTEST_SKIP() << "needs root and setpriv";
  }
  // ACL rows run as any user, but only where both ACL tools are installed.
  if ((row.needs & kAcl) && std::system("command -v setfacl > /dev/null && command -v getfacl > /dev/null") != 0) {
    GTEST_SKIP() << "needs setfacl and getfacl";
  }
  // A fresh scratch directory for this row alone, which becomes the script's working directory.
  ScratchDir dir;
  // The script is the assignment of syscall_fault, then the prelude, then the row's own lines, run
  // in the scratch directory. Rows that need the fault helper check for a non-empty $syscall_fault
  // and skip without one. The captured standard output decides the result, and standard error is
  // kept for the failure message.
  const RunResult result =
      run_shell(std::string("syscall_fault='") + COLORUNE_SYSCALL_FAULT + "'\n" + kPrelude + row.script, dir.path());
  // A prefix test. A script that called skip printed "skip: " and then its reason before exiting
  // 0, so that reason becomes the skip message; substr(6) drops the prefix.
  if (result.out.rfind("skip: ", 0) == 0) GTEST_SKIP() << result.out.substr(6);
  // Anything but exactly "ok" and a line feed fails, including a FAILED line or output from a
  // command the row did not silence. The row's name and its standard error are shown with the
  // failure.
  EXPECT_EQ("ok\n", result.out) << row.name << "\n" << result.err;
}

// Each row its own test, named after it, so that a row skipped shows as such.
INSTANTIATE_TEST_SUITE_P(, OutputFile, ::testing::ValuesIn(kRows), [](const ::testing::TestParamInfo<Row>& info) {
  // Turns a row's name into a GoogleTest name, which may hold only letters, digits and
  // underscores: "hard links stay one file" becomes "hard_links_stay_one_file". The empty prefix
  // leaves the suite named OutputFile alone.
  std::string name = info.param.name;
  for (char& c : name) {
    // The cast keeps std::isalnum defined for bytes above 0x7F, which a plain char could turn
    // negative.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

}  // namespace
