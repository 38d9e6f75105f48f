"""Pygments' HTML around colorune's lines: what pygments.formatters.HtmlFormatter
writes around a block's lines (line numbers inline or in a table, highlighted
lines, line anchors and spans, the pre, the div), written around the lines of
colorune's Pygments markup, in HtmlFormatter's order, byte for byte.

In that markup no element crosses a line's end, so the fragment of a text read
as UTF-8 splits into whole lines at its line feeds.
"""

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
    data_numbers = pymdownx and linenos == "pymdownx-inline"
    table = bool(linenos) and not inline_numbers
    linenostep = linenostep or 1
    width = len(str(len(lines) + linenostart - 1))
    anchor_name = lineanchors or linespans
    highlighted = {int(n) for n in hl_lines}

    out = []
    for i, content in enumerate(lines):
        number = linenostart + i
        line = content + "\n"
        if inline_numbers:
            shown = number % linenostep == 0
            text = "%*d" % (width, number) if shown else " " * width
            kind = "linenos special" if linenospecial and number % linenospecial == 0 else "linenos"
            if data_numbers:  # shown by the style sheet, and not copied
                numbers = f'<span class="{kind}" data-linenos="{text} "></span>'
            else:
                numbers = f'<span class="{kind}">{text}</span>'
            if anchorlinenos:
                numbers = f'<a href="#{anchor_name}-{number}">{numbers}</a>'
            line = numbers + line
        if i + 1 in highlighted:
            line = f'<span class="hll">{line}</span>'
        if lineanchors:
            href = "" if linenos else f' href="#{lineanchors}-{number}"'
            line = f'<a id="{lineanchors}-{number}" name="{lineanchors}-{number}"{href}></a>' + line
        if linespans:
            line = f'<span id="{linespans}-{number}">{line}</span>'
        out.append(line)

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
