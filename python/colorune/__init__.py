"""colorune: C and C++ source to highlighted HTML, by the C library colorune.

to_html(text) gives the fragment for a str, convert(data) for bytes; both take
the options of the program colorune as keywords, and a markup (Markup).
spans(source) gives the elements without HTML. colorune.sphinx,
colorune.superfences and colorune.markdown put colorune in Sphinx, MkDocs and
Python-Markdown; colorune.lexer in Pygments.
"""

from colorune._colorune import Markup, __version__, convert, spans, to_html

__all__ = ["Markup", "__version__", "convert", "spans", "to_html"]
