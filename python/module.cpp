// colorune._colorune: the conversion of colorune.h for Python.
//
// Every conversion goes through colorune_to_html_markup; this file only turns
// Python's arguments into its options and its fragment into a str or bytes.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "arguments.h"
#include "markup_type.h"

namespace {

// Below this many bytes a conversion takes less time than handing the
// interpreter lock over, and giving it up in a loop of small calls lets
// another thread take it for a whole switch interval.
constexpr std::size_t kSmallInput = 4096;

// Converts [length] bytes at [text] into a new buffer, without the lock for
// all but small inputs; nullptr with an exception set on failure.
char* conversion(const char* text, std::size_t length, const Settings& settings, std::size_t& html_length) {
  char* html;
  int status;
  if (length < kSmallInput) {
    status = colorune_to_html_markup(text, length, settings.options, settings.tab_width, settings.markup, &html,
                                     &html_length);
  } else {
    Py_BEGIN_ALLOW_THREADS
    status = colorune_to_html_markup(text, length, settings.options, settings.tab_width, settings.markup, &html,
                                     &html_length);
    Py_END_ALLOW_THREADS
  }
  if (status == COLORUNE_OK) return html;
  if (status == COLORUNE_ENOMEM) {
    PyErr_NoMemory();
  } else {
    PyErr_Format(PyExc_RuntimeError, "colorune: %s", colorune_strerror(status));
  }
  return nullptr;
}

PyObject* to_html(PyObject*, PyObject* const* args, Py_ssize_t count, PyObject* keywords) {
  Settings settings;
  PyObject* text = parse("to_html", args, count, keywords, settings);
  if (text == nullptr) return nullptr;
  if (!PyUnicode_Check(text)) {
    return PyErr_Format(PyExc_TypeError, "to_html() takes a str, not %.80s (convert() takes bytes)",
                        Py_TYPE(text)->tp_name);
  }
  if (settings.utf8 == 0) {
    PyErr_SetString(PyExc_ValueError,
                    "to_html() reads a str as UTF-8: utf8=False is for bytes in another encoding, given to convert()");
    return nullptr;
  }
  Py_ssize_t length;
  const char* bytes = PyUnicode_AsUTF8AndSize(text, &length);  // kept with the str, which cannot change
  if (bytes == nullptr) return nullptr;
  std::size_t html_length;
  char* html = conversion(bytes, static_cast<std::size_t>(length), settings, html_length);
  if (html == nullptr) return nullptr;
  // UTF-8 in, UTF-8 out: the text's characters are copied whole, and the
  // markup's texts are UTF-8. ASCII in, ASCII out where the markup is ASCII
  // (all the library writes of its own is): copied, not decoded.
  PyObject* result;
  if (html_length > PY_SSIZE_T_MAX) {
    result = PyErr_NoMemory();
  } else if (PyUnicode_IS_ASCII(text) && settings.ascii_markup) {
    result = PyUnicode_New(static_cast<Py_ssize_t>(html_length), 127);
    if (result != nullptr) std::memcpy(PyUnicode_DATA(result), html, html_length);
  } else {
    result = PyUnicode_DecodeUTF8(html, static_cast<Py_ssize_t>(html_length), "strict");
  }
  colorune_free(html);
  return result;
}

PyObject* convert(PyObject*, PyObject* const* args, Py_ssize_t count, PyObject* keywords) {
  Settings settings;
  PyObject* data = parse("convert", args, count, keywords, settings);
  if (data == nullptr) return nullptr;
  if (PyUnicode_Check(data) || !PyObject_CheckBuffer(data)) {
    return PyErr_Format(PyExc_TypeError, "convert() takes bytes, not %.80s (to_html() takes a str)",
                        Py_TYPE(data)->tp_name);
  }
  // A bytearray cannot be resized while its buffer is held, without the lock too.
  Py_buffer view;
  if (PyObject_GetBuffer(data, &view, PyBUF_SIMPLE) != 0) return nullptr;
  std::size_t html_length;
  char* html = conversion(static_cast<const char*>(view.buf), static_cast<std::size_t>(view.len), settings,
                          html_length);
  PyBuffer_Release(&view);
  if (html == nullptr) return nullptr;
  PyObject* result = html_length > PY_SSIZE_T_MAX
                         ? PyErr_NoMemory()
                         : PyBytes_FromStringAndSize(html, static_cast<Py_ssize_t>(html_length));
  colorune_free(html);
  return result;
}

// The spans of a conversion, gathered as they come (each as it ends, inner
// before outer) without the lock, made into Python's objects after it.
struct Span {
  int kind;
  std::size_t start, length;
};
struct Spans {
  Span* spans = nullptr;
  std::size_t count = 0, capacity = 0;
};

int gather(void* context, int kind, std::size_t start, std::size_t length) {
  Spans& all = *static_cast<Spans*>(context);
  if (all.count == all.capacity) {
    const std::size_t capacity = all.capacity == 0 ? 256 : 2 * all.capacity;
    void* larger =
        capacity < PY_SSIZE_T_MAX / sizeof(Span) ? std::realloc(all.spans, capacity * sizeof(Span)) : nullptr;
    if (larger == nullptr) return 1;
    all.spans = static_cast<Span*>(larger);
    all.capacity = capacity;
  }
  all.spans[all.count++] = Span{kind, start, length};
  return 0;
}

// The names of the kinds of elements, from COLORUNE_KEYWORD on, as Markup's
// parts are named.
constexpr const char* kKinds[] = {"keyword", "comment",  "string",   "directive", "type",       "constant",
                                  "number",  "function", "operator", "escape",    "header_name"};
static_assert(std::size(kKinds) == COLORUNE_HEADER_NAME - COLORUNE_KEYWORD + 1, "a name for each kind");
PyObject* kinds[std::size(kKinds)];

// The characters of UTF-8 [bytes].
std::size_t characters(const char* bytes, std::size_t length) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < length; ++i) count += (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80;
  return count;
}

// The list of [all]'s spans as (kind, start, end); in characters of [text]
// when [text] is given (UTF-8 that is not all ASCII), else in bytes.
PyObject* span_list(const Spans& all, const char* text) {
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(all.count));
  // The spans end in order: the characters up to each end are counted on
  // from the last one's; a start is counted back from its end.
  std::size_t byte = 0, character = 0;
  for (std::size_t i = 0; list != nullptr && i < all.count; ++i) {
    const Span& span = all.spans[i];
    std::size_t start = span.start, end = span.start + span.length;
    if (text != nullptr) {
      if (end < byte) byte = character = 0;  // not in order after all: counted from the start
      character += characters(text + byte, end - byte);
      byte = end;
      end = character;
      start = end - characters(text + span.start, span.length);
    }
    const std::size_t kind = static_cast<std::size_t>(span.kind - COLORUNE_KEYWORD);
    const auto first = static_cast<Py_ssize_t>(start), last = static_cast<Py_ssize_t>(end);
    PyObject* item = kind < std::size(kinds) ? Py_BuildValue("(Onn)", kinds[kind], first, last)
                                             : Py_BuildValue("(inn)", span.kind, first, last);
    if (item == nullptr) {
      Py_CLEAR(list);
    } else {
      PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
    }
  }
  return list;
}

PyObject* spans(PyObject*, PyObject* const* args, Py_ssize_t count, PyObject* keywords) {
  Settings settings;
  PyObject* source = parse("spans", args, count, keywords, settings, Keywords::kReading);
  if (source == nullptr) return nullptr;
  const char* text;
  Py_ssize_t length;
  Py_buffer view{};
  bool counted_in_characters = false;
  if (PyUnicode_Check(source)) {
    if (settings.utf8 == 0) {
      PyErr_SetString(PyExc_ValueError, "spans() reads a str as UTF-8: utf8=False is for bytes in another encoding");
      return nullptr;
    }
    text = PyUnicode_AsUTF8AndSize(source, &length);
    if (text == nullptr) return nullptr;
    counted_in_characters = !PyUnicode_IS_ASCII(source);
  } else if (PyObject_CheckBuffer(source)) {
    if (PyObject_GetBuffer(source, &view, PyBUF_SIMPLE) != 0) return nullptr;
    text = static_cast<const char*>(view.buf);
    length = view.len;
  } else {
    return PyErr_Format(PyExc_TypeError, "spans() takes a str or bytes, not %.80s", Py_TYPE(source)->tp_name);
  }
  Spans all;
  int status;
  if (static_cast<std::size_t>(length) < kSmallInput) {
    status = colorune_spans(text, static_cast<std::size_t>(length), settings.options, gather, &all);
  } else {
    Py_BEGIN_ALLOW_THREADS
    status = colorune_spans(text, static_cast<std::size_t>(length), settings.options, gather, &all);
    Py_END_ALLOW_THREADS
  }
  PyObject* result = nullptr;
  if (status == COLORUNE_OK) {
    result = span_list(all, counted_in_characters ? text : nullptr);
  } else if (status == COLORUNE_ENOMEM || status == COLORUNE_EWRITE) {  // EWRITE: gather found no memory
    PyErr_NoMemory();
  } else {
    PyErr_Format(PyExc_RuntimeError, "colorune: %s", colorune_strerror(status));
  }
  std::free(all.spans);
  if (view.obj != nullptr) PyBuffer_Release(&view);
  return result;
}

// The documentation, with each function's signature made from its keywords
// as the module is loaded.
char documentation[3][1536];

PyMethodDef methods[] = {
    {"to_html", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(to_html)), METH_FASTCALL | METH_KEYWORDS,
     nullptr},
    {"convert", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(convert)), METH_FASTCALL | METH_KEYWORDS,
     nullptr},
    {"spans", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(spans)), METH_FASTCALL | METH_KEYWORDS,
     nullptr},
    {nullptr, nullptr, 0, nullptr},
};

void document() {
  std::snprintf(documentation[0], sizeof documentation[0],
                "to_html(text, /, *, %s)\n--\n\nThe HTML fragment for a str of C or C++ source, as a str.",
                keyword_signature(Keywords::kAll));
  std::snprintf(documentation[1], sizeof documentation[1],
                "convert(data, /, *, %s)\n--\n\nThe HTML fragment's bytes for the bytes of C or C++ source.",
                keyword_signature(Keywords::kAll));
  std::snprintf(documentation[2], sizeof documentation[2],
                "spans(source, /, *, %s)\n--\n\n"
                "The elements of a str or bytes of C or C++ source, as a list of (kind, start, end), each\n"
                "as it ends (an inner one before the one that holds it); in characters of a str, in\n"
                "bytes of bytes.",
                keyword_signature(Keywords::kReading));
  for (std::size_t i = 0; i < std::size(documentation); ++i) methods[i].ml_doc = documentation[i];
}

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT, "colorune._colorune", PyDoc_STR("The conversion of the C library colorune."), -1, methods,
    nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__colorune() {
  if (!make_keywords()) return nullptr;
  document();
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    if (kinds[i] == nullptr && (kinds[i] = PyUnicode_InternFromString(kKinds[i])) == nullptr) return nullptr;
  }
  if (!make_built_in_markups()) return nullptr;
  PyObject* module = PyModule_Create(&module_definition);
  if (module == nullptr) return nullptr;
  // The type stays for the life of the process, as the built-in markups do.
  if ((markup_type == nullptr && make_markup_type() == nullptr) ||
      PyModule_AddObjectRef(module, "Markup", reinterpret_cast<PyObject*>(markup_type)) != 0 ||
      PyModule_AddStringConstant(module, "__version__", colorune_version()) != 0 ||
      PyModule_AddStringConstant(module, "DEFAULT_READING", kDefaultReading) != 0) {
    Py_DECREF(module);
    return nullptr;
  }
  return module;
}
