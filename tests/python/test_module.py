"""colorune.to_html and colorune.convert against the program, bad calls,
threads, and memory over many calls."""

import ast
import inspect
import random
import re
import subprocess
import sys
import threading
import time
from pathlib import Path

import pytest

import colorune
from conftest import SOURCE_DIR, program, sources


def random_options(rng):
    """Keywords of the module and the program's arguments for the same conversion."""
    keywords, arguments = {}, []
    for name, letter in (("line_numbers", "-l"), ("no_pre", "-p"), ("style", "-s")):
        if rng.random() < 0.5:
            keywords[name] = True
            arguments.append(letter)
    if rng.random() < 0.5:
        keywords["tab_width"] = rng.choice((1, 2, 3, 8, 99))
        arguments.append(f"-t{keywords['tab_width']}")
    reading = rng.choice((None, "fine", "modern", "classic"))
    if reading is not None:
        keywords["reading"] = reading
    arguments += {None: ["-f"], "fine": ["-f"], "modern": ["-m"], "classic": []}[reading]
    markup = rng.choice((None, "colorune", "hljs", "pygments", "prism"))
    if markup is not None:
        keywords["markup"] = markup
        arguments.append(f"-c{markup}")
    utf8 = rng.choice((None, True, False))
    if utf8 is not None:
        keywords["utf8"] = utf8
    if utf8 is not False:
        arguments.append("-u")
    return keywords, arguments


def test_the_program_s_output_in_random_options(random_start):
    rng = random.Random(random_start)
    for path in sources(60):
        data = path.read_bytes()
        for _ in range(3):
            keywords, arguments = random_options(rng)
            context = f"{path} {keywords} (the program: {' '.join(arguments)})"
            assert colorune.convert(data, **keywords) == program(path, arguments), context
            assert colorune.convert(bytearray(data), **keywords) == program(path, arguments), context
            if keywords.get("utf8", True):
                try:
                    text = data.decode()
                except UnicodeDecodeError:
                    continue
                assert colorune.to_html(text, **keywords) == program(path, arguments).decode(), context


def test_defaults_and_version(tmp_path):
    # Today's C++, read richly, as UTF-8.
    source = tmp_path / "source.cpp"
    source.write_text("auto n = 1'000; // é\nchar c = 'x';\n")
    text = source.read_text()
    assert colorune.to_html(text) == program(source, ["-f", "-u"]).decode()
    assert colorune.convert(source.read_bytes()) == program(source, ["-f", "-u"])
    empty = tmp_path / "empty.c"
    empty.write_bytes(b"")
    assert colorune.convert(b"") == colorune.to_html("").encode() == program(empty, [])
    header = (SOURCE_DIR / "include" / "colorune.h").read_text()
    assert f'#define COLORUNE_VERSION_STRING "{colorune.__version__}"' in header


def test_the_stubs_say_what_the_functions_take():
    stubs = ast.parse((Path(colorune.__file__).parent / "__init__.pyi").read_text())
    text = "#include <x>\nauto n = 1'000; /* \t\u00e9 */ return u8\"s\\n\";\n"
    for function in (colorune.to_html, colorune.convert, colorune.spans):
        stub = next(n for n in stubs.body if isinstance(n, ast.FunctionDef) and n.name == function.__name__)
        names = [a.arg for a in stub.args.posonlyargs + stub.args.kwonlyargs]
        assert names == list(inspect.signature(function).parameters), function.__name__
        defaults = {a.arg: ast.literal_eval(d) for a, d in zip(stub.args.kwonlyargs, stub.args.kw_defaults)}
        source = text.encode() if function is colorune.convert else text
        assert function(source, **defaults) == function(source), function.__name__


def test_a_str_s_fragment_is_the_bytes_fragment_decoded():
    # ASCII text and ASCII markups make an ASCII str without decoding; any
    # other character on either side is decoded.
    markups = [colorune.Markup("pygments", line=("<i>", "</i>")), colorune.Markup(keyword=("«", "»"), line=("", "¶"))]
    for text in ("int n = 1; // x\n", "int é = 1; // ✓\n"):
        for markup in ["colorune", "prism", *markups]:
            html = colorune.to_html(text, markup=markup, line_numbers=True)
            assert html == colorune.convert(text.encode(), markup=markup, line_numbers=True).decode(), (text, markup)
            assert html.isascii() == (text.isascii() and markup in ("colorune", "prism", markups[0]))


BAD_CALLS = [
    (lambda: colorune.to_html(b"int"), TypeError, "takes a str"),
    (lambda: colorune.to_html(None), TypeError, "takes a str"),
    (lambda: colorune.convert("int"), TypeError, "takes bytes"),
    (lambda: colorune.convert(12), TypeError, "takes bytes"),
    (lambda: colorune.to_html(), TypeError, "positional"),
    (lambda: colorune.to_html("a", "b"), TypeError, "positional"),
    (lambda: colorune.to_html("a", lines=True), TypeError, "unexpected keyword argument 'lines'"),
    (lambda: colorune.to_html("a", tab_width=0), ValueError, "1 to 99"),
    (lambda: colorune.to_html("a", tab_width=100), ValueError, "1 to 99"),
    (lambda: colorune.to_html("a", tab_width=-(1 << 70)), ValueError, "1 to 99"),
    (lambda: colorune.to_html("a", tab_width=4.0), TypeError, "tab_width must be an int"),
    (lambda: colorune.to_html("a", tab_width=True), TypeError, "tab_width must be an int"),
    (lambda: colorune.to_html("a", line_numbers=1), TypeError, "line_numbers must be True or False"),
    (lambda: colorune.convert(b"a", style="yes"), TypeError, "style must be True or False"),
    (lambda: colorune.to_html("a", reading="fancy"), ValueError, "reading must be"),
    (lambda: colorune.to_html("a", reading=None), TypeError, "reading must be a str"),
    (lambda: colorune.to_html("a", utf8=False), ValueError, "reads a str as UTF-8"),
    (lambda: colorune.convert(b"a", utf8=1), TypeError, "utf8 must be None, True or False"),
    (lambda: colorune.to_html("a", markup="html"), ValueError, "markup must be"),
    (lambda: colorune.to_html("a", markup=3), TypeError, "markup must be a str or a Markup"),
    (lambda: colorune.to_html("a", style=True, markup=colorune.Markup(line=("<i>", "</i>"))), ValueError,
     "not for a Markup with texts of its own"),
    (lambda: colorune.Markup("html"), ValueError, "built in are"),
    (lambda: colorune.Markup(keyword="<b>"), TypeError, "keyword must be a tuple (open, close)"),
    (lambda: colorune.Markup(keyword=("<b>", 1)), TypeError, "keyword's texts must be str or None"),
    (lambda: colorune.Markup(keywords=("<b>", "</b>")), TypeError, "no part 'keywords'"),
    (lambda: colorune.Markup(frame=("x" * 257, None)), ValueError, "at most 256 bytes"),
    (lambda: colorune.Markup(line=("\0", None)), ValueError, "must not hold a NUL"),
    (lambda: colorune.to_html("\ud800"), UnicodeEncodeError, "surrogates not allowed"),
    (lambda: colorune.convert(memoryview(b"abcd")[::2]), BufferError, "contiguous"),
]


@pytest.mark.parametrize("call, error, message", BAD_CALLS, ids=range(len(BAD_CALLS)))
def test_bad_calls(call, error, message):
    with pytest.raises(error, match=re.escape(message)):
        call()


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="an address space limit that malloc meets")
def test_no_memory_is_a_memory_error():
    # In a process of its own whose address space has room for the input, not
    # for the output of 4 bytes a byte.
    script = """if True:
        import resource, colorune
        resource.setrlimit(resource.RLIMIT_AS, (500 << 20, 500 << 20))
        for call in (lambda: colorune.convert(b"<" * (60 << 20)), lambda: colorune.to_html("<" * (60 << 20))):
            try:
                call()
                print("converted")
            except MemoryError:
                print("MemoryError")
        print(colorune.to_html("a"))
    """
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
    assert done.stdout == "MemoryError\nMemoryError\n<pre><code>a</code></pre>\n", done.stderr


def test_threads_converting_at_once(random_start):
    files = [path.read_bytes() for path in sources(8)]
    expected = [colorune.convert(data, line_numbers=True) for data in files]
    failures = []

    def work(offset):
        for round in range(20):
            i = (offset + round) % len(files)
            if colorune.convert(files[i], line_numbers=True) != expected[i]:
                failures.append(i)

    threads = [threading.Thread(target=work, args=(n,)) for n in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=120)
    assert not any(thread.is_alive() for thread in threads), "the threads did not finish in 120 s"
    assert failures == []


def test_other_threads_run_during_a_conversion():
    # With a switch interval of an hour, the interpreter hands its lock over only
    # where a thread gives it up: the main thread runs while the other one
    # converts only if a conversion does.
    data = b"int main() { return 0; } // a line of code\n" * 20000
    stop = threading.Event()
    deadline = time.monotonic() + 30

    def convert_until_stopped():
        while not stop.is_set() and time.monotonic() < deadline:
            colorune.convert(data)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(3600)
    try:
        worker = threading.Thread(target=convert_until_stopped)
        worker.start()
        steps = 0
        while steps < 1000 and worker.is_alive():
            steps += 1
        stop.set()
        worker.join(timeout=60)
    finally:
        sys.setswitchinterval(interval)
    assert steps == 1000, "the main thread ran only once the converting thread had ended (the lock was held)"


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4096


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="reads /proc/self/statm")
def test_memory_stays_flat_over_a_million_small_calls():
    text = "int main() { return 0; } // note\n"
    data = text.encode()

    def calls(count):
        for i in range(count):
            if i % 3 == 0:
                colorune.to_html(text, line_numbers=True)
            elif i % 3 == 1:
                colorune.convert(data, reading="classic", style=True)
            else:
                try:
                    colorune.to_html(text, tab_width=0)
                except ValueError:
                    pass

    calls(100_000)
    before = resident_bytes()
    calls(1_000_000)
    grown = resident_bytes() - before
    assert grown < 1 << 20, f"the resident size grew by {grown} bytes over a million calls"
