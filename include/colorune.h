/* colorune: C and C++ source text to highlighted HTML.

   The whole fragment at once:

       char *html;
       size_t html_length;
       if (colorune_to_html(text, length, COLORUNE_LINE_NUMBERS, COLORUNE_DEFAULT_TAB_WIDTH,
                            &html, &html_length) == COLORUNE_OK) {
           fwrite(html, 1, html_length, stdout);
           colorune_free(html);
       }

   Input in pieces, output handed to a function of the caller's:

       static int to_file(void *file, const char *bytes, size_t count) {
           return fwrite(bytes, 1, count, (FILE *)file) != count;
       }
       colorune_converter *converter;
       colorune_converter_new(0, COLORUNE_DEFAULT_TAB_WIDTH, to_file, stdout, &converter);
       while ((count = fread(buffer, 1, sizeof buffer, input)) > 0)
           colorune_converter_feed(converter, buffer, count);
       status = colorune_converter_finish(converter);
       colorune_converter_free(converter);

   In another markup: the classes of highlight.js's style sheets, or texts of the caller's own:

       colorune_markup *markup;
       colorune_markup_new("hljs", &markup);
       colorune_markup_set(markup, COLORUNE_LINE, "<span class=\"line\">", "</span>");
       colorune_to_html_markup(text, length, 0, COLORUNE_DEFAULT_TAB_WIDTH, markup, &html, &html_length);
       colorune_markup_free(markup);

   Or the elements as spans of the input, without HTML, for editors and terminals:

       static int show(void *context, int kind, size_t start, size_t length) {
           printf("%d at %lu, %lu bytes\n", kind, (unsigned long)start, (unsigned long)length);
           return 0;
       }
       colorune_spans(text, length, COLORUNE_MODERN, show, NULL);

   Every function gives the same bytes for the same input and options as the
   program colorune, whatever the pieces the input comes in. Nothing aborts or
   prints: every failure is a status. The library keeps no global mutable
   state: any number of converters may run in any number of threads at once. */

#ifndef COLORUNE_H
#define COLORUNE_H

#include <stddef.h>

/* The version of this header; colorune_version_number() gives the library's at run time. The
   build takes the project's version from these lines. */
#define COLORUNE_VERSION_MAJOR 1
#define COLORUNE_VERSION_MINOR 1
#define COLORUNE_VERSION_PATCH 0
/* A number to compare, in #if too: 10100 for 1.1.0. */
#define COLORUNE_VERSION_NUMBER (COLORUNE_VERSION_MAJOR * 10000 + COLORUNE_VERSION_MINOR * 100 + COLORUNE_VERSION_PATCH)
#define COLORUNE_VERSION_STRING "1.1.0"

/* Windows: the functions come from colorune.dll, unless the static library is
   linked (COLORUNE_STATIC). Elsewhere: the names the shared library shows. */
#if defined(_WIN32)
#if defined(COLORUNE_STATIC) || defined(COLORUNE_BUILDING)
#define COLORUNE_API
#else
#define COLORUNE_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) && __GNUC__ >= 4
#define COLORUNE_API __attribute__((visibility("default")))
#else
#define COLORUNE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Options: any of these bits, or 0 for the program's defaults. */
#define COLORUNE_LINE_NUMBERS 0x01u /* -l: a line number at the start of every line */
#define COLORUNE_NO_PRE 0x02u       /* -p: no pre element; spaces as &nbsp;, line feeds as <br> */
#define COLORUNE_UTF8 0x04u         /* -u: read the text as UTF-8 rather than as byte pairs */
#define COLORUNE_MODERN 0x08u       /* -m: the C and C++ of today (C++11 to C++26, C99 to C23) */
#define COLORUNE_STYLE 0x10u        /* -s: the colours in each tag, for pages without the style sheet */
#define COLORUNE_FINE 0x20u         /* -f: types, constants, numbers, function names, operators and escapes
                                       in elements of their own; implies COLORUNE_MODERN */

/* -t<n>: tabs expand to stops every tab_width columns, 1 to 99. */
#define COLORUNE_DEFAULT_TAB_WIDTH 4u

/* Statuses. */
#define COLORUNE_OK 0
#define COLORUNE_EINVAL 1 /* a tab width outside 1..99, an unknown option bit, NULL text with a length,
                             NULL where a result or the writing function belongs, an unknown markup
                             or part of one, a markup's text longer than 256 bytes, or
                             COLORUNE_STYLE with a caller's own markup */
#define COLORUNE_ENOMEM 2 /* no memory left */
#define COLORUNE_EWRITE 3 /* the writing function (or the span function) returned non-zero */
#define COLORUNE_ESTATE 4 /* a converter used after finish or after an error, or from its
                             own writing (or span) function */

/* The version of the library this program runs with, such as "1.1.0"; the header's is
   COLORUNE_VERSION_STRING. */
COLORUNE_API const char *colorune_version(void);

/* The same as a number to compare, such as 10100 for 1.1.0; the header's is
   COLORUNE_VERSION_NUMBER. Since 1.1. */
COLORUNE_API unsigned colorune_version_number(void);

/* The option bits this library takes: a program built with a newer header can tell which of
   its bits the library it runs with knows (any other bit is COLORUNE_EINVAL). Since 1.1. */
COLORUNE_API unsigned colorune_supported_options(void);

/* A short English description of a status; never NULL (an unknown status has one too). */
COLORUNE_API const char *colorune_strerror(int status);

/* Converts text[0..length) and stores the whole fragment in one new buffer, NUL-terminated,
   in *html and its length in *html_length (the fragment holds any NUL bytes of the input, so
   its length is what counts). Release the buffer with colorune_free. NULL text is allowed
   with a length of 0. On failure *html is NULL and *html_length 0. */
COLORUNE_API int colorune_to_html(const char *text, size_t length, unsigned options, unsigned tab_width,
                                  char **html, size_t *html_length);

/* Releases a buffer from colorune_to_html; NULL is allowed. */
COLORUNE_API void colorune_free(void *html);

/* Writes count bytes of the fragment somewhere; returns 0, or non-zero to stop the conversion,
   which then ends with COLORUNE_EWRITE. Called with count > 0 only. The bytes are valid only
   during the call: copy what is to be kept. The function may call the library, but on the
   converter that called it a call of colorune_converter_feed, _flush or _finish returns
   COLORUNE_ESTATE and changes nothing, and colorune_converter_free is forbidden. */
typedef int (*colorune_write_fn)(void *context, const char *bytes, size_t count);

/* Converts text[0..length) and hands the fragment to write(context, bytes, count) in pieces. */
COLORUNE_API int colorune_convert(const char *text, size_t length, unsigned options, unsigned tab_width,
                                  colorune_write_fn write, void *context);

/* A conversion of input that comes in pieces of any size (a byte at a time too): for files
   and streams. Its memory stays the same whatever the size of the input. */
typedef struct colorune_converter colorune_converter;

/* Makes a converter in *converter (NULL on failure). */
COLORUNE_API int colorune_converter_new(unsigned options, unsigned tab_width, colorune_write_fn write,
                                        void *context, colorune_converter **converter);

/* The next count bytes of the input (bytes may be NULL when count is 0). Some of the fragment
   may be handed to the writing function now, the rest later. After a failure the converter
   takes no more input: every further call returns COLORUNE_ESTATE. */
COLORUNE_API int colorune_converter_feed(colorune_converter *converter, const char *bytes, size_t count);

/* Everything the input fed so far decides goes to the writing function now: all but the few
   bytes whose meaning the next ones decide (a word that may yet become a keyword, a "/" that
   may open a comment), which follow with the next call; a converter of spans hands on the
   spans that have ended. For clients that show the fragment as the input comes. Since 1.1. */
COLORUNE_API int colorune_converter_flush(colorune_converter *converter);

/* The end of the input: the rest of the fragment goes to the writing function. After it the
   converter takes nothing more (COLORUNE_ESTATE); free it. */
COLORUNE_API int colorune_converter_finish(colorune_converter *converter);

/* Releases a converter, finished or not; NULL is allowed. Not from its own writing function. */
COLORUNE_API void colorune_converter_free(colorune_converter *converter);

/* Markups. A markup is what the fragment is written in: the frame's opening and closing texts
   (with pre, and without it for COLORUNE_NO_PRE), the texts written around each whole line (after
   its number), and every kind of element's opening and closing texts. colorune's own markup is
   the default. Built in beside it: "hljs", "pygments" and "prism", whose elements are spans with
   the classes that the style sheets of highlight.js, Pygments and Prism select, in those
   projects' frames. In every markup but colorune's own no element crosses a line's end: an
   element open at a line feed is closed before it and opened again after it (after the next
   line's number, with COLORUNE_LINE_NUMBERS), and without pre the <br> stands outside every
   element. The markups and the spans below are since 1.1. */

/* The parts of a markup. From COLORUNE_KEYWORD on they are the kinds of elements, which the
   spans name too; kinds may be added after COLORUNE_HEADER_NAME. */
#define COLORUNE_FRAME 0          /* the frame: <pre><code> and </code></pre> in colorune's markup */
#define COLORUNE_FRAME_NO_PRE 1   /* the frame without pre (COLORUNE_NO_PRE): <code> and </code> */
#define COLORUNE_LINE 2           /* around each whole line, after its number; empty when built in */
#define COLORUNE_LINE_NUMBER 3    /* a line number (COLORUNE_LINE_NUMBERS) */
#define COLORUNE_KEYWORD 4
#define COLORUNE_COMMENT 5
#define COLORUNE_STRING 6         /* a string or character literal */
#define COLORUNE_DIRECTIVE 7      /* a preprocessor directive, from "#" to its line's end */
#define COLORUNE_TYPE 8           /* the rich reading's: a type's name */
#define COLORUNE_CONSTANT 9       /* the rich reading's: true, false, nullptr, NULL */
#define COLORUNE_NUMBER 10        /* the rich reading's: a number */
#define COLORUNE_FUNCTION 11      /* the rich reading's: a function's name */
#define COLORUNE_OPERATOR 12      /* the rich reading's: a run of operator characters */
#define COLORUNE_ESCAPE 13        /* the rich reading's: an escape inside a literal */
#define COLORUNE_HEADER_NAME 14   /* the rich reading's: <file> or "file" after #include */

typedef struct colorune_markup colorune_markup;

/* Makes in *markup (NULL on failure) a copy of the markup built in under [name]: "colorune",
   "hljs", "pygments" or "prism". Unchanged, it converts as that markup does (with COLORUNE_STYLE
   too). */
COLORUNE_API int colorune_markup_new(const char *name, colorune_markup **markup);

/* Sets the texts written before and after [part] (COLORUNE_FRAME ...): NUL-terminated, at most
   256 bytes each, NULL for none. They are written as they are: what they hold, and its escaping,
   is the caller's business. From then on the markup is the caller's own: no element crosses a
   line's end, and COLORUNE_STYLE is refused with it. */
COLORUNE_API int colorune_markup_set(colorune_markup *markup, int part, const char *open, const char *close);

/* Releases a markup; NULL is allowed. A converter keeps a copy of its own. */
COLORUNE_API void colorune_markup_free(colorune_markup *markup);

/* colorune_to_html, colorune_convert and colorune_converter_new in [markup]; NULL is colorune's
   own. A converter keeps a copy of the markup. */
COLORUNE_API int colorune_to_html_markup(const char *text, size_t length, unsigned options, unsigned tab_width,
                                         const colorune_markup *markup, char **html, size_t *html_length);
COLORUNE_API int colorune_convert_markup(const char *text, size_t length, unsigned options, unsigned tab_width,
                                         const colorune_markup *markup, colorune_write_fn write, void *context);
COLORUNE_API int colorune_converter_new_markup(unsigned options, unsigned tab_width, const colorune_markup *markup,
                                               colorune_write_fn write, void *context,
                                               colorune_converter **converter);

/* The spans: instead of HTML, every element as a part of the input, handed to a function of the
   caller's as it ends (so an inner element before the one it is in): its kind (COLORUNE_KEYWORD
   ...), the offset of its first byte in the input and its length in bytes. A span's bytes are those
   the element's text comes from in colorune's own markup: a line comment and a directive end with
   the line feed that ends them, a tab counts as its byte. Line numbers and the frame are no spans.
   The function returns 0, or non-zero to stop, which ends the conversion with COLORUNE_EWRITE.
   The options that change the reading (COLORUNE_UTF8, COLORUNE_MODERN) change the spans; those
   that change the HTML alone (COLORUNE_LINE_NUMBERS, COLORUNE_NO_PRE, COLORUNE_STYLE) do not. */
typedef int (*colorune_span_fn)(void *context, int kind, size_t start, size_t length);

/* The spans of text[0..length). */
COLORUNE_API int colorune_spans(const char *text, size_t length, unsigned options, colorune_span_fn span,
                                void *context);

/* A converter that hands the spans of its input, fed in pieces as colorune_converter_new's is, to
   span(context, ...): feed, finish and free it as the other. Offsets count from the first byte
   ever fed (modulo the range of size_t, where it is narrower than 64 bits). */
COLORUNE_API int colorune_converter_new_spans(unsigned options, colorune_span_fn span, void *context,
                                              colorune_converter **converter);

#ifdef __cplusplus
}
#endif

#endif /* COLORUNE_H */
