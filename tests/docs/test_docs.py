"""Every example in the READMEs and in docs/ runs as it is shown.

- A ```console block is a shell session: each line that begins with "$ " is a command, run by bash in
  a scratch folder where examples/ is the checkout's and `kelvani` and `python3` are the built ones;
  the lines up to the next command are what it prints (stdout and stderr), where "…" stands for any
  text (times, paths). `$ echo $?` shows the status of the command before it.
- A ```python block is a program, run in such a folder; the next block, when it is a ```text one, is
  what it prints.
- Blocks of other kinds (```sh: commands that install or build; ```c and ```cmake: shown from
  examples/api/, which tests/packaging builds and runs) are shown only.

The pages show the example programs of examples/ as they are, and the files those programs make are
the ones committed."""
import os
import pathlib
import re
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
PAGES = [ROOT / "README.md", ROOT / "examples" / "README.md"] + sorted((ROOT / "docs").glob("*.md"))


def fenced_blocks(page):
    """(info, text) of every fenced block of a page, in order."""
    blocks, info, lines = [], None, []
    for line in page.read_text().splitlines():
        if info is None and line.startswith("```"):
            info, lines = line[3:].strip(), []
        elif info is not None and line == "```":
            blocks.append((info, "\n".join(lines) + "\n"))
            info = None
        elif info is not None:
            lines.append(line)
    assert info is None, f"{page.name}: a block is not closed"
    return blocks


def examples():
    """Each runnable block of the pages, with what it must print (None: anything)."""
    found = []
    for page in PAGES:
        blocks = fenced_blocks(page) + [("", "")]
        for i, (info, text) in enumerate(blocks[:-1]):
            name = f"{page.relative_to(ROOT)}#{i + 1}"
            if info == "console":
                found.append(pytest.param("console", text, None, id=name))
            elif info == "python":
                following_info, following = blocks[i + 1]
                found.append(pytest.param("python", text, following if following_info == "text" else None, id=name))
    return found


def matches(expected, actual):
    """Whether the printed lines are the expected ones, "…" standing for any text."""
    expected_lines, actual_lines = expected.rstrip("\n").split("\n"), actual.rstrip("\n").split("\n")
    if len(expected_lines) != len(actual_lines):
        return False
    for want, got in zip(expected_lines, actual_lines):
        pattern = ".*".join(re.escape(part) for part in want.rstrip().split("…"))
        if not re.fullmatch(pattern, got.rstrip()):
            return False
    return True


@pytest.fixture
def scratch(tmp_path):
    """A folder like a checkout's root to run in, and the environment with the built programs."""
    (tmp_path / "examples").symlink_to(ROOT / "examples")
    tools = tmp_path / ".bin"
    tools.mkdir()
    (tools / "kelvani").symlink_to(os.environ["KELVANI_CLI"])
    (tools / "python3").symlink_to(sys.executable)
    environment = {key: value for key, value in os.environ.items() if not key.startswith("KELVANI_")}
    environment["PATH"] = f"{tools}:{environment['PATH']}"
    return tmp_path, environment


def console_session(text):
    """The commands of a console block with what each prints."""
    commands = []
    for line in text.rstrip("\n").split("\n"):
        if line.startswith("$ "):
            commands.append([line[2:], []])
        else:
            assert commands, f"output before the first command: {line!r}"
            commands[-1][1].append(line)
    return [(command, "\n".join(output)) for command, output in commands]


def run_console(text, folder, environment):
    """Runs the session's commands in one shell, each output kept apart; gives what each printed."""
    session = console_session(text)
    script = ["status=0"]
    for i, (command, _) in enumerate(session):
        script += [f"printf '\\n<<<{i}>>>\\n'", "(exit $status)", f"{{ {command}\n}} 2>&1", "status=$?"]
    printed = subprocess.run(["bash", "-c", "\n".join(script)], cwd=folder, env=environment, capture_output=True,
                             text=True, timeout=120).stdout
    parts = re.split(r"\n<<<(\d+)>>>\n", printed)
    outputs = {int(parts[i]): parts[i + 1] for i in range(1, len(parts), 2)}
    return [(command, expected, outputs.get(i, "")) for i, (command, expected) in enumerate(session)]


@pytest.mark.parametrize("kind, text, output", examples())
def test_the_example_runs_as_shown(kind, text, output, scratch):
    folder, environment = scratch
    if kind == "console":
        for command, expected, printed in run_console(text, folder, environment):
            assert matches(expected, printed), f"$ {command}\nexpected:\n{expected}\nprinted:\n{printed}"
        return
    program = folder / "example.py"
    program.write_text(text)
    run = subprocess.run([sys.executable, str(program)], cwd=folder, env=environment, capture_output=True, text=True,
                         timeout=300)
    assert run.returncode == 0, run.stderr
    if output is not None:
        assert matches(output, run.stdout), f"expected:\n{output}\nprinted:\n{run.stdout}"


@pytest.mark.parametrize("page, example, language", [
    ("README.md", "examples/portfolio/portfolio.py", "python"),
    ("docs/python.md", "examples/api/solve.py", "python"),
    ("docs/c-api.md", "examples/api/solve.c", "c"),
])
def test_the_page_shows_the_example_program_as_it_is(page, example, language):
    program = (ROOT / example).read_text()
    assert f"```{language}\n{program}```" in (ROOT / page).read_text()


def test_the_portfolio_files_are_what_its_programs_make(scratch):
    folder, environment = scratch
    portfolio = ROOT / "examples" / "portfolio"
    subprocess.run([sys.executable, str(portfolio / "portfolio.py")], cwd=folder, env=environment, check=True,
                   capture_output=True)
    assert (folder / "portfolio-5d.txt").read_text() == (portfolio / "portfolio-5d.txt").read_text()
    subprocess.run([sys.executable, str(portfolio / "capital_chart.py"), str(folder / "chart.svg")], cwd=folder,
                   env=environment, check=True, capture_output=True)
    assert (folder / "chart.svg").read_text() == (ROOT / "docs" / "portfolio-capital.svg").read_text()


def test_the_readme_stays_short():
    assert len((ROOT / "README.md").read_text().splitlines()) <= 250
