"""The test commands of README.md and tests/README.md, against the sources and a build folder.

Every ctest in their code says --no-tests=error, so that a selection that finds nothing fails
instead of passing; every selection (-R) finds suites of the build; every suite that the table
of tests/README.md names is one of the build's or has its source (a build may leave some out). Prints each fault; exits 1 when there is one.

    python3 check-test-commands.py <source folder> <build folder>
"""
import pathlib
import re
import shlex
import sys

source, build = (pathlib.Path(arg) for arg in sys.argv[1:3])
DOCS = ("README.md", "tests/README.md")

suites = set()
for testfile in build.rglob("CTestTestfile.cmake"):
    for match in re.finditer(r"^add_test\((?:\[=\[([^\]]+)\]=\]|([^\s)]+))",
                             testfile.read_text(), re.M):
        suites.add(match.group(1) or match.group(2))


def code_of(text):
    """(line number, code) for each indented code line and each inline code span."""
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("    "):
            yield number, line
        else:
            for span in re.findall(r"`([^`]+)`", line):
                yield number, span


def ctest_calls(code):
    """The words of each ctest call in a piece of shell code, up to the next ( ) ; & or |."""
    first = re.search(r"(?:^|(?<=[\s(;&|]))ctest\b", code)
    if not first:
        return
    lexer = shlex.shlex(code[first.start():].rstrip("\\"), posix=True, punctuation_chars=True)
    lexer.whitespace_split = True
    words = None
    for token in lexer:
        if words is not None and token.strip("();&|") == "":
            yield words
            words = None
        elif words is not None:
            words.append(token)
        elif token == "ctest":
            words = []
    if words is not None:
        yield words


faults = []
for doc in DOCS:
    for number, code in code_of((source / doc).read_text()):
        for words in ctest_calls(code):
            where = "%s:%d: ctest %s" % (doc, number, " ".join(words))
            if "--no-tests=error" not in words:
                faults.append(where + ": without --no-tests=error")
            for flag, value in zip(words, words[1:]):
                if flag == "-R" and "<" not in value and not any(
                        re.search(value, suite) for suite in suites):
                    faults.append(where + ": -R %s selects no suite of %s" % (value, build))

table = (source / "tests/README.md").read_text()
for area, name in sorted(set(re.findall(r"`(\w+)/(\w+Test)`", table))):
    if name not in suites and not (source / "tests" / area / (name + ".cpp")).is_file():
        faults.append("tests/README.md: %s/%s is no suite of %s and has no source"
                      % (area, name, build))

if not suites:
    faults.append("%s: no suites registered; is it a configured build folder?" % build)
for fault in faults:
    print("FAIL: " + fault)
sys.exit(1 if faults else 0)
