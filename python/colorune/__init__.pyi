from typing import Literal

from _typeshed import ReadableBuffer

__version__: str

Reading = Literal["modern", "fine", "classic"]
BuiltInMarkup = Literal["colorune", "hljs", "pygments", "prism"]
SpanKind = Literal[
    "keyword", "comment", "string", "directive", "type", "constant", "number", "function", "operator", "escape",
    "header_name",
]
# A part's opening and closing texts; None for none.
Texts = tuple[str | None, str | None]

class Markup:
    def __init__(
        self,
        base: BuiltInMarkup = "colorune",
        /,
        *,
        frame: Texts = ...,
        frame_no_pre: Texts = ...,
        line: Texts = ...,
        line_number: Texts = ...,
        keyword: Texts = ...,
        comment: Texts = ...,
        string: Texts = ...,
        directive: Texts = ...,
        type: Texts = ...,
        constant: Texts = ...,
        number: Texts = ...,
        function: Texts = ...,
        operator: Texts = ...,
        escape: Texts = ...,
        header_name: Texts = ...,
    ) -> None: ...

def to_html(
    text: str,
    /,
    *,
    line_numbers: bool = False,
    tab_width: int = 4,
    no_pre: bool = False,
    utf8: Literal[True] | None = None,
    reading: Reading = "fine",
    style: bool = False,
    markup: BuiltInMarkup | Markup = "colorune",
) -> str: ...
def convert(
    data: ReadableBuffer,
    /,
    *,
    line_numbers: bool = False,
    tab_width: int = 4,
    no_pre: bool = False,
    utf8: bool | None = None,
    reading: Reading = "fine",
    style: bool = False,
    markup: BuiltInMarkup | Markup = "colorune",
) -> bytes: ...
def spans(
    source: str | ReadableBuffer,
    /,
    *,
    utf8: bool | None = None,
    reading: Reading = "fine",
) -> list[tuple[SpanKind, int, int]]: ...
