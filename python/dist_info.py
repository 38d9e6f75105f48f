"""Writes the .dist-info of an installed colorune package from pyproject.toml,
for the CMake install (pip writes its own from the same file).

    python3 dist_info.py PYPROJECT_TOML VERSION DIRECTORY
"""

import sys
import tomllib
from pathlib import Path

pyproject, version, directory = sys.argv[1:]
with open(pyproject, "rb") as file:
    project = tomllib.load(file)["project"]
out = Path(directory)
out.mkdir(parents=True, exist_ok=True)

metadata = [
    "Metadata-Version: 2.1",
    f"Name: {project['name']}",
    f"Version: {version}",
    f"Summary: {project['description']}",
    f"License: {project['license']['text']}",
    f"Requires-Python: {project['requires-python']}",
]
(out / "METADATA").write_text("\n".join(metadata) + "\n")

groups = project.get("entry-points", {})
entry_points = "".join(
    f"[{group}]\n" + "".join(f"{name} = {target}\n" for name, target in points.items()) + "\n"
    for group, points in groups.items()
)
(out / "entry_points.txt").write_text(entry_points)
