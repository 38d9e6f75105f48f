// The keyword arguments, from the library's table of options.

#include "arguments.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "highlighter/options.h"
#include "markup_type.h"

namespace {

using colorune::internal::kOptionTable;
using colorune::internal::Options;
using colorune::internal::OptionValue;

// Chooses the parser in set that reads a keyword's value, and the default that write_signature
// writes for it.
enum class Kind : unsigned char { kFlag, kUtf8, kTabWidth, kReading, kMarkup };

// One entry per distinct keyword name, in the order the table first gives each one; that order is
// the order of the signatures.
struct Keyword {
  std::string_view name;
  Kind kind;
  unsigned bit;  // a flag's
  // A new, interned reference made by make_keywords once every name is added and never released;
  // parse compares call names against it, and flag puts it in its message.
  PyObject* interned;
};

// The readings: those of the table's rows named reading='...', and the
// program's own, which no option asks for.
struct Reading {
  std::string_view name;
  unsigned bits;
};

// Each table row adds at most one keyword and one reading, and make_keywords adds "markup" and
// "classic" itself.
constexpr std::size_t kRoom = std::size(kOptionTable) + 2;
Keyword keywords[kRoom];
std::size_t keyword_count = 0;
Reading readings[kRoom];
std::size_t reading_count = 0;
// Index into readings of kDefaultReading, or -1 until make_keywords finds it; parse falls back to
// it when no reading= was given.
int default_reading = -1;
// [0] for Keywords::kAll and [1] for Keywords::kReading, written once by make_keywords and handed
// out by keyword_signature.
char signatures[2][1024];

constexpr std::string_view kChoice = "reading='";

// Skips a name already added, so that every reading row adds only the one keyword "reading".
void add(std::string_view name, Kind kind, unsigned bit = 0) {
  for (std::size_t i = 0; i < keyword_count; ++i) {
    if (keywords[i].name == name) return;
  }
  keywords[keyword_count++] = Keyword{name, kind, bit, nullptr};
}

// Only True or False is accepted; False leaves settings.options as it is.
bool flag(PyObject* value, const Keyword& keyword, Settings& settings) {
  if (!PyBool_Check(value)) {
    PyErr_Format(PyExc_TypeError, "%U must be True or False, not %.80s", keyword.interned, Py_TYPE(value)->tp_name);
    return false;
  }
  if (value == Py_True) settings.options |= keyword.bit;
  return true;
}

bool tab_width(PyObject* value, Settings& settings) {
  // bool is a subclass of int, so it is refused explicitly; otherwise tab_width=True would be read
  // as 1.
  if (!PyLong_Check(value) || PyBool_Check(value)) {
    PyErr_Format(PyExc_TypeError, "tab_width must be an int, not %.80s", Py_TYPE(value)->tp_name);
    return false;
  }
  int overflow;
  const long width = PyLong_AsLongAndOverflow(value, &overflow);
  // -1 is a real value as well as the error mark, so only -1 together with a pending exception
  // means failure.
  if (width == -1 && PyErr_Occurred()) return false;
  // An int beyond a long sets overflow and gets the same range error as 0 or 100; 8 passes and is
  // stored as 8.
  if (overflow != 0 || width < 1 || width > 99) {
    PyErr_Format(PyExc_ValueError, "tab_width must be from 1 to 99, not %R", value);
    return false;
  }
  settings.tab_width = static_cast<unsigned>(width);
  return true;
}

bool reading(PyObject* value, Settings& settings) {
  if (!PyUnicode_Check(value)) {
    PyErr_Format(PyExc_TypeError, "reading must be a str, not %.80s", Py_TYPE(value)->tp_name);
    return false;
  }
  Py_ssize_t length;
  const char* name = PyUnicode_AsUTF8AndSize(value, &length);
  if (name == nullptr) return false;
  for (std::size_t i = 0; i < reading_count; ++i) {
    if (readings[i].name == std::string_view(name, static_cast<std::size_t>(length))) {
      // Only the index is kept; parse ORs that reading's bits into the options after every keyword
      // has been read.
      settings.reading = static_cast<int>(i);
      return true;
    }
  }
  // Lists every reading for the message: readings a and b give 'a', 'b'. snprintf cuts the list
  // short at 256 bytes.
  char names[256] = "";
  for (std::size_t i = 0; i < reading_count; ++i) {
    const std::size_t used = std::strlen(names);
    std::snprintf(names + used, sizeof names - used, "%s'%.*s'", i == 0 ? "" : ", ",
                  static_cast<int>(readings[i].name.size()), readings[i].name.data());
  }
  PyErr_Format(PyExc_ValueError, "reading must be one of %s, not %R", names, value);
  return false;
}

bool utf8(PyObject* value, Settings& settings) {
  if (value != Py_None && !PyBool_Check(value)) {
    PyErr_Format(PyExc_TypeError, "utf8 must be None, True or False, not %.80s", Py_TYPE(value)->tp_name);
    return false;
  }
  // None gives -1, True 1 and False 0; parse treats every value but 0 as UTF-8.
  settings.utf8 = value == Py_None ? -1 : value == Py_True;
  return true;
}

bool set(const Keyword& keyword, PyObject* value, Settings& settings) {
  switch (keyword.kind) {
    case Kind::kFlag: return flag(value, keyword, settings);
    case Kind::kUtf8: return utf8(value, settings);
    case Kind::kTabWidth: return tab_width(value, settings);
    case Kind::kReading: return reading(value, settings);
    // markup_of fills three fields at once: the markup, whether it holds the caller's texts, and
    // whether those texts are ASCII.
    case Kind::kMarkup: return markup_of(value, &settings.markup, &settings.callers_markup, &settings.ascii_markup);
  }
  return false;
}

// Only utf8 and reading apply to Keywords::kReading; parse refuses the rest there, and
// write_signature leaves them out.
bool for_spans(const Keyword& keyword) { return keyword.kind == Kind::kUtf8 || keyword.kind == Kind::kReading; }

// "name=default, ..." for the keywords [which] takes.
void write_signature(char* out, std::size_t room, Keywords which) {
  // Counts the bytes written so far; every keyword after the first is preceded by ", ".
  std::size_t used = 0;
  for (std::size_t i = 0; i < keyword_count; ++i) {
    const Keyword& keyword = keywords[i];
    if (which == Keywords::kReading && !for_spans(keyword)) continue;
    char value[64];
    switch (keyword.kind) {
      case Kind::kFlag: std::snprintf(value, sizeof value, "False"); break;
      case Kind::kUtf8: std::snprintf(value, sizeof value, "None"); break;
      case Kind::kTabWidth: std::snprintf(value, sizeof value, "%u", COLORUNE_DEFAULT_TAB_WIDTH); break;
      case Kind::kReading: std::snprintf(value, sizeof value, "'%s'", kDefaultReading); break;
      case Kind::kMarkup: std::snprintf(value, sizeof value, "'colorune'"); break;
    }
    used += static_cast<std::size_t>(std::snprintf(out + used, room - used, "%s%.*s=%s", used == 0 ? "" : ", ",
                                                   static_cast<int>(keyword.name.size()), keyword.name.data(),
                                                   value));
  }
}

}  // namespace

// Once it has succeeded, a further call returns at once, because keyword_count is then above zero.
bool make_keywords() {
  if (keyword_count > 0) return true;
  for (const auto& row : kOptionTable) {
    const std::string_view name = row.python_name;
    if (name.empty()) continue;
    // A name such as reading='x' names a reading: the prefix is 9 bytes, so substr(9, 11 - 9 - 1)
    // gives "x", and the row's bit becomes that reading's bits.
    if (name.substr(0, kChoice.size()) == kChoice && name.back() == '\'') {
      readings[reading_count++] = Reading{name.substr(kChoice.size(), name.size() - kChoice.size() - 1), row.bit};
      add("reading", Kind::kReading);
    } else if (row.value == OptionValue::kJoinedNumber) {
      add(name, Kind::kTabWidth);
    } else if (row.flag == &Options::utf8) {
      add(name, Kind::kUtf8, row.bit);
    } else if (row.flag != nullptr) {
      add(name, Kind::kFlag, row.bit);
    }
  }
  // Its bits are 0, so choosing it adds nothing to the options; it is added after the table's
  // readings, so reading() finds a table row of the same name first.
  readings[reading_count++] = Reading{"classic", 0};
  add("markup", Kind::kMarkup);
  for (std::size_t i = 0; i < reading_count; ++i) {
    if (readings[i].name == kDefaultReading) default_reading = static_cast<int>(i);
  }
  if (default_reading < 0) {
    PyErr_Format(PyExc_SystemError, "colorune: no reading '%s' in the table of options", kDefaultReading);
    // Resetting the count lets a later call build the keywords again.
    keyword_count = 0;
    return false;
  }
  for (std::size_t i = 0; i < keyword_count; ++i) {
    keywords[i].interned =
        PyUnicode_FromStringAndSize(keywords[i].name.data(), static_cast<Py_ssize_t>(keywords[i].name.size()));
    if (keywords[i].interned == nullptr) return false;
    // Interning swaps in the canonical object, so that names Python has interned match in parse by
    // pointer alone.
    PyUnicode_InternInPlace(&keywords[i].interned);
  }
  write_signature(signatures[0], sizeof signatures[0], Keywords::kAll);
  write_signature(signatures[1], sizeof signatures[1], Keywords::kReading);
  return true;
}

const char* keyword_signature(Keywords which) { return signatures[which == Keywords::kAll ? 0 : 1]; }

// args[0] is the source and args[1 + k] is the value of names[k]. Returns the borrowed args[0].
PyObject* parse(const char* function, PyObject* const* args, Py_ssize_t count, PyObject* names, Settings& settings,
                Keywords which) {
  if (count != 1) {
    PyErr_Format(PyExc_TypeError, "%s() takes the source as its one positional argument (%zd given)", function,
                 count);
    return nullptr;
  }
  const Py_ssize_t given = names == nullptr ? 0 : PyTuple_GET_SIZE(names);
  for (Py_ssize_t k = 0; k < given; ++k) {
    PyObject* name = PyTuple_GET_ITEM(names, k);
    std::size_t i = 0;
    while (i < keyword_count && name != keywords[i].interned) ++i;
    if (i == keyword_count) {  // a name that is not interned, or a wrong one
      i = 0;
      while (i < keyword_count && PyUnicode_Compare(name, keywords[i].interned) != 0) ++i;
    }
    // A keyword outside spans()'s set is reported as unexpected, just as an unknown name is.
    if (i == keyword_count || (which == Keywords::kReading && !for_spans(keywords[i]))) {
      if (!PyErr_Occurred()) {
        PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument %R", function, name);
      }
      return nullptr;
    }
    if (!set(keywords[i], args[1 + k], settings)) return nullptr;
  }
  // Checked only after the loop, since style= and markup= may come in either order.
  if ((settings.options & COLORUNE_STYLE) != 0 && settings.callers_markup) {
    PyErr_SetString(PyExc_ValueError, "style=True is for colorune's markup and those built in, not for a Markup "
                                      "with texts of its own");
    return nullptr;
  }
  settings.options |= readings[settings.reading < 0 ? default_reading : settings.reading].bits;
  // Both -1 (not given) and 1 set COLORUNE_UTF8.
  if (settings.utf8 != 0) settings.options |= COLORUNE_UTF8;
  return args[0];
}
