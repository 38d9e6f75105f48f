// lines.c: elements that go on over several lines, for the markups in which
// no element crosses a line's end.
#define SWAP(a, b) \
	do { int t_ = (a); (a) = (b); (b) = t_; } \
	while (0) /* a comment
	that ends the directive
	on its third line */

/* A block comment

   with an empty line, and <markup> & entities. */
static const char *banner = "first line \
second line";
// a line comment \
that goes on
int main(void) { return banner[0] == '\n'; }
#if 0 // off
#endif /* and
*/
