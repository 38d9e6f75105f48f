"""colorune.spans and the Pygments lexers made of them say of every character
what the HTML says of it: the same kind of innermost element."""

from html.parser import HTMLParser

import pytest
from pygments.token import STANDARD_TYPES

import colorune
from colorune.lexer import ColoruneCLexer, ColoruneCppLexer
from conftest import sources


class _Classes(HTMLParser):
    """The class of the innermost element around each character of a fragment."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.classes = [], []

    def handle_starttag(self, tag, attrs):
        self.stack.append(dict(attrs).get("class"))

    def handle_endtag(self, tag):
        self.stack.pop()

    def handle_data(self, data):
        inner = next((c for c in reversed(self.stack) if c != "highlight"), None)
        self.classes.extend([inner] * len(data))


def html_classes(text, reading):
    parser = _Classes()
    parser.feed(colorune.to_html(text, markup="pygments", reading=reading))
    return parser.classes


def token_classes(lexer, text):
    classes = []
    for _, token, value in lexer.get_tokens_unprocessed(text):
        classes.extend([STANDARD_TYPES[token] or None] * len(value))
    return classes


@pytest.mark.parametrize("reading", ["fine", "modern", "classic"])
def test_the_spans_say_what_the_html_says(reading):
    lexers = [ColoruneCppLexer(reading=reading), ColoruneCLexer(reading=reading)]
    for n, path in enumerate(sources(40)):
        try:
            # Tabs become spaces in the HTML: one space each keeps the columns alike.
            text = path.read_text(encoding="utf-8").replace("\t", " ")
        except UnicodeDecodeError:
            continue
        tokens = list(lexers[n % 2].get_tokens_unprocessed(text))
        assert "".join(value for _, _, value in tokens) == text, path
        # A line feed stands outside every element of the HTML; the spans of a
        # comment or a directive take the one that ends them.
        lines = [c for c, ch in zip(token_classes(lexers[n % 2], text), text) if ch != "\n"]
        assert lines == [c for c, ch in zip(html_classes(text, reading), text) if ch != "\n"], path
        # In bytes, the same spans at the offsets of their bytes.
        offsets = [0]
        for character in text:
            offsets.append(offsets[-1] + len(character.encode()))
        assert [(kind, offsets[start], offsets[end]) for kind, start, end in colorune.spans(text, reading=reading)] \
            == colorune.spans(text.encode(), reading=reading), path


def test_bad_calls():
    with pytest.raises(TypeError, match="unexpected keyword argument 'markup'"):
        colorune.spans("int", markup="pygments")
    with pytest.raises(TypeError, match="takes a str or bytes"):
        colorune.spans(3)
    with pytest.raises(ValueError, match="utf8=False"):
        colorune.spans("int", utf8=False)
    assert colorune.spans(b"") == colorune.spans("") == []
