// lines_rich.c: the rich reading's elements over several lines, for the
// markups in which no element crosses a line's end.
#define GREETING "hello,\t\
world\x21\n" /* two lines */
#include <a\
b.h>
#define EMPTY "a\

static const char *s = u8"one \u00e9\
two" "x"_sv;
int n = 0x10 + .5 >= 1 ? f (n) : 0;
