// The keyword arguments of colorune's conversions, made from the library's
// table of options (src/highlighter/options.h: each option's Python name):
// a flag is True or False, utf8 None (UTF-8), True or False, tab_width an int
// from 1 to 99, a name 'reading=...' one of reading's values; and the
// package's own, markup.

#ifndef COLORUNE_PYTHON_ARGUMENTS_H_
#define COLORUNE_PYTHON_ARGUMENTS_H_

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "colorune.h"

/// The reading when none is asked for: today's C and C++, richly.
inline constexpr const char* kDefaultReading = "fine";

/// What a call asks for, as the C API takes it.
struct Settings {
  unsigned options = 0;
  unsigned tab_width = COLORUNE_DEFAULT_TAB_WIDTH;
  const colorune_markup* markup = nullptr;
  bool callers_markup = false;
  bool ascii_markup = true;  // the markup's texts are ASCII
  int utf8 = -1;  // not given (UTF-8), 0 or 1
  int reading = -1;  // not given, or which
};

/// Which keywords a function takes: all, or those of what an element is
/// (spans), not of how it is written.
enum class Keywords { kAll, kReading };

/// Makes the keywords; false with an exception set.
bool make_keywords();

/// The keywords of a function's signature, as its documentation gives them:
/// "line_numbers=False, tab_width=4, ...".
const char* keyword_signature(Keywords which);

/// Reads a call's arguments, the vectorcall way (the keywords' values follow
/// the positional ones): the source, its one positional, and the keywords.
/// The source, or nullptr with an exception set.
PyObject* parse(const char* function, PyObject* const* args, Py_ssize_t count, PyObject* keywords,
                Settings& settings, Keywords which = Keywords::kAll);

#endif  // COLORUNE_PYTHON_ARGUMENTS_H_
