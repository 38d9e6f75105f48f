"""colorune's Sphinx path against Pygments, in one Python process.

Makes a Sphinx project of PAGES pages with BLOCKS C and C++ code blocks
(windows of 5 to 40 lines of real code from the corpus, a tenth of them with
line numbers and emphasized lines), builds it with and without
colorune.sphinx, and prints:
- per block: Pygments' highlight() with CppLexer and HtmlFormatter against
  colorune.sphinx's highlight_block, on the blocks as Sphinx hands them over;
- the build: its time, and the share of it spent highlighting C and C++.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--corpus ../shared/corpus] [--blocks 200]
    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py --project tests/python_sites/sphinx
    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py --reading modern

(--project: a Sphinx project of one's own instead, whose conf.py takes its
extensions from the build's overrides; --reading: colorune_reading, the
package's default when not given.)
"""

import argparse
import io
import random
import statistics
import tempfile
import time
from pathlib import Path

import pygments
from pygments import highlight
from pygments.formatters import HtmlFormatter
from pygments.lexers import CppLexer
from sphinx.application import Sphinx
from sphinx.highlighting import PygmentsBridge

import colorune.sphinx
from colorune import _colorune

C_LANGUAGES = colorune.sphinx.LANGUAGES


def make_project(corpus, directory, blocks, pages, rng):
    files = sorted(p for p in corpus.rglob("*") if p.suffix in (".c", ".h", ".cc", ".cpp", ".hpp"))
    per_page = -(-blocks // pages)
    index = ["Benchmark\n=========\n\n.. toctree::\n"]
    made = 0
    for page in range(pages):
        text = [f"Page {page}\n{'=' * (5 + len(str(page)))}\n"]
        for _ in range(min(per_page, blocks - made)):
            while True:
                path = rng.choice(files)
                try:
                    lines = path.read_text().splitlines()
                except UnicodeDecodeError:
                    continue
                if len(lines) >= 5:
                    break
            length = rng.randint(5, min(40, len(lines)))
            start = rng.randrange(len(lines) - length + 1)
            window = [line.rstrip() for line in lines[start:start + length]]
            if not any(window):
                window[0] = "/* */"
            language = "c" if path.suffix in (".c", ".h") else "cpp"
            options = ""
            if made % 10 == 9:
                options = f"   :linenos:\n   :emphasize-lines: 1,{length // 2 + 1}\n"
            body = "\n".join("   " + line if line else "" for line in window)
            text.append(f"From ``{path.name}``:\n\n.. code-block:: {language}\n{options}\n{body}\n")
            made += 1
        (directory / f"page{page}.rst").write_text("\n".join(text))
        index.append(f"   page{page}")
    (directory / "index.rst").write_text("\n".join(index) + "\n")
    (directory / "conf.py").write_text('project = "bench"\nhtml_theme = "alabaster"\n')


def build(source, out, extensions, reading, blocks=None):
    """The build's time and the time spent highlighting C and C++; records
    the C and C++ blocks in [blocks]."""
    spent = 0.0
    began = time.perf_counter()
    overrides = {"extensions": extensions, **({"colorune_reading": reading} if reading else {})}
    app = Sphinx(str(source), str(source), str(out / "html"), str(out / "doctrees"), "html",
                 confoverrides=overrides, status=None, warning=io.StringIO(), freshenv=True)
    highlight_block = app.builder.highlighter.highlight_block

    def timed(source, lang, *args, **kwargs):
        nonlocal spent
        if lang not in C_LANGUAGES:
            return highlight_block(source, lang, *args, **kwargs)
        if blocks is not None:
            blocks.append((source, lang, kwargs))
        start = time.perf_counter()
        try:
            return highlight_block(source, lang, *args, **kwargs)
        finally:
            spent += time.perf_counter() - start

    app.builder.highlighter.highlight_block = timed
    app.build(force_all=True)
    return time.perf_counter() - began, spent


def best_time(call, repeat):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corpus", type=Path, default=Path(__file__).resolve().parents[2] / "shared" / "corpus")
    parser.add_argument("--blocks", type=int, default=200)
    parser.add_argument("--pages", type=int, default=20)
    parser.add_argument("--builds", type=int, default=5, help="builds of each kind, interleaved; the best counts")
    parser.add_argument("--random-start", type=int, default=39)
    parser.add_argument("--project", type=Path, help="a Sphinx project to build instead of one made from the corpus")
    parser.add_argument("--reading", choices=("fine", "modern", "classic"), help="colorune's reading")
    arguments = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="colorune-bench-") as scratch:
        scratch = Path(scratch)
        if arguments.project is not None:
            source = arguments.project.resolve()
        else:
            source = scratch / "project"
            source.mkdir()
            make_project(arguments.corpus, source, arguments.blocks, arguments.pages, random.Random(arguments.random_start))

        blocks = []
        builds = {"Pygments": [], "colorune": []}
        for round in range(arguments.builds):
            builds["Pygments"].append(build(source, scratch / f"p{round}", [], None, blocks if round == 0 else None))
            builds["colorune"].append(build(source, scratch / f"c{round}", ["colorune.sphinx"], arguments.reading))

    sizes = [len(text.encode()) for text, _, _ in blocks]
    where = arguments.project or f"{arguments.pages} pages"
    print(f"{len(blocks)} C and C++ blocks ({where}), {statistics.mean(sizes):.0f} bytes "
          f"on average ({min(sizes)} to {max(sizes)}), Pygments {pygments.__version__}, "
          f"colorune {colorune.__version__} (reading {arguments.reading or _colorune.DEFAULT_READING!r})")

    bridge = colorune.sphinx.Highlighter(PygmentsBridge("html", "alabaster.support.Alabaster"), arguments.reading)
    lexer, formatter = CppLexer(), HtmlFormatter()
    pygments_times, colorune_times = [], []
    for text, lang, kwargs in blocks:
        pygments_times.append(best_time(lambda: highlight(text, lexer, formatter), 5))
        colorune_times.append(best_time(lambda: bridge.highlight_block(text, lang, **kwargs), 200))
    ratios = sorted(p / c for p, c in zip(pygments_times, colorune_times))
    print()
    print("| per block | median | total |")
    print("|---|---|---|")
    print(f"| Pygments highlight(), CppLexer, HtmlFormatter | {statistics.median(pygments_times) * 1e6:.0f} µs "
          f"| {sum(pygments_times) * 1e3:.1f} ms |")
    print(f"| colorune.sphinx highlight_block | {statistics.median(colorune_times) * 1e6:.2f} µs "
          f"| {sum(colorune_times) * 1e3:.2f} ms |")
    print(f"| ratio | {statistics.median(ratios):.0f} (per block: {ratios[0]:.0f} to {ratios[-1]:.0f}) "
          f"| {sum(pygments_times) / sum(colorune_times):.0f} |")
    print()
    print(f"| Sphinx build (best of {arguments.builds}) | build | highlighting C and C++ | share |")
    print("|---|---|---|---|")
    for name, runs in builds.items():
        total, spent = min(runs)
        print(f"| {'without' if name == 'Pygments' else 'with'} colorune.sphinx | {total:.2f} s "
              f"| {spent * 1e3:.1f} ms | {100 * spent / total:.1f} % |")


if __name__ == "__main__":
    main()
