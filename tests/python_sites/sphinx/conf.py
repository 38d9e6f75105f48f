# A small documentation project with C and C++ blocks, built with and without
# colorune.sphinx (COLORUNE_SPHINX=0) to compare the two in a browser.
import os

project = "colorune test"
html_theme = "alabaster"
extensions = ["colorune.sphinx"] if os.environ.get("COLORUNE_SPHINX", "1") == "1" else []
