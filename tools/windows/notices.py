#!/usr/bin/env python3
"""Licence notices of the Windows package, made from what was built.

    notices.py collect qtbase <source> <build> <patches> <out>
    notices.py collect openssl <source> <patches> <out>
    notices.py write <package folder> <notices folder>... --runtime <dll>=<file>...

"collect" runs when a toolchain part is built and keeps what the package will need in <out>:
the Debian source package's name and version, our patches for it, its licence texts and, for
qtbase, every third-party part (from Qt's qt_attribution.json files) of which a source file
was compiled into the libraries and plugins; the host tools (qmake, moc, rcc, uic) do not
count. "write" puts NOTICES.txt and the full texts in licenses/ into the package; --runtime
names the MinGW runtime DLLs it ships with the file each came from, whose Debian package gives
version and copyright.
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

RUNTIME_PARTS = {
    "libgcc_s_seh-1.dll": ("libgcc", "GPL-3.0-or-later WITH GCC-exception-3.1"),
    "libstdc++-6.dll": ("libstdc++", "GPL-3.0-or-later WITH GCC-exception-3.1"),
    "libwinpthread-1.dll": ("winpthreads", "MIT AND BSD-3-Clause"),
}


def debian_version(source):
    return subprocess.run(["dpkg-parsechangelog", "-l", str(source / "debian/changelog"), "-S",
                           "Version"], check=True, capture_output=True, text=True).stdout.strip()


def debian_name(source):
    return subprocess.run(["dpkg-parsechangelog", "-l", str(source / "debian/changelog"), "-S",
                           "Source"], check=True, capture_output=True, text=True).stdout.strip()


def compiled_files(source, build):
    """Source files (relative to the source folder) named in the Makefiles of the build: the
    compiled files and, from qmake's dependency lists, the headers they include."""
    files = set()
    source = source.resolve()
    for makefile in build.rglob("Makefile*"):
        relative = makefile.parent.relative_to(build).as_posix()
        if any(relative == part or relative.startswith(part + "/") for part in HOST_ONLY):
            continue
        for token in re.split(r"[\s\\]+", makefile.read_text(errors="replace")):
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
        licence_file = None
        if entry.get("LicenseFile"):
            file = pathlib.Path(os.path.normpath(folder / entry["LicenseFile"]))
            if file.is_file():
                licence_file = "qt-" + entry["Id"] + ".txt"
                shutil.copy(file, out / licence_file)
        parts.append({"name": entry.get("Name", entry["Id"]), "version": entry.get("Version", ""),
                      "licence": entry.get("LicenseId") or entry.get("License", ""),
                      "copyright": entry.get("Copyright", ""), "file": licence_file})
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


def dpkg(*arguments):
    return subprocess.run(["dpkg-query", *arguments], check=True, capture_output=True,
                          text=True).stdout.strip()


def runtime_component(dll, file, licences):
    """A MinGW runtime DLL, described by the Debian package it was copied from."""
    owner = subprocess.run(["dpkg", "-S", os.path.realpath(file)], check=True,
                           capture_output=True, text=True).stdout.split(":")[0]
    version = dpkg("-W", "-f=${Version}", owner)
    source = dpkg("-W", "-f=${source:Package}", owner)
    copyright_name = "MinGW-" + owner + "-copyright.txt"
    shutil.copy(f"/usr/share/doc/{owner}/copyright", licences / copyright_name)
    name, licence = RUNTIME_PARTS.get(dll, (dll, "see the copyright file"))
    files = [copyright_name]
    if "GPL-3.0" in licence:
        files.insert(0, "GPL-3.txt")
    return {"title": f"MinGW-w64 runtime: {name} ({dll})", "source": source,
            "version": version, "licence": licence, "files": files, "patches": [], "parts": []}


def write(package, folders, runtime):
    licences = package / "licenses"
    shutil.rmtree(licences, ignore_errors=True)
    licences.mkdir()
    components = []
    for folder in folders:
        for description in sorted(folder.glob("*.json")):
            component = json.loads(description.read_text())
            for name in component["files"] + [p["file"] for p in component["parts"] if p["file"]]:
                shutil.copy(folder / name, licences / name)
            for patch in component["patches"]:
                (licences / "patches").mkdir(exist_ok=True)
                shutil.copy(folder / "patches" / patch, licences / "patches" / patch)
            components.append(component)
    shutil.copy("/usr/share/common-licenses/GPL-3", licences / "GPL-3.txt")
    for dll, file in runtime:
        components.append(runtime_component(dll, file, licences))

    lines = [
        "Eldrakar Vexto für Windows: Hinweise zu Lizenzen und Quelltext",
        "=============================================================",
        "",
        "Vexto selbst steht unter der GNU General Public License, Version 3 oder später",
        "(LICENSE). Das Paket enthält außerdem die folgenden Bibliotheken. Die vollständigen",
        "Lizenztexte liegen im Ordner licenses, unsere Änderungen an den Quelltexten als",
        "Patches in licenses\\patches.",
        "",
        "Jede Bibliothek wurde aus dem genannten Quellpaket von Debian gebaut. Der Quelltext",
        "ist bei Debian unter diesem Namen und dieser Version erhältlich",
        "(https://sources.debian.org/src/<Quellpaket>/<Version>/, oder",
        "\"apt-get source <Quellpaket>=<Version>\"); auf Anfrage geben wir ihn auch selbst weiter.",
        "",
    ]
    for component in components:
        lines += ["", component["title"], "-" * len(component["title"]),
                  f"Quellpaket:  {component['source']} {component['version']} (Debian)",
                  f"Lizenz:      {component['licence']}",
                  "Texte:       " + ", ".join("licenses\\" + f for f in component["files"])]
        if component["patches"]:
            lines.append("Geändert:    " + ", ".join("licenses\\patches\\" + p
                                                     for p in component["patches"]))
        if component["parts"]:
            lines += ["", "Darin enthalten (Teile fremden Codes, die in diesem Build stecken):"]
            for part in component["parts"]:
                title = part["name"] + (" " + part["version"] if part["version"] else "")
                lines += ["", "  * " + title, "    Lizenz: " + part["licence"]]
                if part["file"]:
                    lines.append("    Text:   licenses\\" + part["file"])
                for copyright_line in part["copyright"].splitlines():
                    lines.append("    " + copyright_line.strip())
    # Windows' editor wants CR LF.
    (package / "NOTICES.txt").write_bytes(("\r\n".join(lines) + "\r\n").encode("utf-8-sig"))


def main(argv):
    if argv[:2] == ["collect", "qtbase"] and len(argv) == 6:
        collect_qtbase(*(pathlib.Path(a) for a in argv[2:]))
    elif argv[:2] == ["collect", "openssl"] and len(argv) == 5:
        collect_openssl(*(pathlib.Path(a) for a in argv[2:]))
    elif argv[:1] == ["write"] and "--runtime" in argv:
        split = argv.index("--runtime")
        runtime = [a.split("=", 1) for a in argv[split + 1:]]
        write(pathlib.Path(argv[1]), [pathlib.Path(a) for a in argv[2:split]], runtime)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
