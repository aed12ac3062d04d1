#!/usr/bin/env python3
"""Checks the Windows installer script against what the install rules put in the deployment folder.

The installer takes the folder item by item (packaging/windows/norvi.iss). Each top-level item the
install rules produce must be named by one [Files] entry (a folder by "<folder>\\*" with
recursesubdirs), and each entry must name something that is produced: a file the rules gain and
the script misses would be left out of every installation. The console's own part is read from a
real `cmake --install` of this build (its executables get the ".exe" they have on Windows); the
runtime part (Qt, libmpv, ...) is the list install.cmake declares and enforces on Windows.

Also checked: no key or certificate file is installed, and the [Setup] settings that the update
flow's switches rely on (name, per-user install, forced close, no reboot).

  check_inno_files.py --iss norvi.iss --installed <app folder> --runtime-items <file> --updater-header core/updater.h
"""
import argparse
import fnmatch
import os
import re
import sys

SECRET_PATTERNS = ("*.pem", "*.pfx", "*.p12", "*.key", "*.snk", "*.cer", "*.spc", "*.pvk")


def sections(text):
    current = None
    for raw in text.splitlines():
        line = raw.strip()
        if not line or line.startswith(";") or line.startswith("#"):
            continue
        match = re.fullmatch(r"\[(\w+)\]", line)
        if match:
            current = match.group(1).lower()
            continue
        yield current, line


def file_entries(text):
    entries = []
    for section, line in sections(text):
        if section != "files":
            continue
        fields = dict(
            (key.strip().lower(), value.strip().strip('"'))
            for key, _, value in (part.partition(":") for part in line.split(";"))
            if key.strip()
        )
        source = fields.get("source", "")
        prefix = "{#StageDir}\\"
        if not source.startswith(prefix):
            raise SystemExit(f"norvi.iss: [Files] takes {source!r}, which is not in the deployment folder")
        flags = fields.get("flags", "").lower().split()
        entries.append((source[len(prefix):], flags, fields.get("destdir", "")))
    return entries


def setup_values(text):
    values = {}
    for section, line in sections(text):
        if section == "setup" and "=" in line:
            key, _, value = line.partition("=")
            values[key.strip().lower()] = value.strip()
    return values


def produced_items(installed, runtime_items_file):
    items = []
    for name in sorted(os.listdir(installed)):
        path = os.path.join(installed, name)
        if os.path.isdir(path):
            items.append(name + "/")
        elif os.access(path, os.X_OK) and not name.lower().endswith(".exe"):
            items.append(name + ".exe")
        else:
            items.append(name)
    with open(runtime_items_file, encoding="utf-8") as handle:
        items += [line.strip() for line in handle if line.strip()]
    return items


def covers(entry, item):
    source, flags, _ = entry
    if item.endswith("/"):
        return source.lower() == item[:-1].lower() + "\\*" and "recursesubdirs" in flags
    return "\\" not in source and (source.lower() == item.lower() or fnmatch.fnmatch(item.lower(), source.lower()))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--iss", required=True)
    parser.add_argument("--installed", required=True, help="the console's folder of a cmake --install")
    parser.add_argument("--runtime-items", required=True)
    parser.add_argument("--updater-header", required=True)
    args = parser.parse_args()

    with open(args.iss, encoding="utf-8") as handle:
        iss = handle.read()
    entries = file_entries(iss)
    items = produced_items(args.installed, args.runtime_items)
    problems = []

    for item in items:
        if not any(covers(entry, item) for entry in entries):
            problems.append(f"the deployment makes {item}, which no [Files] entry of norvi.iss takes")
    for entry in entries:
        if not any(covers(entry, item) for item in items):
            problems.append(f"norvi.iss takes {entry[0]}, which the deployment does not make")

    for folder, _, files in os.walk(args.installed):
        for name in files:
            if any(fnmatch.fnmatch(name.lower(), pattern) for pattern in SECRET_PATTERNS):
                problems.append(f"{os.path.join(folder, name)} looks like a key or certificate; it must not be installed")

    with open(args.updater_header, encoding="utf-8") as handle:
        name = re.search(r'kInstallerName\s*=\s*QStringLiteral\("([^"]+)"\)', handle.read())
    setup = setup_values(iss)
    expected = {
        "outputbasefilename": os.path.splitext(name.group(1))[0] if name else "?",
        "privilegesrequired": "lowest",
        "closeapplications": "force",
        "restartifneededbyrun": "no",
        "alwaysrestart": "no",
    }
    for key, value in expected.items():
        if setup.get(key, "").lower() != value.lower():
            problems.append(f"norvi.iss [Setup] {key} is {setup.get(key)!r}, expected {value!r}")
    if not setup.get("defaultdirname", "").lower().startswith("{localappdata}"):
        problems.append("norvi.iss installs outside the user's {localappdata}")

    for problem in problems:
        print("check_inno_files:", problem, file=sys.stderr)
    if problems:
        return 1
    print(f"check_inno_files: {len(items)} deployed items, {len(entries)} [Files] entries, all matched")
    return 0


if __name__ == "__main__":
    sys.exit(main())
