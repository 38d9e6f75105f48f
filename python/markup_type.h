// colorune.Markup: a markup of the caller's, made once and given to any
// number of conversions (in any threads: it never changes once made).

#ifndef COLORUNE_PYTHON_MARKUP_TYPE_H_
#define COLORUNE_PYTHON_MARKUP_TYPE_H_

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "colorune.h"

struct MarkupObject {
  PyObject_HEAD
  colorune_markup* markup;
  bool callers_own;  // texts of the caller's: -s is refused with it
  bool ascii;        // all its texts are ASCII
};

/// The type, once make_markup_type has made it.
extern PyTypeObject* markup_type;

/// Makes colorune.Markup: a new reference, or nullptr with an exception set.
PyObject* make_markup_type();

/// The markup a call's markup= names (a built-in markup's name or a Markup),
/// NULL for colorune's own; false with an exception set for anything else.
/// [callers_own]: whether it holds texts of the caller's; [ascii]: whether
/// all its texts are ASCII, as the built-in markups' are.
bool markup_of(PyObject* value, const colorune_markup** markup, bool* callers_own, bool* ascii);

/// Makes the built-in markups markup_of hands out; false with an exception set.
bool make_built_in_markups();

#endif  // COLORUNE_PYTHON_MARKUP_TYPE_H_
