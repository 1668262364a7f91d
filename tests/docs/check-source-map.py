"""The map of the house against the sources: every path the docs name exists, screen-reader
code lies in client/accessibility alone, the folders include one another only in the
directions the map gives, and the test folders mirror the source folders. Prints each fault;
exits 1 when there is one.

    python3 check-source-map.py <source folder>
"""
import pathlib
import re
import sys

source = pathlib.Path(sys.argv[1])
DOCS = ("README.md", "docs/architecture.md", "docs/console-layout.md", "bench/README.md")
TOP = ("client", "tests", "bench", "tools", "docs", "fuzz", "demo", "launcher", "packaging")
# (folder, include prefix it must not use): what the map says sits below what.
BELOW = (
    ("client/accessibility", "window/"),
    ("client/accessibility", "settings/Settings.h"),
    ("client/themes", "settings/"),
    ("client/telnet", "window/"),
    ("client/console", "window/"),
    ("client/console", "accessibility/"),
    ("client/session", "window/"),
    ("client/session", "accessibility/"),
    ("client/telnet", "session/"),
    ("client/settings", "session/"),
)

faults = []
for doc in DOCS:
    text = (source / doc).read_text()
    for number, line in enumerate(text.splitlines(), 1):
        named = re.findall(r"`([^`\s<>*]+)`", line)
        # The source layout's indented lines name folders before their description.
        if line.startswith("    "):
            named += line.split()[:1]
        for path in named:
            path = path.split(":")[0].rstrip("/")
            if path.split("/")[0] not in TOP or "/" not in path:
                continue
            if not any((source / (path + end)).exists() for end in ("", ".h", ".cpp")):
                faults.append("%s:%d: %s does not exist" % (doc, number, path))

for file in sorted((source / "client").rglob("*")):
    if file.suffix not in (".h", ".cpp"):
        continue
    folder = file.parent.relative_to(source).as_posix()
    text = file.read_text()
    where = file.relative_to(source).as_posix()
    if folder != "client/accessibility":
        if re.search(r"#include <QAccessible", text):
            faults.append("%s: accessible interfaces outside client/accessibility" % where)
        if re.search(r":\s*public\s+SpeechEngine\b", text):
            faults.append("%s: a speech engine outside client/accessibility" % where)
    for below, prefix in BELOW:
        if folder == below and re.search(r'#include "%s' % re.escape(prefix), text):
            faults.append("%s: includes %s, which sits above %s" % (where, prefix, below))

# The test folders mirror the sources: an area of client/, a folder at the top, or support/; a
# suite named for a class (QAesCipher's AesCipherTest too) lies in that class's area.
areas = {folder.name for folder in (source / "client").iterdir() if folder.is_dir()}
for area in sorted((source / "tests").iterdir()):
    if not (area / "CMakeLists.txt").is_file():
        continue
    if area.name not in areas | set(TOP) | {"support"}:
        faults.append("tests/%s: mirrors no folder of the sources" % area.name)
    for suite in sorted(area.glob("*Test.cpp")):
        subject = suite.name[:-len("Test.cpp")]
        for header in (source / "client").glob("*/*.h"):
            if header.stem in (subject, "Q" + subject) and header.parent.name != area.name:
                faults.append("tests/%s/%s: tests client/%s/%s" % (
                    area.name, suite.name, header.parent.name, header.name))

for fault in faults:
    print("FAIL: " + fault)
sys.exit(1 if faults else 0)
