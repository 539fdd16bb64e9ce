#!/usr/bin/env python3
"""The installed tds runs from anywhere: cmake --install into a fresh prefix,
then the installed program, run from a folder of its own, makes a host
folder and a demo with the templates installed beside it, and still does
after the whole prefix is moved.

Run by CTest as  install_test.py <cmake> <build folder> <work folder>
"""
import pathlib
import shutil
import subprocess
import sys
import unittest

CMAKE = ""
BUILD = pathlib.Path()
WORK = pathlib.Path()


def run(args, cwd):
    return subprocess.run([str(a) for a in args], cwd=cwd, capture_output=True, text=True,
                          timeout=600)


class Installed(unittest.TestCase):
    def test_the_installed_tree_runs_from_another_folder_and_moves_whole(self):
        prefix = WORK / "prefix"
        result = run([CMAKE, "--install", BUILD, "--prefix", prefix], WORK)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        templates = prefix / "share/kestrum/templates"
        for name in ("FormatQ4.ss7", "rptPROJECTION1.rpt", "newRPTForm16_2017.rpt"):
            self.assertTrue((templates / name).is_file(), name)
        self.assertFalse((templates / "make_format_q4.py").exists())

        moved = WORK / "moved"
        for tree in (prefix, moved):
            with self.subTest(tree=tree.name):
                if tree == moved:
                    shutil.move(str(prefix), str(moved))
                elsewhere = WORK / ("elsewhere-" + tree.name)
                elsewhere.mkdir()
                tds = tree / "bin/tds"
                shipped = tree / "share/kestrum/templates"

                result = run([tds, "init", "host"], elsewhere)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual((elsewhere / "host/FormatQ4.ss7").read_bytes(),
                                 (shipped / "FormatQ4.ss7").read_bytes())

                result = run([tds, "demo", "demo", "--employees", "3"], elsewhere)
                self.assertEqual(result.returncode, 0, result.stderr)
                # The report templates it hands the component are its own.
                templates_line = next(line for line in result.stdout.splitlines()
                                      if line.startswith("Templates:"))
                self.assertEqual(templates_line.split(None, 1)[1], str(shipped))
                for name in ("FormatQ4.ss7", "tds.ini", "db201504.mdb", "db201512.mdb"):
                    self.assertTrue((elsewhere / "demo" / name).is_file(), name)


if __name__ == "__main__":
    CMAKE, BUILD, WORK = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Installed)
    ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    sys.exit(0 if ok else 1)
