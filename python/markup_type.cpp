// colorune.Markup(base='colorune', /, **parts): the markup built in under
// [base], with the texts of each part given as (open, close).

#include "markup_type.h"

#include <cstring>
#include <iterator>

namespace {

// The parts of a markup, by their keyword, in the order of colorune.h's numbers.
constexpr const char* kParts[] = {"frame",   "frame_no_pre", "line",      "line_number", "keyword",
                                  "comment", "string",       "directive", "type",        "constant",
                                  "number",  "function",     "operator",  "escape",      "header_name"};
// Keeps each index in kParts equal to the part number that colorune_markup_set takes.
static_assert(std::size(kParts) == COLORUNE_HEADER_NAME + 1, "a keyword for each part of colorune.h");

// The bases that markup_of accepts by name; each index matches built_in.
constexpr const char* kBuiltIn[] = {"colorune", "hljs", "pygments", "prism"};
const colorune_markup* built_in[std::size(kBuiltIn)];  // [0], colorune's own, is NULL

// The text of one side of a part: NULL for None.
bool text_of(PyObject* value, const char* part, const char** text) {
  // None becomes NULL, which is passed as such to colorune_markup_set.
  if (value == Py_None) {
    *text = nullptr;
    return true;
  }
  if (!PyUnicode_Check(value)) {
    PyErr_Format(PyExc_TypeError, "Markup(): %s's texts must be str or None, not %.80s", part,
                 Py_TYPE(value)->tp_name);
    return false;
  }
  Py_ssize_t length;
  *text = PyUnicode_AsUTF8AndSize(value, &length);
  // strlen stops at the first NUL, so a shorter length means an embedded NUL, which would cut the
  // C string short.
  if (*text != nullptr && std::strlen(*text) != static_cast<std::size_t>(length)) {
    PyErr_Format(PyExc_ValueError, "Markup(): %s's texts must not hold a NUL character", part);
    return false;
  }
  return *text != nullptr;
}

// Looks up the part, checks that the value is a pair, reads both texts, then stores them. It only
// ever clears *ascii and never sets it.
bool set_part(colorune_markup* markup, PyObject* name, PyObject* texts, bool* ascii) {
  int part = 0;
  while (part < static_cast<int>(std::size(kParts)) && PyUnicode_CompareWithASCIIString(name, kParts[part]) != 0) {
    ++part;
  }
  if (part == static_cast<int>(std::size(kParts))) {
    PyErr_Format(PyExc_TypeError, "Markup() has no part %R", name);
    return false;
  }
  if (!PyTuple_Check(texts) || PyTuple_GET_SIZE(texts) != 2) {
    PyErr_Format(PyExc_TypeError, "Markup(): %s must be a tuple (open, close)", kParts[part]);
    return false;
  }
  const char* open;
  const char* close;
  if (!text_of(PyTuple_GET_ITEM(texts, 0), kParts[part], &open) ||
      !text_of(PyTuple_GET_ITEM(texts, 1), kParts[part], &close)) {
    return false;
  }
  for (int side = 0; side < 2; ++side) {
    PyObject* text = PyTuple_GET_ITEM(texts, side);
    // Both sides have already passed text_of, so each is None or a str.
    if (text != Py_None && !PyUnicode_IS_ASCII(text)) *ascii = false;
  }
  const int status = colorune_markup_set(markup, part, open, close);
  if (status == COLORUNE_ENOMEM) {
    PyErr_NoMemory();
    return false;
  }
  // Any status other than ENOMEM and OK is reported as a text too long.
  if (status != COLORUNE_OK) {
    PyErr_Format(PyExc_ValueError, "Markup(): %s's texts must be at most 256 bytes each in UTF-8", kParts[part]);
    return false;
  }
  return true;
}

PyObject* markup_new(PyTypeObject* type, PyObject* args, PyObject* keywords) {
  const char* base = "colorune";
  // Base is an optional positional str; when absent it stays "colorune".
  if (!PyArg_ParseTuple(args, "|s:Markup", &base)) return nullptr;
  colorune_markup* markup = nullptr;
  const int status = colorune_markup_new(base, &markup);
  if (status == COLORUNE_ENOMEM) return PyErr_NoMemory();
  // Any failure other than ENOMEM is reported as an unknown base.
  if (status != COLORUNE_OK) {
    return PyErr_Format(PyExc_ValueError, "Markup(): the markups built in are 'colorune', 'hljs', 'pygments' and "
                        "'prism', not '%s'", base);
  }
  // The library markup is made before the object, so if the allocation fails it is freed here,
  // because nothing owns it yet.
  auto* self = reinterpret_cast<MarkupObject*>(type->tp_alloc(type, 0));
  if (self == nullptr) {
    colorune_markup_free(markup);
    return nullptr;
  }
  // Every field is set before the parts are read, so the Py_DECREF on failure reaches
  // markup_dealloc with a valid markup.
  self->markup = markup;
  self->callers_own = false;
  self->ascii = true;
  PyObject* name;
  PyObject* texts;
  Py_ssize_t position = 0;
  // keywords is NULL when no parts are given; PyDict_Next visits them in insertion order.
  while (keywords != nullptr && PyDict_Next(keywords, &position, &name, &texts)) {
    if (!set_part(markup, name, texts, &self->ascii)) {
      Py_DECREF(self);
      return nullptr;
    }
    // Set once any part succeeds. Markup('hljs') with no parts keeps it false, so parse still
    // allows style=True with it.
    self->callers_own = true;
  }
  return reinterpret_cast<PyObject*>(self);
}

void markup_dealloc(PyObject* object) {
  colorune_markup_free(reinterpret_cast<MarkupObject*>(object)->markup);
  PyTypeObject* type = Py_TYPE(object);
  type->tp_free(object);
  // A heap type's instance holds a reference to its type, which is dropped here after the memory
  // is freed.
  Py_DECREF(type);  // an instance of a heap type holds its type
}

PyType_Slot markup_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(markup_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(markup_dealloc)},
    {Py_tp_doc, const_cast<char*>(PyDoc_STR(
        "Markup(base='colorune', /, **parts)\n--\n\n"
        "The markup built in under base ('colorune', 'hljs', 'pygments' or 'prism'), with texts of the\n"
        "caller's for some of its parts, each given as (open, close), str or None: frame,\n"
        "frame_no_pre, line, line_number, keyword, comment, string, directive, type, constant,\n"
        "number, function, operator, escape, header_name. Each text at most 256 bytes in UTF-8."))},
    {0, nullptr},
};
PyType_Spec markup_spec = {"colorune.Markup", sizeof(MarkupObject), 0, Py_TPFLAGS_DEFAULT, markup_slots};

}  // namespace

// NULL until make_markup_type runs; the type check in markup_of relies on it.
PyTypeObject* markup_type;

PyObject* make_markup_type() {
  // The one new reference is kept in the global; the same pointer is returned, not a second
  // reference.
  markup_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&markup_spec));
  return reinterpret_cast<PyObject*>(markup_type);
}

bool markup_of(PyObject* value, const colorune_markup** markup, bool* callers_own, bool* ascii) {
  // PyObject_TypeCheck accepts subclasses as well as the type itself.
  if (PyObject_TypeCheck(value, markup_type)) {
    *markup = reinterpret_cast<MarkupObject*>(value)->markup;
    *callers_own = reinterpret_cast<MarkupObject*>(value)->callers_own;
    *ascii = reinterpret_cast<MarkupObject*>(value)->ascii;
    return true;
  }
  if (PyUnicode_Check(value)) {
    for (std::size_t i = 0; i < std::size(kBuiltIn); ++i) {
      // "colorune" maps to built_in[0], which is NULL, the library's own markup.
      if (PyUnicode_CompareWithASCIIString(value, kBuiltIn[i]) == 0) {
        *markup = built_in[i];
        *callers_own = false;
        *ascii = true;
        return true;
      }
    }
    PyErr_Format(PyExc_ValueError, "markup must be 'colorune', 'hljs', 'pygments', 'prism' or a Markup, not %R",
                 value);
    return false;
  }
  PyErr_Format(PyExc_TypeError, "markup must be a str or a Markup, not %.80s", Py_TYPE(value)->tp_name);
  return false;
}

bool make_built_in_markups() {
  // Starts at 1 because colorune's own markup stays NULL; markups already made are skipped, so a
  // second module load does not make them again.
  for (std::size_t i = 1; i < std::size(kBuiltIn); ++i) {
    if (built_in[i] != nullptr) continue;
    colorune_markup* markup = nullptr;
    // Every failure is reported as out of memory, and the markups made before it are kept.
    if (colorune_markup_new(kBuiltIn[i], &markup) != COLORUNE_OK) {
      PyErr_NoMemory();
      return false;
    }
    built_in[i] = markup;  // for the life of the process, as the module is
  }
  return true;
}
