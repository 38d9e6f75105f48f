"""Sphinx's highlighter, Python-Markdown's codehilite and pymdownx's
superfences with colorune write the same page as with Pygments alone, but for
the elements inside each line: the same wrappers, line numbers, highlighted
lines and text (tools run in-process; the sites are built by
tests/python_sites/check.sh)."""

import re
from html import escape
from html.parser import HTMLParser

import markdown
import pytest
from sphinx.highlighting import PygmentsBridge

import colorune.sphinx
import colorune.superfences

# The classes of Pygments' wrappers, which stay; any other span is an element
# of a highlighter's own.
STRUCTURE = {"linenos", "linenos special", "hll", "normal", "special", "filename"}


class _Structure(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.out, self.kept = [], []

    def handle_starttag(self, tag, attrs):
        classes = dict(attrs).get("class")
        keep = tag != "span" or not attrs or classes in STRUCTURE or "id" in dict(attrs) or "data-linenos" in dict(attrs)
        self.kept.append(keep)
        if keep:
            self.out.append("<" + tag + "".join(f' {k}="{v}"' for k, v in attrs) + ">")

    def handle_endtag(self, tag):
        if self.kept.pop() if tag == "span" else True:
            self.out.append(f"</{tag}>")

    def handle_data(self, data):
        self.out.append(escape(data, quote=False))


def structure(html):
    """The page with every highlighter's element taken out (its text kept)."""
    parser = _Structure()
    parser.feed(html)
    parser.close()
    return "".join(parser.out)


def is_colorune(html):
    """Pygments writes names, punctuation and spaces in elements; colorune never does."""
    return (re.search(r'<span class="(n|p|w)">', html) is None
            and re.search(r'<span class="(k|kt|kc|m|s|se|c|cp|cpf|nf|o)">', html) is not None)


BLOCKS = [
    "int main(void) {\n    return 0; /* done */\n}\n",
    "\n\n#include <stdio.h>\n// a comment\r\nchar c = '\\'';\r\n\n\n",
    'auto s = "two\nlines";\nconstexpr int n = 1\'000;',
    "",
    "/* a\n   b */ x = 1;\n" * 6,
]
SPHINX_OPTIONS = [
    {},
    {"linenos": "inline"},
    {"linenos": True},
    {"linenos": "inline", "linenostart": 98, "hl_lines": [1, 3]},
    {"linenos": "table", "hl_lines": [2]},
    {"hl_lines": [1, 2, 40]},
]


@pytest.mark.parametrize("options", SPHINX_OPTIONS, ids=[str(o) for o in SPHINX_OPTIONS])
def test_sphinx_highlighter(options):
    bridge = PygmentsBridge("html", "sphinx")
    highlighter = colorune.sphinx.Highlighter(bridge)
    for block in BLOCKS:
        for lang in ("c", "cpp"):
            ours = highlighter.highlight_block(block, lang, force=False, **options)
            assert structure(ours) == structure(bridge.highlight_block(block, lang, force=False, **options)), block
            assert block.strip() == "" or is_colorune(ours)
    python = "def f():\n    return 1\n"
    assert highlighter.highlight_block(python, "python") == bridge.highlight_block(python, "python")
    assert highlighter.get_stylesheet() == bridge.get_stylesheet()


PYTHON = "```python\nx = 1  # one\n```\n"

MARKDOWN_CASES = [
    ({}, "```cpp\nint x = 0;  // note\nchar c = 'a';\n```\n"),
    ({}, "~~~{.c .extra #name hl_lines=\"2\" linenums=\"true\" linenostart=\"7\"}\nint a;\nint b;\nint c;\n~~~\n"),
    ({"linenums": True}, "```c hl_lines=\"1 3\"\n#define N 3\nint a[N];\n/* end */\n```\n"),
    ({"linenos": "inline", "css_class": "code"}, "```c++\nauto x = 1;\n```\n"),
    ({}, "```{.cpp linespans=\"L\" lineanchors=\"A\" anchorlinenos=\"true\" linenums=\"true\"}\nint a;\n```\n"),
]


@pytest.mark.parametrize("config, text", MARKDOWN_CASES, ids=range(len(MARKDOWN_CASES)))
def test_python_markdown_codehilite(config, text):
    def page(text, extensions):
        return markdown.markdown(text, extensions=["fenced_code", "codehilite", *extensions],
                                 extension_configs={"codehilite": config})

    ours = page(text, ["colorune"])
    assert structure(ours) == structure(page(text, []))
    assert is_colorune(ours)
    assert page(PYTHON, ["colorune"]) == page(PYTHON, [])


SUPERFENCES_CASES = [
    ({}, "```cpp\nint x = 0;  // note\n```\n"),
    ({"linenums": True}, "```c hl_lines=\"2\" title=\"a.c\"\nint a;\nint b;\n```\n"),
    ({"linenums_style": "inline"}, "```c linenums=\"5 2 3\" hl_lines=\"1-2\"\nint a;\nint b;\nint c;\n```\n"),
    ({"linenums_style": "pymdownx-inline", "anchor_linenums": True, "line_spans": "__span",
      "pygments_lang_class": True}, "```cpp linenums=\"1\"\n#include <x>\nint y;\n```\n"),
    ({"auto_title": True, "line_spans": "__span", "pygments_lang_class": True},
     "```{.cpp #code .more data-x=\"1\" hl_lines=\"1\"}\nint y;\n```\n"),
]


@pytest.mark.parametrize("config, text", SUPERFENCES_CASES, ids=range(len(SUPERFENCES_CASES)))
def test_superfences_formatter(config, text):
    fences = [{"name": name, "class": "highlight", "format": colorune.superfences.fence_format,
               "validator": colorune.superfences.fence_validator} for name in ("c", "cpp")]

    def page(text, fences):
        # Twice: the blocks are counted, and the count names the line spans.
        return markdown.markdown(text + "\n" + text, extensions=["pymdownx.highlight", "pymdownx.superfences", "attr_list"],
                                 extension_configs={"pymdownx.highlight": config,
                                                    "pymdownx.superfences": {"custom_fences": fences}})

    ours = page(text, fences)
    assert structure(ours) == structure(page(text, []))
    assert is_colorune(ours)
    assert page(PYTHON, fences) == page(PYTHON, [])

