from typing import Literal

from _typeshed import ReadableBuffer

__version__: str

Reading = Literal["modern", "classic"]
Markup = Literal["colorune"]

def to_html(
    text: str,
    /,
    *,
    line_numbers: bool = False,
    tab_width: int = 4,
    no_pre: bool = False,
    reading: Reading = "modern",
    utf8: Literal[True] | None = None,
    style: bool = False,
    markup: Markup = "colorune",
) -> str: ...
def convert(
    data: ReadableBuffer,
    /,
    *,
    line_numbers: bool = False,
    tab_width: int = 4,
    no_pre: bool = False,
    reading: Reading = "modern",
    utf8: bool | None = None,
    style: bool = False,
    markup: Markup = "colorune",
) -> bytes: ...
