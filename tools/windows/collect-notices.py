#!/usr/bin/env python3
"""Keeps, when a part of the Windows toolchain is built, what the package's licence notices
need from it (tools/windows/write-notices.py writes them).

    collect-notices.py qtbase <source> <build> <patches> <out>
    collect-notices.py openssl <source> <patches> <out>

Into <out> go <package>.json, with the Debian source package's name and version and our
patches for it, its licence texts and, for qtbase, every third-party part (from Qt's
qt_attribution.json files) whose files the build of the libraries and plugins used; the host
tools (qmake, moc, rcc, uic) do not count.
"""
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys

# Folders of the qtbase build whose objects do not end up in the package.
HOST_ONLY = ("qmake", "src/tools", "src/testlib", "tests", "examples")

def debian_version(source):
    return subprocess.run(["dpkg-parsechangelog", "-l", str(source / "debian/changelog"), "-S",
                           "Version"], check=True, capture_output=True, text=True).stdout.strip()


def debian_name(source):
    return subprocess.run(["dpkg-parsechangelog", "-l", str(source / "debian/changelog"), "-S",
                           "Source"], check=True, capture_output=True, text=True).stdout.strip()


def compiled_files(source, build):
    """Source files (relative to the source folder) named in the Makefiles of the build: the
    compiled files and, from qmake's dependency lists, the headers they include. The lists do
    not follow #if, so a header of another platform's code can be among them; the headers
    merely installed are not."""
    files = set()
    source = source.resolve()
    for makefile in build.rglob("Makefile*"):
        relative = makefile.parent.relative_to(build).as_posix()
        if any(relative == part or relative.startswith(part + "/") for part in HOST_ONLY):
            continue
        text = "\n".join(line for line in makefile.read_text(errors="replace").splitlines()
                         if "$(QINSTALL" not in line and "$(DEL_FILE)" not in line)
        for token in re.split(r"[\s\\]+", text):
            token = token.rstrip(":")
            if "/" not in token or token.startswith("-"):
                continue
            path = pathlib.Path(os.path.normpath(makefile.parent / token))
            try:
                files.add(path.relative_to(source).as_posix())
            except ValueError:
                pass
    return files


def attributions(source):
    for path in sorted(source.rglob("qt_attribution.json")):
        entries = json.loads(path.read_text(errors="replace"), strict=False)
        for entry in entries if isinstance(entries, list) else [entries]:
            yield path.parent, entry


def entry_paths(folder, entry, source):
    """The source paths an attribution covers, relative to the source folder."""
    if entry.get("Files"):
        names = entry["Files"].split()
    elif entry.get("Path"):
        names = [entry["Path"]]
    else:
        names = ["."]
    return [pathlib.Path(os.path.normpath(folder / name)).relative_to(source).as_posix()
            for name in names]


def is_built(paths, built):
    return any(file == path or file.startswith(path.rstrip("/") + "/")
               for path in paths for file in built)


def copy_patches(name, patches, out):
    kept = []
    for patch in sorted(pathlib.Path(patches).glob(name + "-*.patch")):
        (out / "patches").mkdir(parents=True, exist_ok=True)
        shutil.copy(patch, out / "patches" / patch.name)
        kept.append(patch.name)
    return kept


def collect_qtbase(source, build, patches, out):
    out.mkdir(parents=True, exist_ok=True)
    built = compiled_files(source, build)
    parts = []
    for folder, entry in attributions(source):
        if not is_built(entry_paths(folder, entry, source), built):
            continue
        names = entry.get("LicenseFiles") or ([entry["LicenseFile"]] if entry.get("LicenseFile") else [])
        licence_files = []
        for number, name in enumerate(names):
            file = pathlib.Path(os.path.normpath(folder / name))
            if file.is_file():
                licence_files.append("qt-%s%s.txt" % (entry["Id"], "-%d" % (number + 1) if len(names) > 1 else ""))
                shutil.copy(file, out / licence_files[-1])
        parts.append({"name": entry.get("Name", entry["Id"]), "version": entry.get("Version", ""),
                      "licence": entry.get("LicenseId") or entry.get("License", ""),
                      "copyright": entry.get("Copyright", ""), "files": licence_files})
    for name in ("LICENSE.LGPL3", "LICENSE.GPL3"):
        shutil.copy(source / name, out / ("Qt-" + name.split(".")[1] + ".txt"))
    write_json(out / "qtbase.json", {
        "title": "Qt " + version_of_qt(source) + " (qtbase: Core, Gui, Network, Widgets and the "
                 "Windows plugins)",
        "source": debian_name(source), "version": debian_version(source),
        "licence": "LGPL-3.0-only", "files": ["Qt-LGPL3.txt", "Qt-GPL3.txt"],
        "patches": copy_patches("qtbase", patches, out), "parts": parts})


def version_of_qt(source):
    text = (source / ".qmake.conf").read_text()
    return re.search(r"MODULE_VERSION\s*=\s*(\S+)", text).group(1)


def collect_openssl(source, patches, out):
    out.mkdir(parents=True, exist_ok=True)
    shutil.copy(source / "LICENSE.txt", out / "OpenSSL-LICENSE.txt")
    version = re.search(r"^MAJOR=(\d+).*?^MINOR=(\d+).*?^PATCH=(\d+)",
                        (source / "VERSION.dat").read_text(), re.S | re.M)
    write_json(out / "openssl.json", {
        "title": "OpenSSL " + ".".join(version.groups()) + " (libcrypto, libssl)",
        "source": debian_name(source), "version": debian_version(source),
        "licence": "Apache-2.0", "files": ["OpenSSL-LICENSE.txt"],
        "patches": copy_patches("openssl", patches, out), "parts": []})


def write_json(path, data):
    path.write_text(json.dumps(data, indent=1, ensure_ascii=False) + "\n")


def main(argv):
    if argv[:1] == ["qtbase"] and len(argv) == 5:
        collect_qtbase(*(pathlib.Path(a) for a in argv[1:]))
    elif argv[:1] == ["openssl"] and len(argv) == 4:
        collect_openssl(*(pathlib.Path(a) for a in argv[1:]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
