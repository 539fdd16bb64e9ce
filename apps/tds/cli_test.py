#!/usr/bin/env python3
"""End-to-end checks of the tds command line: exit codes, messages, files.

Run by CTest as  cli_test.py <tds executable> <work folder> <group>
where <group> is one of the test classes below. The work folder is emptied
first; each case works only inside it.
"""
import os
import pathlib
import shutil
import sqlite3
import subprocess
import sys
import unittest

TDS = ""
WORK = pathlib.Path()

# tds's own messages all start so; the usage lines that follow a refused
# command line start with "usage:" or "Run".
PREFIX = "tds: "


def run(*args, cwd=None, env=None):
    return subprocess.run([TDS, *map(str, args)], cwd=cwd or WORK, env=env,
                          capture_output=True, text=True, timeout=240)


class CliCase(unittest.TestCase):
    def tds(self, expected_rc, *args, **kwargs):
        result = run(*args, **kwargs)
        self.assertEqual(result.returncode, expected_rc,
                         f"tds {' '.join(map(str, args))}\n{result.stdout}\n{result.stderr}")
        if expected_rc != 0:
            self.assertTrue(result.stderr.startswith(PREFIX),
                            f"tds {args}: a failure must say why, after '{PREFIX}':\n"
                            f"{result.stderr!r}")
        for line in result.stderr.splitlines():
            self.assertFalse(line.startswith(("tds init", "tds demo", "tds help")),
                             f"a message with another prefix: {line!r}")
        return result


class Help(CliCase):
    def test_the_command_list(self):
        for args in (["help"], ["-h"], ["--help"]):
            out = self.tds(0, *args).stdout
            self.assertIn("usage: tds <command>", out)
            for command in ("init <folder>", "demo [<folder>]", "help [<command>]"):
                self.assertIn(command, out)
            self.assertIn("Qelvarpayvalues.ini", out)  # where the settings file is

    def test_one_command(self):
        for command in ("init", "demo", "help"):
            for args in (["help", command], [command, "--help"], [command, "-h"]):
                out = self.tds(0, *args).stdout
                self.assertTrue(out.startswith(f"usage: tds {command}"), f"{args}:\n{out}")
        # Asking for help runs nothing, whatever else is on the line.
        self.tds(0, "init", WORK / "not-made", "--help")
        self.assertFalse((WORK / "not-made").exists())

    def test_version(self):
        for args in (["version"], ["--version"]):
            self.assertRegex(self.tds(0, *args).stdout, r"^tds \(kestrum\) \d+\.\d+")


class Messages(CliCase):
    def test_refusals_say_why(self):
        (WORK / "plain-file").write_text("")
        year_form = "eight digits"
        cases = [
            # exit code, arguments, words the message must hold
            (2, [], "no command given"),
            (2, ["no-such-command"], "unknown command 'no-such-command'"),
            (2, ["help", "nope"], "there is no command 'nope'"),
            (2, ["init"], "init takes one folder"),
            (2, ["init", "y", "--bogus"], "unknown option '--bogus'"),
            (2, ["init", "y", "--year"], "--year needs a value"),
            (2, ["init", "y", "--year", "2016"], "'2016' is not an assessment year"),
            (2, ["init", "y", "--year", "2016-17"], year_form),
            (2, ["init", "y", "--year", "20162018"], year_form),
            (2, ["init", "y", "--year=2016201"], year_form),
            (2, ["demo", "one", "two"], "demo takes at most one folder"),
            (2, ["demo", "d", "--year", "20172018"], "the demo holds the assessment year 2016-17"),
            (1, ["init", WORK / "plain-file"], "is a file, not a folder"),
            (1, ["init", WORK / "plain-file/sub"],
             f"cannot create the folder '{WORK}/plain-file/sub': '{WORK}/plain-file' is a "
             "file, not a folder"),
            (1, ["demo", WORK / "plain-file/sub"], "is a file, not a folder"),
        ]
        for rc, args, words in cases:
            with self.subTest(args=args):
                self.assertIn(words, self.tds(rc, *args).stderr)
        self.assertIn("20162017", run("init", "y", "--year", "2016").stderr)
        self.assertFalse((WORK / "y").exists() or (WORK / "d").exists())

    def test_a_folder_the_user_cannot_write(self):
        if os.geteuid() == 0:
            # Root writes anywhere in a folder of its own; the kernel's folder
            # refuses it.
            locked = pathlib.Path("/sys")
            try:
                (locked / ".tds-cli-test").touch()
                (locked / ".tds-cli-test").unlink()
                self.skipTest("no folder refuses root here")
            except OSError:
                pass
        else:
            locked = WORK / "locked"
            locked.mkdir()
            locked.chmod(0o555)
        cases = [("init", locked, f"cannot write in the folder '{locked}': "),
                 ("demo", locked / "new", f"cannot create the folder '{locked}/new': ")]
        for command, folder, words in cases:
            with self.subTest(command=command):
                err = self.tds(1, command, folder).stderr
                self.assertIn(words, err)
                self.assertRegex(err, "you may not write there|read-only")

    def test_the_year_is_taken_in_both_forms(self):
        self.tds(0, "init", "a", "--year", "20162017")
        self.assertTrue((WORK / "a/tds20162017.db").exists())
        self.tds(0, "init", "--year=20172018", "b")
        self.assertTrue((WORK / "b/tds20172018.db").exists())


class Init(CliCase):
    def test_init_creates_and_never_overwrites(self):
        out = self.tds(0, "init", "a/b").stdout
        folder = WORK / "a/b"
        self.assertIn(str(folder), out)  # the full path, not the one typed
        for name in ("company.db", "tds20162017.db", "temp.db", "Qelvarpayvalues.ini",
                     "FormatQ4.ss7"):
            self.assertTrue((folder / name).exists(), name)
        before = (folder / "company.db").read_bytes()
        err = self.tds(1, "init", folder).stderr
        self.assertIn("already holds databases; nothing was changed", err)
        self.assertEqual((folder / "company.db").read_bytes(), before)

    def test_a_settings_file_already_there_is_kept(self):
        (WORK / "c").mkdir()
        (WORK / "c/Qelvarpayvalues.ini").write_text("TDSMARCHTOFEB=YES\n")
        self.assertIn("kept as it was", self.tds(0, "init", "c", "--year", "20172018").stdout)
        self.assertEqual((WORK / "c/Qelvarpayvalues.ini").read_text(), "TDSMARCHTOFEB=YES\n")


def yes_no_columns_left_null(database):
    """(table, column, rows) of every Yes/No column holding Null."""
    found = []
    with sqlite3.connect(database) as db:
        tables = [t for (t,) in db.execute("SELECT name FROM sqlite_master WHERE type='table'")]
        for table in tables:
            for _, column, declared, *_ in db.execute(f'PRAGMA table_info("{table}")'):
                if "BOOL" not in declared.upper():
                    continue
                nulls = db.execute(
                    f'SELECT count(*) FROM "{table}" WHERE "{column}" IS NULL').fetchone()[0]
                if nulls:
                    found.append((table, column, nulls))
    return found


class Demo(CliCase):
    def test_demo_runs_and_replaces_only_its_own(self):
        folder = WORK / "d"
        result = self.tds(0, "demo", folder)
        for words in ("Demo Engineering Works Pvt Ltd", "01/Apr/2015 to 31/Mar/2016",
                      "01/Apr/2016 to 31/Mar/2017", "dempj1003c", "Dec 2015", "T2-1-1", "-> T30",
                      "Taxable income", "Per month"):
            self.assertIn(words, result.stdout)
        self.assertNotIn("replacing", result.stderr)

        # Again on its own folder: it says that it replaces what it made.
        err = self.tds(0, "demo", folder).stderr
        self.assertIn(f"{PREFIX}replacing the demo databases", err)
        self.assertIn(str(folder), err)

        # A folder of someone else's files is refused and left as it was.
        other = WORK / "other"
        other.mkdir()
        (other / "payroll.txt").write_text("keep me")
        self.assertIn("did not make", self.tds(1, "demo", other).stderr)
        self.assertEqual(sorted(p.name for p in other.iterdir()), ["payroll.txt"])

        # The default folder is demo-data under the current folder.
        self.tds(0, "demo")
        self.assertTrue((WORK / "demo-data/temp.db").exists())

    def test_the_demo_data_is_complete(self):
        folder = WORK / "full"
        self.tds(0, "demo", folder)
        for name in ("company.db", "tds20162017.db", "temp.db"):
            with self.subTest(database=name):
                self.assertEqual(yes_no_columns_left_null(folder / name), [])
        with sqlite3.connect(folder / "tds20162017.db") as db:
            versions = db.execute("SELECT TDSVersion FROM TDSVersion20162017").fetchall()
        self.assertEqual(len(versions), 1)
        self.assertIsNotNone(versions[0][0])

    def test_the_component_works_in_the_data_folder(self):
        # The folder of the library may be one the user cannot write: the
        # component is given the data folder, and its settings file is the one
        # beside the databases. Nothing is made two folders above it.
        (WORK / "library").write_text("")
        env = dict(os.environ, TDS_COMPONENT_DIR=str(WORK / "library/lib"))
        folder = WORK / "one/two/data"
        self.tds(0, "demo", folder, env=env)
        self.assertIn("T30Definition=DT30", (folder / "Qelvarpayvalues.ini").read_text())
        self.assertFalse((WORK / "one/Qelvarpayvalues.ini").exists())
        self.assertEqual((WORK / "library").read_text(), "")


if __name__ == "__main__":
    TDS, WORK, group = sys.argv[1], pathlib.Path(sys.argv[2]).resolve(), sys.argv[3]
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    suite = unittest.defaultTestLoader.loadTestsFromName(group, sys.modules[__name__])
    ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    sys.exit(0 if ok else 1)
