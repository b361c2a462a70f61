#!/usr/bin/env python3
"""Checks that every #include under src/ points down the building, never up.

Four rules, each a list of violations with file and line:
  1. A layer includes only itself and the layers below it (the order of LAYERS).
  2. Inside the model layer (src/entities), a floor includes only itself and the floors below it
     (the order of FLOORS); src/core and everything below never include a model header at all
     (that is rule 1, named apart in its message because it is the one most easily broken).
  3. Nothing below the user interface includes a Qt Widgets header.
  4. The layers kept in rooms (ROOMS) hold their sources in a named room, never loose in the layer's
     own folder, so that they do not grow flat again.

Usage: check_includes.py [--root DIR]   (DIR holds src/; the default is this script's project)
Exits 0 when the tree is clean, 1 with the violations listed, 2 on a usage error (also a root
without src/).
"""
import argparse
import os
import re
import sys

# Bottom first. Layers on one line are peers: they may not include each other.
LAYERS = [
    ["base"],
    ["services"],
    ["platform/objstore"],
    ["platform/graphics"],
    ["platform/storage"],
    ["core"],
    ["modeller"],
    ["display"],
    ["entities"],
    ["app"],
    ["macro"],
    # Picking and input, and the extension modules.
    ["select", "extension"],
    # The document commands (undo, delete, clipboard, import and export, the part's own settings).
    ["doccmd"],
    # The command layers: creation, modify, transform, verify, render and solids commands.
    ["create", "modify", "xform", "verify", "render", "solids"],
    ["dialog"],
    ["ui"],
]
# The floors of src/entities, ground floor first.
FLOORS = ["object", "structure", "curves", "construct", "locations", "planes", "solids", "settings", "variables",
          "text", "dimensions", "annotations", "drawing", "document"]
# The rooms of the layers that keep them; a room includes any room of its layer.
ROOMS = {
    "app": ["startup", "documents", "frame", "views", "commands", "ole", "extensions", "batch"],
    "dialog": ["controls", "trees", "framework", "dialogs", "detailing", "options", "modify", "printing"],
    "dialog/detailing": ["dimensions", "symbols", "sections", "common"],
    "create": ["geometry", "dimensions", "symbols", "sections", "references", "detail"],
}
UI_LAYERS = {"ui", "dialog"}
MODEL_LAYER_RANK = next(i for i, row in enumerate(LAYERS) if "entities" in row)
CORE_RANK = next(i for i, row in enumerate(LAYERS) if "core" in row)

# Qt Widgets headers, when Qt does not say itself (the installed QtWidgets folder is read as well).
KNOWN_WIDGETS = {
    "QApplication", "QWidget", "QMainWindow", "QDialog", "QLabel", "QPushButton", "QLineEdit", "QMenu",
    "QMenuBar", "QToolBar", "QStatusBar", "QDockWidget", "QMdiArea", "QMdiSubWindow", "QMessageBox",
    "QTreeWidget", "QTreeView", "QComboBox", "QSpinBox", "QCheckBox", "QOpenGLWidget", "QAction",
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def widgets_headers():
    names = set(KNOWN_WIDGETS)
    for base in ("/usr/include/x86_64-linux-gnu/qt6/QtWidgets", "/usr/include/qt6/QtWidgets",
                 "/usr/include/aarch64-linux-gnu/qt6/QtWidgets"):
        if os.path.isdir(base):
            names.update(n for n in os.listdir(base) if not n.endswith(".h") and n[:1] == "Q")
    return names


def layer_of(path):
    """(rank, layer) of a path relative to src/, or None when it is in no known layer."""
    for rank, row in enumerate(LAYERS):
        for layer in row:
            if path == layer or path.startswith(layer + "/"):
                return rank, layer
    return None


def floor_of(path):
    """Index of the model floor of a path relative to src/ (entities/<floor>/...), else None."""
    parts = path.split("/")
    if len(parts) >= 3 and parts[0] == "entities" and parts[1] in FLOORS:
        return FLOORS.index(parts[1])
    return None


def check(root):
    """The violations under root/src, one line each; None when there is no such folder."""
    src = os.path.join(root, "src")
    if not os.path.isdir(src):
        return None
    widgets = widgets_headers()
    problems = []
    for dirpath, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc", ".inc")):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            mine = layer_of(rel)
            if mine is None:
                problems.append("%s: in no known layer (add its folder to LAYERS)" % rel)
                continue
            my_floor = floor_of(rel)
            if rel.startswith("entities/") and my_floor is None:
                problems.append("%s: in no floor of the model layer (add its folder to FLOORS)" % rel)
            for kept, rooms in ROOMS.items():
                if not rel.startswith(kept + "/"):
                    continue
                rest = rel[len(kept) + 1:].split("/")
                if len(rest) < 2 or rest[0] not in rooms:
                    problems.append("%s: in no room of layer %s (put it in one of %s, or add its room to ROOMS)"
                                    % (rel, kept, ", ".join(rooms)))
            with open(full, encoding="utf-8", errors="replace") as f:
                for lineno, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, target = m.groups()
                    where = "%s:%d" % (rel, lineno)
                    if kind == "<":
                        leaf = target.split("/")[-1]
                        is_widgets = target.startswith("QtWidgets/") or (
                            "/" not in target and leaf in widgets)
                        if is_widgets and mine[1] not in UI_LAYERS:
                            problems.append("%s: includes the Qt Widgets header <%s> below the user interface"
                                            % (where, target))
                        continue
                    theirs = layer_of(target)
                    if theirs is None:
                        continue  # a file beside it, or a test's own header
                    if theirs[0] > mine[0] or (theirs[0] == mine[0] and theirs[1] != mine[1]):
                        if theirs[0] >= MODEL_LAYER_RANK and mine[0] <= CORE_RANK:
                            problems.append("%s: includes the model header \"%s\" from %s" % (where, target, mine[1]))
                        else:
                            problems.append("%s: includes \"%s\" of layer %s, above or beside its own layer %s"
                                            % (where, target, theirs[1], mine[1]))
                        continue
                    their_floor = floor_of(target)
                    if my_floor is not None and their_floor is not None and their_floor > my_floor:
                        problems.append("%s: floor %s includes \"%s\" of floor %s above it"
                                        % (where, FLOORS[my_floor], target, FLOORS[their_floor]))
    return problems


def main():
    parser = argparse.ArgumentParser(description="Checks that every #include under src/ points down the layers "
                                                 "and the floors of the model layer.")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="the folder that holds src/ (default: this project)")
    args = parser.parse_args()
    problems = check(args.root)
    if problems is None:
        print("check_includes: no src/ folder under %s" % args.root, file=sys.stderr)
        return 2
    for p in problems:
        print(p)
    if problems:
        print("check_includes: %d include(s) point the wrong way" % len(problems), file=sys.stderr)
        return 1
    print("check_includes: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
