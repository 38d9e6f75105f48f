/*
 * Lists every word the highlighter marks specially, with the reading in which it counts and the
 * element the rich reading gives it. keywords.h builds its hashed lookup from this array at
 * compile time. The build fails when a word appears twice, when a word is longer than 16 bytes, or
 * when no hash factors from 1 to 63 give every word a slot of its own among 2048. The reading
 * becomes two bits above the word's length: the classic lookup matches only entries with neither
 * bit, the modern one ignores the modern bit, and the rich one ignores both. The order of rows
 * changes nothing that is matched.
 */
#ifndef COLORUNE_HIGHLIGHTER_KEYWORD_TABLE_H_
#define COLORUNE_HIGHLIGHTER_KEYWORD_TABLE_H_

#include <cstdint>
#include <string_view>

#include "highlighter/markup.h"

namespace colorune::internal {

/// Which reading a word belongs to: the classic words are keywords in all of
/// them, the modern ones (C++11 to C++26, C99 to C23) in the modern reading (-m)
/// and the rich one (-f), and the rich one's own words only there.
enum class Reading : std::uint8_t { kClassic, kModern, kFine };

// One row of the table; make_tables copies it into the entry at index i + 1, with the word
// zero-padded to 16 bytes and the reading folded into the length byte. For example, {"nullptr",
// kModern, kConstant} becomes the length byte 7 | 0x80 = 0x87. The classic lookup XORs this with 7
// and keeps the 0x80, so it fails; the modern lookup masks 0x80 away and matches; the rich lookup
// matches too and reports kConstant.
struct Keyword {
  // Compared byte for byte and case-sensitively with the input, and at most 16 bytes long
  // (kLongestKeyword). The table must hold fewer than 256 rows. Adding a word reruns the
  // compile-time search for hash factors, so a new word can fail the build if the 2048 slots no
  // longer take every word without a collision.
  std::string_view word;
  // Only kModern and kFine set a bit; kClassic leaves the length byte bare. A kFine word such as
  // NULL gets 4 | 0x40 = 0x44, which the modern lookup, masking only 0x80, still rejects. So these
  // words are found only by is_listed_in_window and never by is_keyword.
  Reading reading;
  // Read only by is_listed_in_window, which stores it before the match is known; is_keyword
  // ignores it. So for classic and modern words it matters only in the rich reading, as with auto,
  // listed as a type.
  Element fine;  // what the rich reading writes it as: a keyword, a type or a constant
};

/// The words written as keyword elements (and, in the rich reading, as types
/// and constants), one a line; the lookup (keywords.h) is made from this table
/// at compile time.
inline constexpr Keyword keyword_table[] = {
    // The classic reading: C++ of 1998.
    {"auto", Reading::kClassic, Element::kType},
    {"asm", Reading::kClassic, Element::kKeyword},
    {"bool", Reading::kClassic, Element::kType},
    {"break", Reading::kClassic, Element::kKeyword},
    {"case", Reading::kClassic, Element::kKeyword},
    {"catch", Reading::kClassic, Element::kKeyword},
    {"char", Reading::kClassic, Element::kType},
    {"class", Reading::kClassic, Element::kKeyword},
    {"const", Reading::kClassic, Element::kKeyword},
    {"const_cast", Reading::kClassic, Element::kKeyword},
    {"continue", Reading::kClassic, Element::kKeyword},
    {"default", Reading::kClassic, Element::kKeyword},
    {"delete", Reading::kClassic, Element::kKeyword},
    {"do", Reading::kClassic, Element::kKeyword},
    {"double", Reading::kClassic, Element::kType},
    {"dynamic_cast", Reading::kClassic, Element::kKeyword},
    {"else", Reading::kClassic, Element::kKeyword},
    {"enum", Reading::kClassic, Element::kKeyword},
    {"explicit", Reading::kClassic, Element::kKeyword},
    {"extern", Reading::kClassic, Element::kKeyword},
    {"false", Reading::kClassic, Element::kConstant},
    {"float", Reading::kClassic, Element::kType},
    {"for", Reading::kClassic, Element::kKeyword},
    {"friend", Reading::kClassic, Element::kKeyword},
    {"goto", Reading::kClassic, Element::kKeyword},
    {"if", Reading::kClassic, Element::kKeyword},
    {"inline", Reading::kClassic, Element::kKeyword},
    {"int", Reading::kClassic, Element::kType},
    {"long", Reading::kClassic, Element::kType},
    {"mutable", Reading::kClassic, Element::kKeyword},
    {"namespace", Reading::kClassic, Element::kKeyword},
    {"new", Reading::kClassic, Element::kKeyword},
    {"operator", Reading::kClassic, Element::kKeyword},
    {"private", Reading::kClassic, Element::kKeyword},
    {"protected", Reading::kClassic, Element::kKeyword},
    {"public", Reading::kClassic, Element::kKeyword},
    {"register", Reading::kClassic, Element::kKeyword},
    {"reinterpret_cast", Reading::kClassic, Element::kKeyword},
    {"return", Reading::kClassic, Element::kKeyword},
    {"short", Reading::kClassic, Element::kType},
    {"signed", Reading::kClassic, Element::kType},
    {"sizeof", Reading::kClassic, Element::kKeyword},
    {"static", Reading::kClassic, Element::kKeyword},
    {"static_cast", Reading::kClassic, Element::kKeyword},
    {"struct", Reading::kClassic, Element::kKeyword},
    {"switch", Reading::kClassic, Element::kKeyword},
    {"template", Reading::kClassic, Element::kKeyword},
    {"this", Reading::kClassic, Element::kKeyword},
    {"throw", Reading::kClassic, Element::kKeyword},
    {"true", Reading::kClassic, Element::kConstant},
    {"try", Reading::kClassic, Element::kKeyword},
    {"typedef", Reading::kClassic, Element::kKeyword},
    {"typeid", Reading::kClassic, Element::kKeyword},
    {"typename", Reading::kClassic, Element::kKeyword},
    {"union", Reading::kClassic, Element::kKeyword},
    {"unsigned", Reading::kClassic, Element::kType},
    {"using", Reading::kClassic, Element::kKeyword},
    {"virtual", Reading::kClassic, Element::kKeyword},
    {"void", Reading::kClassic, Element::kType},
    {"volatile", Reading::kClassic, Element::kKeyword},
    {"wchar_t", Reading::kClassic, Element::kType},
    {"while", Reading::kClassic, Element::kKeyword},
    // The modern reading adds C++11 to C++26 and C99 to C23. Words that are
    // keywords only in some places and common names elsewhere (import, module,
    // pre, post) are left out.
    {"alignas", Reading::kModern, Element::kKeyword},
    {"alignof", Reading::kModern, Element::kKeyword},
    {"char8_t", Reading::kModern, Element::kType},
    {"char16_t", Reading::kModern, Element::kType},
    {"char32_t", Reading::kModern, Element::kType},
    {"concept", Reading::kModern, Element::kKeyword},
    {"consteval", Reading::kModern, Element::kKeyword},
    {"constexpr", Reading::kModern, Element::kKeyword},
    {"constinit", Reading::kModern, Element::kKeyword},
    {"co_await", Reading::kModern, Element::kKeyword},
    {"co_return", Reading::kModern, Element::kKeyword},
    {"co_yield", Reading::kModern, Element::kKeyword},
    {"decltype", Reading::kModern, Element::kKeyword},
    {"export", Reading::kModern, Element::kKeyword},
    {"noexcept", Reading::kModern, Element::kKeyword},
    {"nullptr", Reading::kModern, Element::kConstant},
    {"requires", Reading::kModern, Element::kKeyword},
    {"static_assert", Reading::kModern, Element::kKeyword},
    {"thread_local", Reading::kModern, Element::kKeyword},
    {"contract_assert", Reading::kModern, Element::kKeyword},
    {"restrict", Reading::kModern, Element::kKeyword},
    {"typeof", Reading::kModern, Element::kKeyword},
    {"typeof_unqual", Reading::kModern, Element::kKeyword},
    {"_Alignas", Reading::kModern, Element::kKeyword},
    {"_Alignof", Reading::kModern, Element::kKeyword},
    {"_Atomic", Reading::kModern, Element::kKeyword},
    {"_BitInt", Reading::kModern, Element::kType},
    {"_Bool", Reading::kModern, Element::kType},
    {"_Complex", Reading::kModern, Element::kType},
    {"_Decimal128", Reading::kModern, Element::kType},
    {"_Decimal32", Reading::kModern, Element::kType},
    {"_Decimal64", Reading::kModern, Element::kType},
    {"_Generic", Reading::kModern, Element::kKeyword},
    {"_Imaginary", Reading::kModern, Element::kType},
    {"_Noreturn", Reading::kModern, Element::kKeyword},
    {"_Static_assert", Reading::kModern, Element::kKeyword},
    {"_Thread_local", Reading::kModern, Element::kKeyword},
    {"and", Reading::kModern, Element::kKeyword},
    {"and_eq", Reading::kModern, Element::kKeyword},
    {"bitand", Reading::kModern, Element::kKeyword},
    {"bitor", Reading::kModern, Element::kKeyword},
    {"compl", Reading::kModern, Element::kKeyword},
    {"not", Reading::kModern, Element::kKeyword},
    {"not_eq", Reading::kModern, Element::kKeyword},
    {"or", Reading::kModern, Element::kKeyword},
    {"or_eq", Reading::kModern, Element::kKeyword},
    {"xor", Reading::kModern, Element::kKeyword},
    {"xor_eq", Reading::kModern, Element::kKeyword},
    {"final", Reading::kModern, Element::kKeyword},
    {"override", Reading::kModern, Element::kKeyword},
    // The rich reading's own types and constants.
    {"NULL", Reading::kFine, Element::kConstant},
    {"FILE", Reading::kFine, Element::kType},
    {"va_list", Reading::kFine, Element::kType},
    {"jmp_buf", Reading::kFine, Element::kType},
};

}  // namespace colorune::internal

#endif  // COLORUNE_HIGHLIGHTER_KEYWORD_TABLE_H_
