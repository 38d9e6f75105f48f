"""colorune for Python-Markdown's fenced_code and codehilite: with the
extension 'colorune' beside them (Markdown(extensions=['fenced_code',
'codehilite', 'colorune']), or in mkdocs.yml's markdown_extensions), fences of
C and C++ (c, cpp, c++, h, hpp) are highlighted by colorune in Pygments'
markup, inside the wrapper codehilite writes, with its options (linenums,
hl_lines, linenostart, linenostep, linenospecial, lineanchors, linespans,
anchorlinenos, filename). Fences with other options, or without codehilite's
Pygments, are left to fenced_code.
"""

from markdown.extensions import Extension
from markdown.extensions.attr_list import get_attrs
from markdown.extensions.codehilite import CodeHiliteExtension, parse_hl_lines
from markdown.extensions.fenced_code import FencedBlockPreprocessor
from markdown.preprocessors import Preprocessor

import colorune
from colorune._pygments_html import LINES, lines_of, pygments_html

LANGUAGES = frozenset(("c", "cpp", "c++", "h", "hpp"))
# codehilite's own settings that change nothing here, and HtmlFormatter's
# options that pygments_html writes.
_IGNORED = frozenset(("guess_lang", "pygments_style", "use_pygments", "lang_prefix", "pygments_formatter",
                      "noclasses", "css_class", "linenums"))
_FORMATTER = frozenset(("linenos", "wrapcode", "linenostart", "linenostep", "linenospecial", "hl_lines", "lineanchors", "linespans",
                        "anchorlinenos", "filename"))


class ColoruneFences(Preprocessor):
    """Runs before fenced_code and takes the C and C++ fences it would give to
    codehilite, by fenced_code's own pattern and attributes."""

    def __init__(self, md):
        super().__init__(md)
        self._fenced = FencedBlockPreprocessor(md, {})

    def run(self, lines):
        settings = _codehilite_settings(self.md)
        if settings is None:
            return lines
        text = "\n".join(lines)
        start = 0
        while (m := self._fenced.FENCED_BLOCK_RE.search(text, start)) is not None:
            code = self._highlight(m, settings)
            if code is None:
                start = m.end()
                continue
            placeholder = self.md.htmlStash.store(code)
            text = f"{text[:m.start()]}\n{placeholder}\n{text[m.end():]}"
            start = m.start() + len(placeholder) + 2
        return text.split("\n")

    def _highlight(self, m, settings):
        """The fence's HTML, or None for a fence this leaves to fenced_code."""
        lang, classes, config = None, [], {}
        if m.group("attrs"):
            _, classes, config = self._fenced.handle_attrs(get_attrs(m.group("attrs")))
            if classes:
                lang = classes.pop(0)
        else:
            lang = m.group("lang")
            if m.group("hl_lines"):
                config["hl_lines"] = parse_hl_lines(m.group("hl_lines"))
        if lang not in LANGUAGES or not config.get("use_pygments", True):
            return None
        options = dict(settings, **config)
        if options["noclasses"] or options["pygments_formatter"] != "html":
            return None
        if any(key not in _IGNORED and key not in _FORMATTER for key in options):
            return None
        cssclass = options["css_class"]
        if classes:
            cssclass = " ".join(classes) + " " + cssclass
        linenos = options["linenos"] if "linenos" in options else options["linenums"]
        text = m.group("code").strip("\n") + "\n"
        return pygments_html(
            lines_of(colorune.to_html(text, markup=LINES, tab_width=8)),
            cssclass=cssclass,
            linenos="inline" if linenos == "inline" else bool(linenos) and "table",
            linenostart=abs(int(options.get("linenostart", 1))),
            linenostep=abs(int(options.get("linenostep", 1))),
            linenospecial=abs(int(options.get("linenospecial", 0))),
            hl_lines=[int(n) for n in options.get("hl_lines", ()) if str(n).isdigit()],
            lineanchors=options.get("lineanchors", ""),
            linespans=options.get("linespans", ""),
            anchorlinenos=str(options.get("anchorlinenos", False)).lower() in ("1", "yes", "true", "on"),
            wrapcode=str(options.get("wrapcode", True)).lower() in ("1", "yes", "true", "on"),
            filename=options.get("filename", ""),
        )


def _codehilite_settings(md):
    """codehilite's settings where it highlights with Pygments, else None."""
    for extension in md.registeredExtensions:
        if isinstance(extension, CodeHiliteExtension):
            settings = extension.getConfigs()
            return settings if settings["use_pygments"] else None
    return None


class ColoruneExtension(Extension):
    def extendMarkdown(self, md):
        md.registerExtension(self)
        # fenced_code's preprocessor has priority 25: this one runs first.
        md.preprocessors.register(ColoruneFences(md), "colorune_fences", 26)


def makeExtension(**kwargs):
    return ColoruneExtension(**kwargs)
