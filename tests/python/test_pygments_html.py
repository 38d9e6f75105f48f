"""The wrapper written around colorune's lines equals Pygments' own
HtmlFormatter's (and pymdownx.highlight's) around the same lines, byte for
byte, in every option the Sphinx and Markdown paths pass."""

import pytest
from pygments import format as pygments_format
from pygments.formatters import HtmlFormatter
from pygments.token import Text
from pymdownx.highlight import BlockHtmlFormatter

from colorune._pygments_html import pygments_html

LINES = ["int a = 1;", "", "  if (a &lt; 2) return;"] + [f"f({n});" for n in range(9)]

OPTIONS = [
    {},
    {"cssclass": ""},
    {"cssclass": "lang codehilite", "wrapcode": True},
    {"linenos": "inline"},
    {"linenos": "table"},
    {"linenos": True, "linenostart": 95},
    {"linenos": "inline", "linenostart": 5, "hl_lines": [1, 3, 12, 40]},
    {"linenos": "table", "hl_lines": [2], "filename": "a.c"},
    {"linenos": "inline", "linenostep": 2, "linenospecial": 3},
    {"linenos": "table", "linenostep": 3, "linenospecial": 2, "wrapcode": True},
    {"hl_lines": [1, 2], "filename": "name.hpp", "wrapcode": True},
    {"lineanchors": "L", "linespans": "S"},
    {"linenos": "inline", "lineanchors": "__codelineno-0", "linespans": "__span-0", "anchorlinenos": True},
    {"linenos": "table", "lineanchors": "a-1", "anchorlinenos": True, "linenostep": 2},
    {"linenos": "inline", "linespans": "s", "anchorlinenos": True, "hl_lines": [4]},
]


@pytest.mark.parametrize("options", OPTIONS, ids=[str(o) for o in OPTIONS])
def test_equals_html_formatter(options):
    tokens = [(Text, "\n".join(LINES).replace("&lt;", "<") + "\n")]
    expected = pygments_format(tokens, HtmlFormatter(**options))
    assert pygments_html(LINES, **options) == expected


PYMDOWNX_OPTIONS = [
    {"linenos": "pymdownx-inline", "wrapcode": True},
    {"linenos": "pymdownx-inline", "linenostep": 2, "linenospecial": 3, "hl_lines": [2], "wrapcode": True},
    {"linenos": "pymdownx-inline", "lineanchors": "__codelineno-3", "linespans": "__span-3", "anchorlinenos": True,
     "wrapcode": True},
    {"linenos": "table", "filename": "t.c", "linespans": "__span-1", "wrapcode": True},
    {"linenos": "inline", "hl_lines": [1], "wrapcode": True, "filename": "x"},
]


@pytest.mark.parametrize("options", PYMDOWNX_OPTIONS, ids=[str(o) for o in PYMDOWNX_OPTIONS])
def test_equals_pymdownx_formatter(options):
    tokens = [(Text, "\n".join(LINES).replace("&lt;", "<") + "\n")]
    expected = pygments_format(tokens, BlockHtmlFormatter(**options))
    assert pygments_html(LINES, pymdownx=True, **options) == expected
