/* colorune._colorune: the conversion of colorune.h for Python.

   Every call goes through colorune_to_html; this file only turns Python's
   arguments into its options and its fragment into a str or bytes. */

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "colorune.h"

/* Below this many bytes a conversion takes less time than handing the
   interpreter lock over, and giving it up in a loop of small calls lets
   another thread take it for a whole switch interval. */
#define SMALL_INPUT 4096

/* The reading of today's C and C++, unless the caller asks for another. */
#define DEFAULT_READING COLORUNE_MODERN

/* The settings of one call, as the C API takes them. */
typedef struct {
    unsigned options;
    unsigned tab_width;
    int utf8; /* -1: not given (UTF-8), 0 or 1 */
} Settings;

static int flag(PyObject *value, const char *name, unsigned bit, Settings *settings) {
    if (!PyBool_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s must be True or False, not %.80s", name, Py_TYPE(value)->tp_name);
        return -1;
    }
    if (value == Py_True) settings->options |= bit;
    return 0;
}

static int tab_width(PyObject *value, Settings *settings) {
    if (!PyLong_Check(value) || PyBool_Check(value)) {
        PyErr_Format(PyExc_TypeError, "tab_width must be an int, not %.80s", Py_TYPE(value)->tp_name);
        return -1;
    }
    int overflow;
    long width = PyLong_AsLongAndOverflow(value, &overflow);
    if (width == -1 && PyErr_Occurred()) return -1;
    if (overflow != 0 || width < 1 || width > 99) {
        PyErr_Format(PyExc_ValueError, "tab_width must be from 1 to 99, not %R", value);
        return -1;
    }
    settings->tab_width = (unsigned)width;
    return 0;
}

static int reading(PyObject *value, Settings *settings) {
    if (!PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "reading must be a str, not %.80s", Py_TYPE(value)->tp_name);
        return -1;
    }
    if (PyUnicode_CompareWithASCIIString(value, "modern") == 0) {
        settings->options |= COLORUNE_MODERN;
    } else if (PyUnicode_CompareWithASCIIString(value, "classic") != 0) {
        PyErr_Format(PyExc_ValueError, "reading must be 'modern' or 'classic', not %R", value);
        return -1;
    }
    return 0;
}

static int utf8(PyObject *value, Settings *settings) {
    if (value != Py_None && !PyBool_Check(value)) {
        PyErr_Format(PyExc_TypeError, "utf8 must be None, True or False, not %.80s", Py_TYPE(value)->tp_name);
        return -1;
    }
    settings->utf8 = value == Py_None ? -1 : value == Py_True;
    return 0;
}

static int markup(PyObject *value, Settings *settings) {
    (void)settings;
    if (!PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "markup must be a str, not %.80s", Py_TYPE(value)->tp_name);
        return -1;
    }
    if (PyUnicode_CompareWithASCIIString(value, "colorune") != 0) {
        PyErr_Format(PyExc_ValueError, "markup must be 'colorune', not %R", value);
        return -1;
    }
    return 0;
}

/* The keyword arguments both functions take, in the order of their signature. */
static const char *const kNames[] = {"line_numbers", "tab_width", "no_pre", "reading", "utf8", "style", "markup"};
#define NAME_COUNT (sizeof kNames / sizeof kNames[0])
static PyObject *names[NAME_COUNT]; /* interned, made once as the module is loaded */

static int set(size_t which, PyObject *value, Settings *settings) {
    switch (which) {
    case 0: return flag(value, "line_numbers", COLORUNE_LINE_NUMBERS, settings);
    case 1: return tab_width(value, settings);
    case 2: return flag(value, "no_pre", COLORUNE_NO_PRE, settings);
    case 3: return reading(value, settings);
    case 4: return utf8(value, settings);
    case 5: return flag(value, "style", COLORUNE_STYLE, settings);
    default: return markup(value, settings);
    }
}

/* Reads the call's arguments, the vectorcall way (the keywords' values follow
   the positional ones): one positional, the source, and the keywords. */
static PyObject *parse(const char *function, PyObject *const *args, Py_ssize_t count, PyObject *keywords,
                       Settings *settings) {
    settings->options = 0;
    settings->tab_width = COLORUNE_DEFAULT_TAB_WIDTH;
    settings->utf8 = -1;
    if (count != 1) {
        PyErr_Format(PyExc_TypeError, "%s() takes the source as its one positional argument (%zd given)", function,
                     count);
        return NULL;
    }
    Py_ssize_t keyword_count = keywords == NULL ? 0 : PyTuple_GET_SIZE(keywords);
    int reading_given = 0;
    for (Py_ssize_t k = 0; k < keyword_count; ++k) {
        PyObject *name = PyTuple_GET_ITEM(keywords, k);
        size_t which = 0;
        while (which < NAME_COUNT && name != names[which]) ++which;
        if (which == NAME_COUNT) { /* a name that is not interned, or a wrong one */
            which = 0;
            while (which < NAME_COUNT && PyUnicode_Compare(name, names[which]) != 0) ++which;
            if (which == NAME_COUNT) {
                if (!PyErr_Occurred()) {
                    PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument %R", function, name);
                }
                return NULL;
            }
        }
        if (set(which, args[1 + k], settings) != 0) return NULL;
        if (which == 3) reading_given = 1;
    }
    if (!reading_given) settings->options |= DEFAULT_READING;
    if (settings->utf8 != 0) settings->options |= COLORUNE_UTF8;
    return args[0];
}

/* Converts [length] bytes at [text] into a new buffer, without the lock for
   all but small inputs; NULL with an exception set on failure. */
static char *conversion(const char *text, size_t length, const Settings *settings, size_t *html_length) {
    char *html;
    int status;
    if (length < SMALL_INPUT) {
        status = colorune_to_html(text, length, settings->options, settings->tab_width, &html, html_length);
    } else {
        Py_BEGIN_ALLOW_THREADS
        status = colorune_to_html(text, length, settings->options, settings->tab_width, &html, html_length);
        Py_END_ALLOW_THREADS
    }
    if (status == COLORUNE_OK) return html;
    if (status == COLORUNE_ENOMEM) {
        PyErr_NoMemory();
    } else {
        PyErr_Format(PyExc_RuntimeError, "colorune: %s", colorune_strerror(status));
    }
    return NULL;
}

static PyObject *to_html(PyObject *module, PyObject *const *args, Py_ssize_t nargs, PyObject *keywords) {
    (void)module;
    Settings settings;
    PyObject *text = parse("to_html", args, nargs, keywords, &settings);
    if (text == NULL) return NULL;
    if (!PyUnicode_Check(text)) {
        PyErr_Format(PyExc_TypeError, "to_html() takes a str, not %.80s (convert() takes bytes)",
                     Py_TYPE(text)->tp_name);
        return NULL;
    }
    if (settings.utf8 == 0) {
        PyErr_SetString(PyExc_ValueError,
                        "to_html() reads a str as UTF-8: utf8=False is for bytes in another encoding, given to convert()");
        return NULL;
    }
    Py_ssize_t length;
    const char *bytes = PyUnicode_AsUTF8AndSize(text, &length); /* kept with the str, which cannot change */
    if (bytes == NULL) return NULL;
    size_t html_length;
    char *html = conversion(bytes, (size_t)length, &settings, &html_length);
    if (html == NULL) return NULL;
    /* UTF-8 in, UTF-8 out: the markup is ASCII, and the text's characters are copied whole. */
    PyObject *result = html_length > PY_SSIZE_T_MAX ? PyErr_NoMemory()
                                                    : PyUnicode_DecodeUTF8(html, (Py_ssize_t)html_length, "strict");
    colorune_free(html);
    return result;
}

static PyObject *convert(PyObject *module, PyObject *const *args, Py_ssize_t nargs, PyObject *keywords) {
    (void)module;
    Settings settings;
    PyObject *data = parse("convert", args, nargs, keywords, &settings);
    if (data == NULL) return NULL;
    if (PyUnicode_Check(data) || !PyObject_CheckBuffer(data)) {
        PyErr_Format(PyExc_TypeError, "convert() takes bytes, not %.80s (to_html() takes a str)",
                     Py_TYPE(data)->tp_name);
        return NULL;
    }
    /* A bytearray cannot be resized while its buffer is held, without the lock too. */
    Py_buffer view;
    if (PyObject_GetBuffer(data, &view, PyBUF_SIMPLE) != 0) return NULL;
    size_t html_length;
    char *html = conversion(view.buf, (size_t)view.len, &settings, &html_length);
    PyBuffer_Release(&view);
    if (html == NULL) return NULL;
    PyObject *result =
        html_length > PY_SSIZE_T_MAX ? PyErr_NoMemory() : PyBytes_FromStringAndSize(html, (Py_ssize_t)html_length);
    colorune_free(html);
    return result;
}

static PyMethodDef methods[] = {
    {"to_html", (PyCFunction)(void (*)(void))to_html, METH_FASTCALL | METH_KEYWORDS,
     "to_html(text, /, *, line_numbers=False, tab_width=4, no_pre=False, reading='modern', utf8=None, style=False, "
     "markup='colorune')\n--\n\nThe HTML fragment for a str of C or C++ source, as a str."},
    {"convert", (PyCFunction)(void (*)(void))convert, METH_FASTCALL | METH_KEYWORDS,
     "convert(data, /, *, line_numbers=False, tab_width=4, no_pre=False, reading='modern', utf8=None, style=False, "
     "markup='colorune')\n--\n\nThe HTML fragment's bytes for the bytes of C or C++ source."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT, "colorune._colorune", "The conversion of the C library colorune.", -1, methods,
    NULL, NULL, NULL, NULL,
};

PyMODINIT_FUNC PyInit__colorune(void) {
    for (size_t i = 0; i < NAME_COUNT; ++i) {
        if (names[i] == NULL && (names[i] = PyUnicode_InternFromString(kNames[i])) == NULL) return NULL;
    }
    PyObject *module = PyModule_Create(&module_definition);
    if (module == NULL) return NULL;
    if (PyModule_AddStringConstant(module, "__version__", colorune_version()) != 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
