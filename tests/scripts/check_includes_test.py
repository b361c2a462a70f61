#!/usr/bin/env python3
"""The include checker refuses each kind of include that points the wrong way, and passes a tree whose
includes all point down. Each fixture under data/ is a small tree with one planted violation (or none).

Usage: check_includes_test.py CHECKER   (the path of scripts/check_includes.py)
"""
import os
import subprocess
import sys
import unittest

CHECKER = None
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


def run_checker(fixture):
    return subprocess.run([sys.executable, CHECKER, "--root", os.path.join(DATA, fixture)],
                          capture_output=True, text=True)


class CheckIncludesTest(unittest.TestCase):
    def test_refuses_each_planted_violation_naming_the_file_and_the_rule(self):
        cases = [
            ("floor-upward", "entities/object/ZVBase.cpp:2: floor object includes "
                             "\"entities/document/ZVPartDoc.h\" of floor document above it"),
            # Texts sit below the dimensions built on them; drawing views reach both.
            ("text-floor-order", "entities/text/ZVText.cpp:2: floor text includes "
                                 "\"entities/dimensions/ZVDimension.h\" of floor dimensions above it"),
            ("core-includes-model", "core/ZVShape.cpp:2: includes the model header "
                                    "\"entities/object/ZVEntity.h\" from core"),
            ("display-includes-widgets", "display/ZVView.cpp:2: includes the Qt Widgets header <QWidget> "
                                         "below the user interface"),
            # Picking sits below the command layers that ask for picks.
            ("select-includes-create", "select/ZVPick.cpp:2: includes \"create/geometry/ZVLineCommands.h\" of layer "
                                       "create, above or beside its own layer select"),
            # Commands reach their dialogs through seams, never by including them.
            ("create-includes-dialog", "create/geometry/ZVLineCommands.cpp:2: includes \"dialog/framework/ZVStickySheet.h\" "
                                       "of layer dialog, above or beside its own layer create"),
            ("app-file-outside-rooms", "app/ZVLoose.cpp: in no room of layer app (put it in one of startup, "
                                       "documents, frame, views, commands, ole, extensions, batch, or add its room "
                                       "to ROOMS)"),
            # A folder kept in rooms inside a room of its layer keeps its own rooms too.
            ("detailing-file-outside-rooms", "dialog/detailing/ZVLoose.cpp: in no room of layer dialog/detailing "
                                             "(put it in one of dimensions, symbols, sections, common, or add its "
                                             "room to ROOMS)"),
        ]
        for fixture, message in cases:
            with self.subTest(fixture):
                result = run_checker(fixture)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                # Exactly the planted include is reported: the lawful ones beside it are not.
                self.assertEqual(result.stdout.splitlines(), [message])
                self.assertIn("1 include(s) point the wrong way", result.stderr)

    def test_passes_a_tree_whose_includes_all_point_down(self):
        result = run_checker("clean")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("every include points down", result.stdout)

    def test_refuses_a_root_without_sources(self):
        result = run_checker("no-such-tree")
        self.assertEqual(result.returncode, 2)
        self.assertIn("no src/ folder", result.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    CHECKER = sys.argv.pop(1)
    unittest.main()
