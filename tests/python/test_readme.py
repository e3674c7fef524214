"""The README shows the examples of the in-memory API exactly as the tests build and run them."""
import pathlib

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


@pytest.mark.parametrize("name, language", [("solve.c", "c"), ("solve.py", "python")])
def test_the_readme_shows_the_example_file_as_it_is(name, language):
    example = (ROOT / "examples" / "api" / name).read_text()
    assert f"```{language}\n{example}```" in (ROOT / "README.md").read_text()
