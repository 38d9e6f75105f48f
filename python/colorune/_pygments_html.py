"""Pygments' HTML around colorune's lines: what pygments.formatters.HtmlFormatter
writes around a block's lines (line numbers inline or in a table, highlighted
lines, line anchors and spans, the pre, the div), written around the lines of
colorune's Pygments markup, in HtmlFormatter's order, byte for byte.

In that markup no element crosses a line's end, so the fragment of a text read
as UTF-8 splits into whole lines at its line feeds.
"""

from itertools import repeat

from colorune import Markup

# Pygments' classes without a frame: the wrapper is written around the lines.
LINES = Markup("pygments", frame=("", ""), frame_no_pre=("", ""))


def lines_of(body):
    """The lines of a fragment written without a frame, for a text that ends
    with a line feed (as a Pygments lexer leaves every text)."""
    return body.split("\n")[:-1]


def pygments_html(
    lines,
    *,
    cssclass="highlight",
    linenos=False,
    linenostart=1,
    linenostep=1,
    linenospecial=0,
    hl_lines=(),
    lineanchors="",
    linespans="",
    anchorlinenos=False,
    wrapcode=False,
    filename="",
    pymdownx=False,
):
    """HtmlFormatter's output for [lines] (each line's HTML, without its line
    feed), with HtmlFormatter's options of the same names; linenos is False,
    'inline' or 'table' (or True, as 'table'). [pymdownx]: as
    pymdownx.highlight's formatter, with its 'pymdownx-inline' numbers and its
    empty span in the table's numbers."""
    inline_numbers = linenos in ("inline", "pymdownx-inline")
    table = bool(linenos) and not inline_numbers
    linenostep = linenostep or 1
    numbers = range(linenostart, linenostart + len(lines))
    width = len(str(len(lines) + linenostart - 1))
    anchor_name = lineanchors or linespans
    data = pymdownx and linenos == "pymdownx-inline"

    # In HtmlFormatter's order: the numbers, the highlighted lines, the
    # anchors, the spans; each line with its line feed.
    if not inline_numbers:
        out = list(map(str.__add__, lines, repeat("\n")))
    elif linenostep == 1 and not linenospecial and not anchorlinenos and not data:
        out = list(map("".join, zip(_numbers(width, linenostart, len(lines)), lines, repeat("\n"))))
    else:
        out = [_inline_number(n, width, linenostep, linenospecial, anchorlinenos, anchor_name, data) + line + "\n"
               for n, line in zip(numbers, lines)]
    for i in {int(i) for i in hl_lines}:
        if 1 <= i <= len(out):
            out[i - 1] = f'<span class="hll">{out[i - 1]}</span>'
    if lineanchors:
        href = "" if linenos else ' href="#{}-{}"'
        out = [f'<a id="{lineanchors}-{n}" name="{lineanchors}-{n}"{href.format(lineanchors, n)}></a>{line}'
               for n, line in zip(numbers, out)]
    if linespans:
        out = [f'<span id="{linespans}-{n}">{line}</span>' for n, line in zip(numbers, out)]

    code = "".join(out)
    if wrapcode:
        code = f"<code>{code}</code>"
    code = f"<pre><span></span>{code}</pre>"
    if filename and not table:
        code = f'<span class="filename">{filename}</span>' + code
    if table:
        code = _table(len(lines), code, cssclass, linenostart, linenostep, linenospecial, anchorlinenos,
                      anchor_name, filename, pymdownx)
    return (f'<div class="{cssclass}">' if cssclass else "<div>") + code + "</div>\n"


_NUMBERED = 10000  # the numbers made once and kept, for each width
_numbered = {}


def _numbers(width, start, count):
    """HtmlFormatter's inline numbers from [start], [count] of them, in [width]."""
    if start + count > _NUMBERED:
        return ['<span class="linenos">%*d</span>' % (width, n) for n in range(start, start + count)]
    made = _numbered.get(width)
    if made is None:
        made = _numbered[width] = ['<span class="linenos">%*d</span>' % (width, n) for n in range(_NUMBERED)]
    return made[start:start + count]


def _inline_number(number, width, step, special, anchorlinenos, anchor_name, data):
    """An inline number as HtmlFormatter writes it; [data]: pymdownx's
    'pymdownx-inline' (shown by the style sheet, and not copied)."""
    text = "%*d" % (width, number) if number % step == 0 else " " * width
    kind = "linenos special" if special and number % special == 0 else "linenos"
    html = f'<span class="{kind}" data-linenos="{text} "></span>' if data else f'<span class="{kind}">{text}</span>'
    return f'<a href="#{anchor_name}-{number}">{html}</a>' if anchorlinenos else html


def _table(count, code, cssclass, start, step, special, anchorlinenos, anchor_name, filename, pymdownx):
    width = len(str(count + start - 1))
    numbers = []
    for number in range(start, start + count):
        shown = number % step == 0
        text = "%*d" % (width, number) if shown else " " * width
        if shown and anchorlinenos:
            text = f'<a href="#{anchor_name}-{number}">{text}</a>'
        kind = "special" if special and number % special == 0 else "normal"
        numbers.append(f'<span class="{kind}">{text}</span>')
    head = f'<tr><th colspan="2" class="filename"><span class="filename">{filename}</span></th></tr>' if filename else ""
    pre = "<pre><span></span>" if pymdownx else "<pre>"  # pymdownx keeps a leading empty line there too
    return (f'<table class="{cssclass}table">{head}<tr><td class="linenos"><div class="linenodiv">{pre}'
            + "\n".join(numbers) + f'</pre></div></td><td class="code"><div>{code}</div></td></tr></table>')
