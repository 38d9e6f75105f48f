"""colorune for pymdownx.superfences (MkDocs Material's fences): C and C++
fences highlighted by colorune in Pygments' markup, inside the wrapper
pymdownx.highlight writes, with its options (linenums, linenums_style,
hl_lines, title, line_spans, line_anchors, anchor_linenums,
pygments_lang_class). In mkdocs.yml:

    markdown_extensions:
      - pymdownx.highlight
      - pymdownx.superfences:
          custom_fences:
            - name: cpp
              class: highlight
              format: !!python/name:colorune.superfences.fence_format
              validator: !!python/name:colorune.superfences.fence_validator

(one entry for each of c, cpp, c++, h, hpp that the pages use).
"""

from pymdownx.highlight import RE_PYG_CODE, Highlight
from pymdownx.superfences import highlight_validator

import colorune
from colorune._pygments_html import LINES, lines_of, pygments_html

# The options superfences' own fences take: hl_lines, linenums and title.
fence_validator = highlight_validator

_TITLES = {"c": "C", "h": "C", "cpp": "C++", "c++": "C++", "hpp": "C++"}


def fence_format(src, language, class_name, options, md, **kwargs):
    """The HTML of a fence, as superfences writes its own fences."""
    fenced = md.preprocessors["fenced_code_block"]
    # superfences reads the fence's options and counts the blocks; the
    # highlighting is colorune's.
    highlighter = fenced.highlighter
    fenced.highlighter = ColoruneHighlight
    try:
        return fenced.highlight(src, language, options, md, **kwargs)
    finally:
        fenced.highlighter = highlighter


class ColoruneHighlight(Highlight):
    """pymdownx.highlight's Highlight, with colorune in place of Pygments."""

    def highlight(self, src, language, css_class="highlight", hl_lines=None, linestart=-1, linestep=-1,
                  linespecial=-1, inline=False, classes=None, id_value="", attrs=None, title=None,
                  code_block_count=0):
        if inline or not self.use_pygments or self.noclasses:
            return super().highlight(src, language, css_class, hl_lines, linestart, linestep, linespecial, inline,
                                     classes, id_value, attrs, title, code_block_count)
        attrs = attrs or {}
        class_names = classes[:] if classes else []
        if self.pygments_lang_class:
            class_names.insert(0, self.language_prefix + language)
        numbered = (self.linenums and linestart != 0) or (self.linenums is not False and linestart > 0)
        linenums = self.linenums_style if numbered else False
        if not linenums or linestep < 1:
            linestep = 1
        if not linenums or linestart < 1:
            linestart = 1
        if self.linenums_special >= 0 and linespecial < 0:
            linespecial = self.linenums_special
        if not linenums or linespecial < 0:
            linespecial = 0
        if title is None and self.auto_title:
            name = _TITLES.get(language.lower(), language)
            title = self.auto_title_map.get(name, name)
        if title:
            title = title.strip()

        text = src.replace("\r\n", "\n").replace("\r", "\n").strip("\n") + "\n"
        code = pygments_html(
            lines_of(colorune.to_html(text, markup=LINES, tab_width=8)),
            cssclass=css_class,
            linenos=linenums,
            linenostart=linestart,
            linenostep=linestep,
            linenospecial=linespecial,
            hl_lines=hl_lines or (),
            wrapcode=True,
            filename=title or "",
            linespans=f"{self.line_spans}-{code_block_count}" if self.line_spans else "",
            lineanchors=f"{self.line_anchors}-{code_block_count}" if self.line_anchors else "",
            anchorlinenos=self.anchor_linenums,
            pymdownx=True,
        )

        # The frame's first tag gets the fence's id, classes and data attributes.
        m = RE_PYG_CODE.match(code)
        if m is not None:
            if class_names:
                joined = " ".join(class_names)
                names = f' class="{joined} {m.group(3).strip()}"' if m.group(2) else f' class="{joined}"'
            else:
                names = " " + m.group(2).lstrip() if m.group(2) else ""
            data = " ".join(f'{k}="{v}"' for k, v in attrs.items() if k.startswith("data-"))
            id_text = f' id="{id_value}"' if id_value else ""
            code = f"{code[:m.start()]}<{m.group(1)}{id_text}{names}{' ' + data if data else ''}>{code[m.end():]}"
        return code.strip()
