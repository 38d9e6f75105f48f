// A ring buffer of log lines, in C-style C++ with a C++20 front.
#include <cstdint>
#include <string_view>
#include "ring_log.h"  // the C API
#include_next <stdio.h>
#  import <vector>
#define RING_SIZE 0x400u
#define RING_NAME u8"ring\tlog"   /* shown in dumps */
#define RING_SEP  '\x1f'
#if RING_SIZE > 1'024 || defined(NDEBUG)
#error "ring too large: see \"RING_SIZE\""
#endif

typedef struct ring {
	uint32_t head, tail;
	size_t used;
	// Each slot holds 80 bytes; ring_push's snprintf cuts a longer line so the slot keeps its
	// final NUL.
	char lines[RING_SIZE][80];
	FILE *sink;
} ring_t;

static const double kGrowth = 1.5e+3, kShrink = .25f;
static unsigned long long total = 0xFFFF'0000ull;

int ring_push(ring_t *r, const char *line)
{
	if (r == NULL || line == nullptr)
		return -1;
	// The head moves before the write, so with RING_SIZE at 0x400 a head of 1023 wraps to slot 0.
	r->head = (r->head + 1) % RING_SIZE;
	snprintf (r->lines[r->head], sizeof r->lines[0], "%s\n", line);
	// used stops growing once it reaches RING_SIZE, so it counts filled slots rather than pushes.
	r->used += r->used < RING_SIZE ? 1 : 0;
	return r->head != r->tail && !(r->used >> 31);
}

namespace ring {
using namespace std::literals;

constexpr auto kBanner = R"json({"name": "ring", "escape": "\n"})json"_view;
constexpr std::string_view kSep = "\u2014"sv, kTab = L"\t\101\0"s;
constexpr char32_t kHeart = U'\U0001F496', kOct = '\177';
const auto kWho = u"\N{GREEK SMALL LETTER ALPHA}" "\x{41}\o{101}";

template <typename T>
bool drain(T &sink, ring_t *r) noexcept {
	// Masking with RING_SIZE - 1 wraps the same way as ring_push's modulo because 0x400 is a power
	// of two.
	for (auto i = r->tail; i != r->head; i = (i + 1) & (RING_SIZE - 1))
		sink.write(r->lines[i]), sink.put('\n');
	return sink.good() ? true : false;
}
}  // namespace ring
