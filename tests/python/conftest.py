"""What the Python tests share: the program to compare with, and sources."""

import os
import random
import subprocess
from pathlib import Path

import pytest

SOURCE_DIR = Path(os.environ.get("COLORUNE_SOURCE_DIR", Path(__file__).resolve().parents[2]))
PROGRAM = os.environ.get("COLORUNE_PROGRAM", str(SOURCE_DIR / "build" / "colorune"))
CORPUS = Path(os.environ.get("COLORUNE_CORPUS", SOURCE_DIR.parent / "shared" / "corpus"))
RANDOM_START = int(os.environ.get("COLORUNE_RANDOM_START", random.randrange(1 << 30)))


def program(path, arguments):
    """The program's output for the file at [path]."""
    done = subprocess.run([PROGRAM, str(path), *arguments], capture_output=True, timeout=60, check=True)
    return done.stdout


def sources(count):
    """[count] C and C++ files: the golden inputs, and files of the real code
    corpus where it is at hand, chosen by the run's random start (printed on failure)."""
    golden = sorted(p for p in (SOURCE_DIR / "tests" / "golden").iterdir() if p.suffix in (".c", ".cpp"))
    corpus = sorted(p for p in CORPUS.rglob("*") if p.suffix in (".c", ".cc", ".cpp", ".h", ".hpp")) if CORPUS.is_dir() else []
    chosen = random.Random(RANDOM_START).sample(corpus, min(count, len(corpus)))
    return golden + [SOURCE_DIR / "samples" / "hello.cpp"] + chosen


@pytest.fixture
def random_start():
    return RANDOM_START


def pytest_report_header():
    return f"colorune: random start {RANDOM_START} (COLORUNE_RANDOM_START), corpus {CORPUS if CORPUS.is_dir() else 'not at hand'}"
