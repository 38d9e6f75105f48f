"""Pygments lexers that read C and C++ as colorune does: the tokens are
colorune's elements (from colorune.spans), for pygmentize -l colorune-cpp,
nbconvert, Pelican and every other Pygments user. Registered under the entry
point pygments.lexers.
"""

from pygments.lexer import Lexer
from pygments.token import Comment, Keyword, Name, Number, Operator, String, Text

from colorune import spans

# The Pygments token of each kind of element; text outside them is Text.
TOKENS = {
    "keyword": Keyword,
    "type": Keyword.Type,
    "constant": Keyword.Constant,
    "number": Number,
    "string": String,
    "escape": String.Escape,
    "comment": Comment,
    "directive": Comment.Preproc,
    "header_name": Comment.PreprocFile,
    "function": Name.Function,
    "operator": Operator,
}


def tokens(text, found):
    """(index, token, text) for all of [text], from its spans [found]
    ((kind, start, end), nested ones inside the spans that hold them): each
    piece of text takes the innermost span it is in."""
    position = 0
    open_spans = []  # (token, end), innermost last
    for kind, start, end in sorted(found, key=lambda s: (s[1], -s[2])):
        while open_spans and open_spans[-1][1] <= start:
            token, stop = open_spans.pop()
            if position < stop:
                yield position, token, text[position:stop]
                position = stop
        if position < start:
            yield position, open_spans[-1][0] if open_spans else Text, text[position:start]
            position = start
        open_spans.append((TOKENS[kind], end))
    while open_spans:
        token, stop = open_spans.pop()
        if position < stop:
            yield position, token, text[position:stop]
            position = stop
    if position < len(text):
        yield position, Text, text[position:]


class ColoruneCppLexer(Lexer):
    """C++ as colorune reads it: C++ to C++26 (the option reading='classic'
    reads C++ as of 1998)."""

    name = "C++ (colorune)"
    aliases = ["colorune-cpp", "colorune-c++"]
    filenames = []
    mimetypes = []

    def get_tokens_unprocessed(self, text):
        reading = self.options.get("reading")
        found = spans(text) if reading is None else spans(text, reading=reading)
        return tokens(text, found)


class ColoruneCLexer(ColoruneCppLexer):
    """C as colorune reads it (C and C++ are read alike)."""

    name = "C (colorune)"
    aliases = ["colorune-c"]
