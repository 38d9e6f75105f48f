"""colorune for Sphinx: with extensions = ['colorune.sphinx'], the HTML
builders highlight C and C++ blocks (c, cpp, c++, h, hpp; highlight_language
too) with colorune, in Pygments' markup inside the wrapper Sphinx writes, so
that the theme's Pygments style colours them. :linenos:, :emphasize-lines:,
:lineno-start: and :dedent: are honoured as with Pygments. Other languages,
blocks with lexer options (highlight_options), and the LaTeX builder are
left to Pygments.

Configuration: colorune_reading ('fine', 'modern' or 'classic'; the
package's default when None) and colorune_tab_width (8, as a browser shows
the tabs Pygments leaves).
"""

import colorune
from colorune import _colorune, to_html
from colorune._pygments_html import LINES, lines_of, pygments_html

LANGUAGES = frozenset(("c", "cpp", "c++", "h", "hpp"))
_STRIPPED = frozenset(("cpp", "c++", "hpp"))
# A block as Pygments' HtmlFormatter writes it for Sphinx, in one piece.
_FRAMED = colorune.Markup("pygments", frame=('<div class="highlight"><pre><span></span>', "</pre></div>\n"))


class Highlighter:
    """A Sphinx PygmentsBridge for HTML that converts C and C++ blocks with
    colorune and hands the rest to the bridge."""

    def __init__(self, bridge, reading=None, tab_width=8):
        self._bridge = bridge
        # A function of its own, whose settings are its closure's: with
        # __getattr__ below, every attribute of self is read the slow way.
        self.highlight_block = _block_highlighter(bridge.highlight_block, reading or _colorune.DEFAULT_READING,
                                                  tab_width)

    def __getattr__(self, name):
        return getattr(self._bridge, name)


def _block_highlighter(pygments_block, reading, tab_width):
    # Sphinx's own keywords are parameters: a call of Sphinx's then leaves
    # **kwargs empty, and nothing of it is looked up by name.
    def highlight_block(source, lang, opts=None, force=False, location=None, linenos=None, hl_lines=None,
                        linenostart=None, **kwargs):
        if lang not in LANGUAGES or opts or kwargs:
            given = (("linenos", linenos), ("hl_lines", hl_lines), ("linenostart", linenostart))
            kwargs.update((name, value) for name, value in given if value is not None)
            return pygments_block(source, lang, opts, force, location, **kwargs)
        if not isinstance(source, str):
            source = source.decode()
        # The text as Sphinx's Pygments lexer takes it: one kind of line end,
        # empty lines around it taken away (but for c, which Sphinx's lexer
        # keeps them for), a line feed at its end.
        if "\r" in source:
            source = source.replace("\r\n", "\n").replace("\r", "\n")
        if lang in _STRIPPED:
            source = source.strip("\n")
        if not source.endswith("\n"):
            source += "\n"
        if not linenos and not hl_lines:
            return to_html(source, markup=_FRAMED, tab_width=tab_width, reading=reading)
        body = to_html(source, markup=LINES, tab_width=tab_width, reading=reading)
        return pygments_html(
            lines_of(body),
            linenos="inline" if linenos == "inline" else bool(linenos) and "table",
            linenostart=linenostart or 1,
            hl_lines=hl_lines or (),
        )

    return highlight_block


def _builder_inited(app):
    bridge = getattr(app.builder, "highlighter", None)
    if bridge is not None and getattr(bridge, "dest", None) == "html":
        app.builder.highlighter = Highlighter(bridge, app.config.colorune_reading, app.config.colorune_tab_width)


def setup(app):
    app.add_config_value("colorune_reading", None, "html", [str])
    app.add_config_value("colorune_tab_width", 8, "html", [int])
    app.connect("builder-inited", _builder_inited)
    return {"version": colorune.__version__, "parallel_read_safe": True, "parallel_write_safe": True}
