"""colorune: C and C++ source to highlighted HTML, by the C library colorune.

to_html(text) gives the fragment for a str, convert(data) for bytes; both take
the options of the program colorune as keywords. The Sphinx extension is
colorune.sphinx.
"""

from colorune._colorune import Markup, __version__, convert, to_html

__all__ = ["Markup", "__version__", "convert", "to_html"]
