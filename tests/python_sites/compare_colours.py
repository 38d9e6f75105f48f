"""Compares the characters of the same code blocks in two builds of a page
(tests/python_sites/characters.js's JSON): Pygments' own, and colorune's.
Wherever both put a character in an element of the same kind, the page's
theme must give it the same colour. Prints, for each kind, the characters
both call that kind and how many of them have the same colour.

    python3 compare_colours.py NAME PYGMENTS.json COLORUNE.json
"""

import json
import sys
from collections import Counter

name, pygments_file, colorune_file = sys.argv[1:]
with open(pygments_file) as file:
    pygments_blocks = json.load(file)
with open(colorune_file) as file:
    colorune_blocks = json.load(file)
if len(pygments_blocks) != len(colorune_blocks):
    sys.exit(f"{name}: {len(pygments_blocks)} code blocks with Pygments, {len(colorune_blocks)} with colorune")

both, same, only_colorune, only_pygments = Counter(), Counter(), Counter(), Counter()
failures = []
for number, (p, c) in enumerate(zip(pygments_blocks, colorune_blocks)):
    if p["text"].rstrip("\n") != c["text"].rstrip("\n"):
        sys.exit(f"{name}: block {number} has other text:\n{p['text']!r}\n{c['text']!r}")
    for i, ch in enumerate(c["text"].rstrip("\n")):
        pk, ck = p["kinds"][i], c["kinds"][i]
        if ch.isspace():
            continue
        if pk is not None and pk == ck:
            both[ck] += 1
            if p["colors"][i] == c["colors"][i]:
                same[ck] += 1
            elif len(failures) < 10:
                failures.append(f"block {number}, {ch!r} at {i}, a {ck}: {p['colors'][i]} against {c['colors'][i]}")
        elif ck is not None and pk is None:
            only_colorune[ck] += 1
        elif pk is not None and ck is None:
            only_pygments[pk] += 1

print(f"{name}: characters both highlighters put in an element of the same kind, and those the theme colours alike")
for kind in sorted(both):
    print(f"  {kind:12} {both[kind]:5} {same[kind]:5}")
print(f"  in an element of colorune's alone: {sum(only_colorune.values())} {dict(only_colorune)}")
print(f"  in an element of Pygments' alone: {sum(only_pygments.values())} {dict(only_pygments)}")
if failures or not both:
    sys.exit(f"{name}: colours differ:\n  " + "\n  ".join(failures) if failures else f"{name}: nothing compared")
