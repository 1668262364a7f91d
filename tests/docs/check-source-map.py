"""The map of the house against the sources: every path the docs name exists, screen-reader
code lies in client/accessibility alone, the folders include one another only in the
directions the map gives, the main window includes no socket, network or file code, no
program code but the settings model and its store touches QSettings, and the test folders
mirror the source folders. Prints each fault;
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

# The main window shows the session and forwards the player's input: sockets, network requests
# and files are the session's, the news request's and the settings model's.
WINDOW_CLASS = ("client/window/Vexto.h", "client/window/Vexto.cpp")
NOT_IN_WINDOW = re.compile(
    r'#include [<"](QTcpSocket|QSslSocket|QNetwork\w*|QFile\w*|QSaveFile|QDir|QSettings|'
    r'QTextStream|telnet/)')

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

# The settings model is the settings file's one reader and writer; its store is its own.
PRODUCTION = ("client", "bench", "fuzz", "demo", "launcher")
SETTINGS_FILE_OWNERS = ("client/settings/SettingsModel.h", "client/settings/SettingsModel.cpp",
                        "client/settings/SettingsStore.h", "client/settings/SettingsStore.cpp")
for top in PRODUCTION:
    for file in sorted((source / top).rglob("*")):
        where = file.relative_to(source).as_posix()
        if file.suffix not in (".h", ".cpp") or where in SETTINGS_FILE_OWNERS:
            continue
        text = file.read_text()
        if re.search(r"\bQSettings\b", text):
            faults.append("%s: QSettings outside the settings model" % where)
        if re.search(r'#include "settings/SettingsStore\.h"', text):
            faults.append("%s: the settings store is the settings model's own" % where)

for name in WINDOW_CLASS:
    for found in NOT_IN_WINDOW.findall((source / name).read_text()):
        faults.append("%s: includes %s, which is no job of the window" % (name, found))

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
