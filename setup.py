"""The Python package's build: setuptools takes its description from
pyproject.toml, and its extension from the project's CMake, which lists the
sources (CMake 3.25 and a C and C++ compiler are needed, as for the program)."""

import os
import re
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

root = Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        subprocess.run(
            ["cmake", "-S", str(root), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
             "-DCOLORUNE_BENCHMARKS=OFF", f"-DPython3_EXECUTABLE={sys.executable}"],
            check=True)
        jobs = ["--parallel", str(self.parallel)] if self.parallel else []
        subprocess.run(["cmake", "--build", str(build), "--target", "colorune_python", *jobs], check=True)
        built = build / "python" / "colorune" / os.path.basename(self.get_ext_filename(ext.name))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        self.copy_file(str(built), str(target))


# The library's version, written once, in its header.
version = re.search(r'^#define COLORUNE_VERSION_STRING "([0-9.]+)"', (root / "include" / "colorune.h").read_text(), re.M)[1]
setup(
    version=version,
    ext_modules=[Extension("colorune._colorune", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # Out of the way of the CMake build directories the README names.
    options={"build": {"build_base": "build-python"}, "egg_info": {"egg_base": "build-python"}},
)
