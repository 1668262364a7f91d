#!/usr/bin/env python3
"""Writes the licence notices of the Windows package: NOTICES.txt, readable, and the full
texts in licenses/, from what tools/windows/collect-notices.py kept beside the toolchain.

    write-notices.py <package folder> <notices folder>... --runtime <dll>=<file>...
        [--data <place in package>=<file>...]

--runtime names the MinGW runtime DLLs the package ships with the file each was copied from,
--data the other files copied from Debian's packages; the Debian package that file belongs to
gives version and copyright.
"""
import json
import os
import shutil
import subprocess
import sys
import pathlib

RUNTIME_PARTS = {
    "libgcc_s_seh-1.dll": ("libgcc", "GPL-3.0-or-later WITH GCC-exception-3.1"),
    "libstdc++-6.dll": ("libstdc++", "GPL-3.0-or-later WITH GCC-exception-3.1"),
    "libwinpthread-1.dll": ("winpthreads", "MIT AND BSD-3-Clause"),
}
DATA_PARTS = {
    "qtbase_de.qm": ("Qt's German texts", "GPL-3.0-only WITH Qt-GPL-exception-1.0"),
}


def dpkg(*arguments):
    return subprocess.run(["dpkg-query", *arguments], check=True, capture_output=True,
                          text=True).stdout.strip()


def debian_owner(file, licences, prefix):
    """The Debian package a file belongs to, its source package and version, and the name of
    its copyright file, copied into licences."""
    owner = subprocess.run(["dpkg", "-S", os.path.realpath(file)], check=True,
                           capture_output=True, text=True).stdout.split(":")[0]
    version = dpkg("-W", "-f=${source:Version}", owner)
    source = dpkg("-W", "-f=${source:Package}", owner)
    copyright_name = prefix + owner + "-copyright.txt"
    shutil.copy(f"/usr/share/doc/{owner}/copyright", licences / copyright_name)
    return owner, source, version, copyright_name


def data_component(place, file, licences):
    """A file other than a program, copied from a Debian package as it is."""
    source, version, copyright_name = debian_owner(file, licences, "")[1:]
    name, licence = DATA_PARTS.get(os.path.basename(place), (place, "see the copyright file"))
    files = ["GPL-3.txt", copyright_name] if "GPL-3.0" in licence else [copyright_name]
    windows_place = place.replace("/", "\\")
    return {"title": f"{name} ({windows_place})", "source": source,
            "version": version, "licence": licence, "files": files, "patches": [], "parts": []}


def runtime_component(dll, file, licences):
    """A MinGW runtime DLL, described by the Debian package it was copied from."""
    owner, source, version, copyright_name = debian_owner(file, licences, "MinGW-")
    copyright_file = pathlib.Path(f"/usr/share/doc/{owner}/copyright")
    name, licence = RUNTIME_PARTS.get(dll, (dll, "see the copyright file"))
    files = [copyright_name]
    if "GCC-exception" in licence:
        exception = gcc_exception(copyright_file.read_text())
        (licences / "GCC-exception-3.1.txt").write_text(exception)
        files.insert(0, "GCC-exception-3.1.txt")
    if "GPL-3.0" in licence:
        files.insert(0, "GPL-3.txt")
    return {"title": f"MinGW-w64 runtime: {name} ({dll}, also linked into Vexto_Launcher.exe)",
            "source": source,
            "version": version, "licence": licence, "files": files, "patches": [], "parts": []}


def gcc_exception(copyright_text):
    """The GCC Runtime Library Exception as GCC's copyright file quotes it."""
    start = copyright_text.index("GCC RUNTIME LIBRARY EXCEPTION")
    end = copyright_text.index("requirements of the license of GCC.", start)
    return copyright_text[start:end] + "requirements of the license of GCC.\n"


def write(package, folders, runtime, data):
    licences = package / "licenses"
    shutil.rmtree(licences, ignore_errors=True)
    licences.mkdir()
    components = []
    for folder in folders:
        for description in sorted(folder.glob("*.json")):
            component = json.loads(description.read_text())
            for name in component["files"] + [f for p in component["parts"] for f in p["files"]]:
                shutil.copy(folder / name, licences / name)
            for patch in component["patches"]:
                (licences / "patches").mkdir(exist_ok=True)
                shutil.copy(folder / "patches" / patch, licences / "patches" / patch)
            components.append(component)
    shutil.copy("/usr/share/common-licenses/GPL-3", licences / "GPL-3.txt")
    for dll, file in runtime:
        components.append(runtime_component(dll, file, licences))
    for place, file in data:
        components.append(data_component(place, file, licences))

    lines = [
        "Eldrakar Vexto für Windows: Hinweise zu Lizenzen und Quelltext",
        "=============================================================",
        "",
        "Vexto selbst steht unter der GNU General Public License, Version 3 oder später",
        "(LICENSE); die Schriften, die das Programm mitbringt, unter der Lizenz der DejaVu-Schriften",
        "(LICENSE-DejaVu.txt). Das Paket enthält außerdem die folgenden Bibliotheken. Die vollständigen",
        "Lizenztexte liegen im Ordner licenses, unsere Änderungen an den Quelltexten als",
        "Patches in licenses\\patches.",
        "",
        "Jede Bibliothek wurde aus dem genannten Quellpaket von Debian gebaut. Der Quelltext",
        "ist bei Debian unter diesem Namen und dieser Version dauerhaft erhältlich: mit",
        "\"apt-get source <Quellpaket>=<Version>\", unter https://sources.debian.org/src/<Quellpaket>/",
        "und im Archiv https://snapshot.debian.org/package/<Quellpaket>/.",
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
            lines += ["", "Darin enthalten: Teile fremden Codes, deren Dateien dieser Build verwendet hat",
                      "(darunter auch einige Header, die nur auf anderen Systemen zum Tragen kommen):"]
            for part in component["parts"]:
                title = part["name"] + (" " + part["version"] if part["version"] else "")
                lines += ["", "  * " + title, "    Lizenz: " + part["licence"]]
                if part["files"]:
                    lines.append("    Text:   " + ", ".join("licenses\\" + f for f in part["files"]))
                for copyright_line in part["copyright"].splitlines():
                    lines.append("    " + copyright_line.strip())
    # Windows' editor wants CR LF.
    (package / "NOTICES.txt").write_bytes(("\r\n".join(lines) + "\r\n").encode("utf-8-sig"))


def main(argv):
    if len(argv) < 3 or "--runtime" not in argv:
        print(__doc__, file=sys.stderr)
        return 2
    split = argv.index("--runtime")
    data_split = argv.index("--data") if "--data" in argv else len(argv)
    runtime = [a.split("=", 1) for a in argv[split + 1:data_split]]
    data = [a.split("=", 1) for a in argv[data_split + 1:]]
    write(pathlib.Path(argv[0]), [pathlib.Path(a) for a in argv[1:split]], runtime, data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
