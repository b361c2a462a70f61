#!/usr/bin/env python3
"""Lists member functions that are declared and defined nowhere.

A declaration without a definition compiles until its first caller, which then fails to link far
from the header that promised it. Universal Ctags lists the prototypes and the definitions under
src/, modules/ and tools/; a prototype counts as defined when a definition of the same class and
name exists (overloads are not told apart), when it is pure, defaulted or deleted, or when the
tree spells "Class::name(" anywhere else (out-of-line "= default" definitions, templates).

Usage: check_declarations.py [--root DIR]   (the default is this script's project)
Exits 0 when every declared member is defined, 1 with the others listed, 2 when ctags is missing.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

FOLDERS = ["src", "modules", "tools"]
SOURCE = (".h", ".hpp", ".cpp")


def tags(root):
    command = ["ctags", "-R", "--languages=C++", "--langmap=C++:+.h", "--kinds-C++=fp", "-x",
               "--_xformat=%{kind}\t%{scope}\t%{name}\t%{input}\t%{line}", "-f", "-"]
    folders = [f for f in FOLDERS if os.path.isdir(os.path.join(root, f))]
    out = subprocess.run(command + folders, cwd=root, capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) == 5:
            yield parts


def statement(path, line):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    text = " ".join(lines[line - 1:line + 3])
    return text[:text.find(";") + 1] if ";" in text else text


def tree_text(root):
    texts = []
    for folder in FOLDERS:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in files:
                if name.endswith(SOURCE):
                    with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                        texts.append(f.read())
    return "\n".join(texts)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    root = parser.parse_args().root
    if not shutil.which("ctags"):
        print("check_declarations: Universal Ctags (ctags) is needed", file=sys.stderr)
        return 2
    defined, declared = set(), []
    for kind, scope, name, path, line in tags(root):
        cls = scope.split("::")[-1] if scope not in ("", "-") else ""
        if not cls or cls.startswith("__anon"):
            continue
        if kind == "function":
            defined.add((cls, name))
        else:
            declared.append((cls, name, path, int(line)))
    text = None
    missing = []
    for cls, name, path, line in declared:
        if (cls, name) in defined:
            continue
        if re.search(r"=\s*(0|default|delete)\s*;", statement(os.path.join(root, path), line)):
            continue
        text = text if text is not None else tree_text(root)
        # Ctags spells operators with a blank ("operator ="), the code mostly without.
        spelled = r"\s*".join(re.escape(part) for part in name.split())
        if re.search(r"\b" + re.escape(cls) + r"::" + spelled + r"\s*\(", text):
            continue
        missing.append(f"{path}:{line}: {cls}::{name} is declared and defined nowhere")
    for m in sorted(set(missing)):
        print(m)
    if missing:
        return 1
    print("check_declarations: every declared member is defined")
    return 0


if __name__ == "__main__":
    sys.exit(main())
