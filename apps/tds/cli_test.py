#!/usr/bin/env python3
"""End-to-end checks of the tds command line: exit codes, messages, files.

Run by CTest as  cli_test.py <tds executable> <work folder> <group>
where <group> is one of the test classes below. The work folder is emptied
first; each case works only inside it.
"""
import contextlib
import csv
import hashlib
import io
import itertools
import math
import os
import pty
import re
import runpy
import pathlib
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

TDS = ""
WORK = pathlib.Path()

# tds's own messages all start so; the usage lines that follow a refused
# command line start with "usage:" or "Run".
PREFIX = "tds: "


def run(*args, cwd=None, env=None, preexec_fn=None, program=None):
    return subprocess.run([program or TDS, *map(str, args)], cwd=cwd or WORK, env=env,
                          preexec_fn=preexec_fn, capture_output=True, text=True, timeout=900)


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

    def test_the_readme_tells_each_command_as_its_help_does(self):
        readme = (pathlib.Path(__file__).resolve().parents[2] / "README.md").read_text()
        readme = " ".join(readme.split())
        for command in ("init", "demo", "project", "gui", "help", "version"):
            with self.subTest(command=command):
                usage = self.tds(0, "help", command).stdout.splitlines()[0]
                self.assertTrue(usage.startswith("usage: "), usage)
                self.assertIn(f"`{usage[len('usage: '):]}`", readme)
        # The files init and demo write are the user's alone, as both say.
        for command in ("init", "demo"):
            text = " ".join(self.tds(0, "help", command).stdout.split())
            self.assertIn("(0600)", text)
            self.assertIn("(0700)", text)
        self.assertIn("(0600), and so is a folder it makes (0700)", readme)

    def test_version(self):
        for args in (["version"], ["--version"]):
            self.assertRegex(self.tds(0, *args).stdout, r"^tds \(kestrum\) \d+\.\d+")


class Messages(CliCase):
    def test_refusals_say_why(self):
        (WORK / "plain-file").write_text("")
        (WORK / "link-to-nothing").symlink_to(WORK / "nowhere")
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
            # The component computes one year's tax.
            (2, ["init", "y", "--year", "20172018"], "the component computes the tax of the "
                "assessment year 2016-17 alone (its slabs and rebate), so tds init makes the "
                "databases of that year only (--year 20162017), not of 2017-18"),
            (2, ["init", "y", "--year", "19992000"], "not of 1999-00"),
            (2, ["demo", "one", "two"], "demo takes at most one folder"),
            (2, ["demo", "d", "--year", "20172018"], "the demo holds the assessment year 2016-17"),
            (2, ["demo", "d", "--employees"], "--employees needs a number"),
            (2, ["demo", "d", "--employees", "0"], "'0' is not a number of employees"),
            (2, ["demo", "d", "--employees=ten"], "'ten' is not a number of employees"),
            (2, ["demo", "d", "--months"], "--months needs a number"),
            (2, ["demo", "d", "--months", "13"], "'13' is not a number of months from 1 to 12"),
            (2, ["demo", "d", "--months=0"], "'0' is not a number of months from 1 to 12"),
            (2, ["project"], "project takes one folder"),
            (2, ["project", "a", "b"], "project takes one folder"),
            (2, ["project", "a", "--emp"], "--emp needs one or more employee codes"),
            (2, ["project", "a", "--emp", "--csv"], "--emp needs one or more employee codes"),
            (2, ["project", "a", "--fast"], "unknown option '--fast'"),
            (1, ["init", WORK / "plain-file"], "is a file, not a folder"),
            (1, ["init", WORK / "plain-file/sub"],
             f"cannot create the folder '{WORK}/plain-file/sub': '{WORK}/plain-file' is a "
             "file, not a folder"),
            (1, ["demo", WORK / "plain-file/sub"], "is a file, not a folder"),
            (1, ["init", WORK / "link-to-nothing"],
             f"cannot create the folder '{WORK}/link-to-nothing': '{WORK}/link-to-nothing' is a "
             f"link to '{WORK}/nowhere', which does not exist; nothing was changed"),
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
        self.tds(0, "init", "--year=20162017", "b")
        self.assertTrue((WORK / "b/tds20162017.db").exists())


class Init(CliCase):
    def test_init_creates_and_never_overwrites(self):
        # company.db holds PANs, salaries and the mail password: whatever the
        # umask, the folders init makes are 0700 and every file in them 0600.
        with umask(0o022):
            out = self.tds(0, "init", "a/b").stdout
        folder = WORK / "a/b"
        self.assertEqual(modes(folder), private_modes(folder))
        self.assertEqual(oct((WORK / "a").stat().st_mode & 0o777), "0o700")
        self.assertIn(str(folder), out)  # the full path, not the one typed
        for name in ("company.db", "tds20162017.db", "temp.db", "Qelvarpayvalues.ini",
                     "FormatQ4.ss7"):
            self.assertTrue((folder / name).exists(), name)
        before = (folder / "company.db").read_bytes()
        err = self.tds(1, "init", folder).stderr
        self.assertIn("already holds databases; nothing was changed", err)
        self.assertEqual((folder / "company.db").read_bytes(), before)

    def test_an_init_stopped_half_way_is_named_and_made_again(self):
        folder = WORK / "stopped-init"
        for attempt in range(50):
            shutil.rmtree(folder, ignore_errors=True)
            init = subprocess.Popen([TDS, "init", folder], cwd=WORK, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            # Killed at once when it has marked the folder unfinished.
            while init.poll() is None and not (folder / ".tds-init-unfinished").exists():
                pass
            init.kill()
            init.wait()
            if (folder / ".tds-init-unfinished").exists():
                break
        else:
            self.fail("init always ended before it could be stopped")
        advice = (f"the folder '{folder}' holds an init that 'tds init' did not finish (it was "
                  f"stopped while it made the folder's files); run 'tds init {folder}' again, "
                  "which makes them anew")
        self.assertIn(advice, self.tds(1, "project", folder).stderr)
        # A demo asked for there names the unfinished init too, and leaves it.
        before = folder_state(folder)
        err = self.tds(1, "demo", folder, "--employees", "2").stderr
        self.assertIn(advice + ", or choose a new or empty folder for the demo; nothing was "
                      "changed", err)
        self.assertEqual(folder_state(folder), before)
        out = self.tds(0, "init", folder).stdout
        self.assertEqual(sorted(p.name for p in folder.iterdir()),
                         ["FormatQ4.ss7", "Qelvarpayvalues.ini", "company.db", "tds20162017.db",
                          "temp.db"])
        self.assertIn("(the return workbook template, placed)", out)
        self.assertIn("holds no employees", self.tds(1, "project", folder).stderr)
        # The same state, stopped later: the databases made, the template and
        # the settings file not yet.
        (folder / "FormatQ4.ss7").unlink()
        (folder / "Qelvarpayvalues.ini").unlink()
        (folder / ".tds-init-unfinished").write_text(
            "".join(f"  made: {name}\n" for name in ("company.db", "tds20162017.db", "temp.db",
                                                       "Qelvarpayvalues.ini", "FormatQ4.ss7")))
        self.assertIn(advice, self.tds(1, "project", folder).stderr)
        self.tds(0, "init", folder)
        self.assertTrue((folder / "FormatQ4.ss7").exists())
        self.assertFalse((folder / ".tds-init-unfinished").exists())

    def test_the_write_check_a_stopped_init_left_goes_with_the_next(self):
        # Stopped between making its check file in the folder and removing it;
        # a link of that name is not the check's, and stays.
        folder = WORK / "write-check"
        folder.mkdir()
        (folder / ".tds-write-check-Ab12Cd").write_text("")
        (folder / ".tds-write-check-Zz99Yy").symlink_to(WORK / "elsewhere-check")
        self.tds(0, "init", folder)
        self.assertEqual(sorted(p.name for p in folder.iterdir() if p.name.startswith(".")),
                         [".tds-write-check-Zz99Yy"])

    def test_a_settings_file_already_there_is_kept(self):
        (WORK / "c").mkdir(mode=0o755)
        (WORK / "c/Qelvarpayvalues.ini").write_text("TDSMARCHTOFEB=YES\n")
        with umask(0o022):
            out = self.tds(0, "init", "c").stdout
        self.assertIn("kept as it was", out)
        self.assertEqual((WORK / "c/Qelvarpayvalues.ini").read_text(), "TDSMARCHTOFEB=YES\n")
        # The user's own folder keeps its mode; the databases are still his alone.
        made = modes(WORK / "c")
        self.assertEqual(made.pop("."), "0o755")
        made.pop("Qelvarpayvalues.ini")
        self.assertEqual(set(made.values()), {"0o600"})


    def test_what_is_in_the_way_is_refused_and_what_is_kept_is_told(self):
        # A folder where the return workbook template goes: refused before
        # anything is made, and the same command goes through once it is moved.
        folder = WORK / "in-the-way"
        (folder / "FormatQ4.ss7").mkdir(parents=True)
        err = self.tds(1, "init", folder).stderr
        self.assertIn(f"'{folder}/FormatQ4.ss7' is a folder, not the return workbook template", err)
        self.assertIn("nothing was changed", err)
        self.assertEqual([p.name for p in folder.iterdir()], ["FormatQ4.ss7"])
        (folder / "FormatQ4.ss7").rmdir()
        out = self.tds(0, "init", folder).stdout
        self.assertIn(f"{folder}/FormatQ4.ss7 (the return workbook template, placed)", out)

        # A link to nowhere under the settings file's name is never written
        # through; a link to a file, and the office's own template, are kept.
        dangling = WORK / "dangling"
        dangling.mkdir()
        (dangling / "Qelvarpayvalues.ini").symlink_to(WORK / "elsewhere.ini")
        self.assertIn("is a link to", self.tds(1, "init", dangling).stderr)
        self.assertFalse((WORK / "elsewhere.ini").exists())
        self.assertEqual([p.name for p in dangling.iterdir()], ["Qelvarpayvalues.ini"])
        kept = WORK / "kept"
        kept.mkdir()
        (WORK / "shared.ini").write_text("TDSMARCHTOFEB=YES\n")
        (kept / "Qelvarpayvalues.ini").symlink_to(WORK / "shared.ini")
        (kept / "FormatQ4.ss7").write_text("the office's own")
        out = self.tds(0, "init", kept).stdout
        self.assertIn(f"(the settings file, kept as it was (a link to '{WORK}/shared.ini'))", out)
        self.assertIn("(the return workbook template, kept as it was)", out)
        self.assertEqual((kept / "FormatQ4.ss7").read_text(), "the office's own")
        self.assertEqual((WORK / "shared.ini").read_text(), "TDSMARCHTOFEB=YES\n")


@contextlib.contextmanager
def umask(mask):
    """The process's umask (which the tds it starts inherits) set for a while."""
    old = os.umask(mask)
    try:
        yield
    finally:
        os.umask(old)


def modes(folder):
    """Relative path -> permission bits of the folder and everything in it."""
    found = {".": oct(folder.stat().st_mode & 0o777)}
    for p in sorted(folder.rglob("*")):
        found[str(p.relative_to(folder))] = oct(p.stat().st_mode & 0o777)
    return found


def private_modes(folder):
    """What modes() must give for a folder only its owner may enter."""
    return {name: "0o700" if (folder / name).is_dir() else "0o600" for name in modes(folder)}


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
                      "01/Apr/2016 to 31/Mar/2017", "Employees (200)", "without a valid PAN",
                      "Dec 2015", "T2-1-1", "-> T2-3-32", "-> T30", "Tax projection",
                      "E0200", "Total  200 employees", "January 2016 to March 2016 projected"):
            self.assertIn(words, result.stdout)
        self.assertNotIn("replacing", result.stderr)
        # The payroll deducts about what the projection expects: few end the
        # year's projection owed a refund.
        rows = projection_section(result.stdout)[2:-1]
        refunds = [r for r in rows if float(re.split(r"\s{2,}", r.strip())[7].replace(",", "")) < 0]
        self.assertLessEqual(len(refunds), len(rows) // 20, "\n".join(refunds))

        # Again on its own folder: it says that it replaces what it made.
        err = self.tds(0, "demo", folder, "--employees", "40").stderr
        self.assertIn(f"{PREFIX}replacing the demo databases", err)
        self.assertIn(str(folder), err)

        # A folder of someone else's files is refused and left as it was.
        other = WORK / "other"
        other.mkdir()
        (other / "payroll.txt").write_text("keep me")
        self.assertIn("did not make", self.tds(1, "demo", other).stderr)
        self.assertEqual(sorted(p.name for p in other.iterdir()), ["payroll.txt"])

        # The default folder is demo-data under the current folder, the
        # user's alone whatever the umask.
        with umask(0o022):
            self.tds(0, "demo", "--employees", "3")
        self.assertTrue((WORK / "demo-data/temp.db").exists())
        self.assertEqual(modes(WORK / "demo-data"), private_modes(WORK / "demo-data"))

    def test_the_demo_data_is_complete(self):
        folder = WORK / "full"
        self.tds(0, "demo", folder, "--employees", "40", "--months", "12")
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
        self.tds(0, "demo", folder, "--employees", "40", env=env)
        self.assertIn("T30Definition=DT30", (folder / "Qelvarpayvalues.ini").read_text())
        self.assertFalse((WORK / "one/Qelvarpayvalues.ini").exists())
        self.assertEqual((WORK / "library").read_text(), "")


class DemoEmployer(CliCase):
    """The demo's people and the payroll program's folder it leaves."""

    def test_the_demo_employer_has_every_case_and_is_the_same_each_time(self):
        small, large, again = WORK / "small", WORK / "large", WORK / "again"
        self.tds(0, "demo", small, "--employees", "12")
        self.tds(0, "demo", large, "--employees", "120")
        self.tds(0, "demo", again, "--employees", "120")
        for name in ("company.db", "tds20162017.db", "temp.db"):
            with self.subTest(database=name):
                self.assertEqual(table_rows(large / name), table_rows(again / name))
        # Employee n is the same person whatever the size of the demo.
        with sqlite3.connect(small / "company.db") as a, sqlite3.connect(large / "company.db") as b:
            query = "SELECT * FROM Employee ORDER BY EmpId"
            self.assertEqual(a.execute(query).fetchall(), b.execute(query).fetchall()[:12])

        with sqlite3.connect(large / "company.db") as db:
            births = [b for (b,) in db.execute("SELECT DateofBirth FROM Employee")]
            pans = [p for (p,) in db.execute("SELECT PAN FROM Employee")]
            joined = db.execute("SELECT count(*) FROM Employee WHERE DateOfJoining > "
                                "'2015-04-01'").fetchone()[0]
            left = db.execute("SELECT count(*) FROM Employee WHERE RetirementDate BETWEEN "
                              "'2015-04-01' AND '2015-12-31'").fetchone()[0]
        self.assertTrue(any(b <= "1936-03-31" for b in births), "a very senior citizen")
        self.assertTrue(any("1936-03-31" < b <= "1956-03-31" for b in births), "a senior citizen")
        self.assertTrue(any(not re.fullmatch(r"[A-Z]{5}[0-9]{4}[A-Z]", p or "") for p in pans))
        self.assertGreater(joined, 0)
        self.assertGreater(left, 0)
        # Distinct people have distinct PANs.
        keyed = [p for p in pans if p and not p.startswith("PAN")]
        self.assertEqual(len(keyed), len(set(keyed)))
        # Neighbours are drawn apart: no two in a row have the same pay.
        with sqlite3.connect(large / "temp.db") as db:
            pay = [tuple(a for (_, a) in sorted(db.execute(
                "SELECT EarningHead, Amount FROM SalaryStructureDefault WHERE Empid = ?",
                (f"E{n:04d}",)))) for n in range(1, 121)]
        self.assertFalse([n for n in range(1, 120) if pay[n - 1] == pay[n]])
        with sqlite3.connect(large / "temp.db") as db:
            yearly = dict(db.execute(
                "SELECT EmpId, 12 * sum(Amount) FROM SalaryStructureDefault WHERE EarningHead "
                "IN ('101','102','103','104','105','106','107') GROUP BY EmpId"))
            self.assertGreater(max(yearly.values()), 10_000_000, "one employee above one crore")
            # The rest of the year is projected: nine months are processed.
            months = [m for (m,) in db.execute("SELECT Monthval FROM PayrollData")]
            self.assertEqual(months[0], 201504)
            self.assertEqual(months[-1], 201512)
            # A leaver is paid up to the month he left in, and not after it.
            leavers = db.execute("SELECT EmpId, RetirementDate FROM Employee WHERE "
                                 "RetirementDate BETWEEN '2015-04-01' AND '2015-12-31'").fetchall()
            self.assertTrue(leavers)
            for emp, left in leavers:
                paid = [m for m in months if db.execute(
                    f"SELECT count(*) FROM PayMaster{m} WHERE EmpId = ?", (emp,)).fetchone()[0]]
                self.assertEqual(paid[-1], int(left[:4] + left[5:7]), emp)
        with sqlite3.connect(large / "tds20162017.db") as db:
            heads = {h for (h,) in db.execute("SELECT TDSHead FROM tblDeclaration20162017")}
            settings = dict(db.execute("SELECT EarningHead, TDSCode FROM TDSSettings20162017"))
        for head in ("T14-1-21", "T11-2(OwnMediclaim)", "T11-2(SeniorCitizenMediclaim)",
                     "T2-2-1U", "T3", "T2-1-30", "T2-1-30TDS"):
            self.assertIn(head, heads)
        with sqlite3.connect(large / "company.db") as db:
            paid = {h for (h,) in db.execute("SELECT EarningHead FROM HeadAlias")}
        self.assertEqual(set(settings), paid, "every pay head is mapped to a head code")
        self.assertTrue(all(code for code in settings.values()))

    def test_the_folder_is_a_payroll_programs_and_months_can_be_asked_for(self):
        folder = WORK / "year"
        for months, last in ((12, 201603), (9, 201512)):  # again on its own folder
            with self.subTest(months=months):
                out = self.tds(0, "demo", folder, "--employees", "5", "--months", months).stdout
                self.assertIn(f"{months} payroll months processed, April 2015 to ", out)
                # A payroll month file for every processed month, and no other.
                self.assertEqual(sorted(p.name for p in folder.glob("db*.mdb")),
                                 [f"db{m}.mdb" for m in range(201504, 201513)] +
                                 [f"db{m}.mdb" for m in range(201601, 201604) if m <= last])
                for name in ("FormatQ4.ss7", "tds.ini"):
                    self.assertTrue((folder / name).is_file(), name)
                with sqlite3.connect(folder / "temp.db") as db:
                    processed = [m for (m,) in db.execute(
                        "SELECT Monthval FROM PayrollData ORDER BY Monthval")]
                self.assertEqual(processed[-1], last)
                self.assertEqual(len(processed), months)
                with sqlite3.connect(folder / "tds20162017.db") as db:
                    quarters = [q for (q,) in db.execute(
                        "SELECT Quarter FROM ReturnInfo20162017 WHERE NameR <> '' AND "
                        "PANR <> '' ORDER BY Quarter")]
                self.assertEqual(quarters, [1, 2, 3, 4] if months == 12 else [1, 2, 3])
        ini = (folder / "tds.ini").read_text()
        for key in ("mCompanyName", "mCompanyAddress", "mReportPath", "PassedEmps",
                    "AssignSortKeys", "AssignSortKeysOnlyEmpIdName", "AssignDisabledGrades",
                    "tdscompanytype", "EnableTDSReturnDates", "EnableModifyMonthsWhileQR"):
            self.assertIn(f"{key}=", ini)


def table_rows(database):
    """Every row of every table, by table: the content, whatever the file's layout."""
    with contextlib.closing(sqlite3.connect(database)) as db:
        tables = sorted(t for (t,) in db.execute("SELECT name FROM sqlite_master WHERE "
                                                 "type='table' AND name NOT LIKE 'sqlite_%'"))
        return {t: sorted(map(repr, db.execute(f'SELECT * FROM "{t}"'))) for t in tables}


def table_digests(database):
    """Each table's row count and a digest of its rows (as table_rows sees
    them): compared, two large databases differ in a message of a few lines."""
    return {t: (len(rows), hashlib.sha256("\n".join(rows).encode()).hexdigest()[:16])
            for t, rows in table_rows(database).items()}


def fresh_copy(source, name, into=None):
    """A copy of the folder `source` as WORK/name (or into/name), replacing an
    earlier one."""
    folder = (into or WORK) / name
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(source, folder)
    return folder


def folder_state(folder):
    """Name -> digest of every file in the folder, side files of SQLite included."""
    return {p.name: hashlib.sha256(p.read_bytes()).hexdigest()
            for p in sorted(folder.iterdir()) if p.is_file()}


PROJECTION_COLUMNS = ["Code", "Name", "Gross salary", "Taxable income", "Tax with cess",
                      "TDS so far", "Previous employer's TDS", "Balance", "Months left",
                      "Per month"]


def projection_section(stdout):
    """The lines of the projection table: from its heading line to the totals."""
    lines = stdout.splitlines()
    start = next(i for i, l in enumerate(lines) if l.split()[:2] == ["Code", "Name"])
    end = next(i for i in range(start, len(lines)) if lines[i].lstrip().startswith("Total "))
    return lines[start:end + 1]


class Project(CliCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = WORK / "payroll"
        result = run("demo", cls.folder, "--employees", "30")
        assert result.returncode == 0, result.stderr
        cls.demo_out = result.stdout

    def test_project_prints_what_the_demo_printed(self):
        out = self.tds(0, "project", self.folder).stdout
        self.assertIn("Demo Engineering Works Pvt Ltd", out)
        table = projection_section(out)
        self.assertEqual(table, projection_section(self.demo_out))
        self.assertEqual(re.split(r"\s{2,}", table[0].strip()), PROJECTION_COLUMNS)
        self.assertEqual(len(table), 2 + 30 + 1)  # heading, rule, employees, totals
        self.assertIn("30 employees", table[-1])

    def test_csv_has_a_header_and_one_line_per_employee(self):
        lines = self.tds(0, "project", self.folder, "--csv").stdout.splitlines()
        self.assertEqual(lines[0], ",".join(PROJECTION_COLUMNS))
        self.assertEqual(len(lines), 31)
        rows = [r.split(",") for r in lines[1:]]
        self.assertEqual([r[0] for r in rows], [f"E{n:04d}" for n in range(1, 31)])
        for row in rows:
            self.assertEqual(len(row), len(PROJECTION_COLUMNS), row)
            for amount in row[2:]:
                float(amount)  # plain numbers, as a script reads them

    def test_the_figures_follow_the_payroll_and_the_slabs(self):
        out = self.tds(0, "project", self.folder, "--csv").stdout
        rows = list(csv.DictReader(io.StringIO(out)))
        with sqlite3.connect(self.folder / "company.db") as db:
            people = {e: (birth, pan or "") for e, birth, pan in
                      db.execute("SELECT EmpId, DateofBirth, PAN FROM Employee")}
        deducted = {}
        with sqlite3.connect(self.folder / "temp.db") as db:
            for (month,) in db.execute("SELECT Monthval FROM PayrollData"):
                for emp, tds in db.execute(f"SELECT EmpId, DT30 FROM PayDetails{month}"):
                    deducted[emp] = deducted.get(emp, 0) + tds
        with sqlite3.connect(self.folder / "tds20162017.db") as db:
            earlier = dict(db.execute("SELECT Empid, Decalartion FROM tblDeclaration20162017 "
                                      "WHERE TDSHead = 'T2-1-30TDS'"))

        def half_up(x):
            return math.floor(x + 0.5)

        def slab_tax(income, birth):
            # 2015-16: the exemption by age, 10/20/30 %, the rebate up to 5 lakh, 3 % cess.
            exempt = 500000 if birth <= "1936-03-31" else 300000 if birth <= "1956-03-31" \
                else 250000
            tax = max(0, min(income, 500000) - exempt) * 0.10
            tax += max(0, min(income, 1000000) - max(500000, exempt)) * 0.20
            tax += max(0, income - 1000000) * 0.30
            if income <= 500000:
                tax = max(0, tax - 2000)
            return tax

        kinds = set()
        for r in rows:
            emp = r["Code"]
            income, tax = float(r["Taxable income"]), float(r["Tax with cess"])
            so_far, balance = float(r["TDS so far"]), float(r["Balance"])
            previous = float(r["Previous employer's TDS"])
            months, per_month = int(r["Months left"]), float(r["Per month"])
            birth, pan = people[emp]
            with self.subTest(employee=emp):
                self.assertEqual(so_far, deducted.get(emp, 0))
                # Every row adds up: the tax less what this and the previous
                # employer deducted is the balance.
                self.assertEqual(previous, earlier.get(emp, 0))
                self.assertAlmostEqual(balance, tax - so_far - previous)
                self.assertGreater(months, 0)
                self.assertEqual(per_month, max(0, half_up(balance / months)))
                if not re.fullmatch(r"[A-Z]{5}[0-9]{4}[A-Z]", pan):
                    kinds.add("no PAN")
                    # The higher rate: 20 % of the income when any tax is due.
                    if tax:
                        self.assertEqual(tax, half_up(income * 0.20))
                elif income > 10_000_000:
                    kinds.add("above one crore")
                    # Surcharge of 12 % (the marginal relief does not reach him).
                    self.assertEqual(tax, half_up(slab_tax(income, birth) * 1.12 * 1.03))
                else:
                    kinds.add("very senior" if birth <= "1936-03-31" else
                              "senior" if birth <= "1956-03-31" else "under sixty")
                    self.assertEqual(tax, half_up(slab_tax(income, birth) * 1.03))
        self.assertEqual(kinds, {"no PAN", "above one crore", "very senior", "senior",
                                 "under sixty"})

    def test_only_the_employees_asked_for(self):
        lines = self.tds(0, "project", self.folder, "--emp", "E0003", "e0007", "--csv")
        codes = [l.split(",")[0] for l in lines.stdout.splitlines()[1:]]
        self.assertEqual(codes, ["E0003", "E0007"])
        # The run leaves the others' results out of the Temp DB.
        with sqlite3.connect(self.folder / "temp.db") as db:
            projected = {e for (e,) in db.execute("SELECT DISTINCT EmpId FROM ProjectionMaster")}
        self.assertEqual(projected, {"E0003", "E0007"})

    def test_an_employee_asked_for_and_left_out_is_named_with_the_reason(self):
        # K004 is an employee of the company, paid in no month of the year.
        folder = fresh_copy(self.folder, "unpaid")
        with contextlib.closing(sqlite3.connect(folder / "company.db")) as db:
            columns = [c for (_, c, *_) in db.execute('PRAGMA table_info("Employee")')]
            db.execute('INSERT INTO Employee SELECT ' +
                       ", ".join("'K004'" if c == "EmpId" else f'"{c}"' for c in columns) +
                       " FROM Employee WHERE EmpId = 'E0002'")
            db.commit()
        why = ("'K004' is in no payroll month processed in the financial year 2015-16 (no "
               "PayMaster row of his), so there is no salary of his to project")
        # Alone, he matches nobody of the payroll: the run keeps nothing and
        # says so, and no table passes off the last run's figures as its own.
        result = self.tds(1, "project", folder, "--emp", "K004")
        self.assertIn("No employee of the employee filter (where EmpId in ( 'K004')) is in a "
                      "payroll month processed in the financial year 2015-16, so nobody was "
                      "projected.", result.stderr)
        self.assertIn("the projection run failed", result.stderr)
        self.assertNotIn("Total", result.stdout)
        # Beside one who is projected, and one of a kind: "1 employee".
        result = self.tds(1, "project", folder, "--emp", "E0001", "K004")
        table = projection_section(result.stdout)
        self.assertEqual([r.split()[0] for r in table[2:-1]], ["E0001"])
        self.assertRegex(table[-1], r"^\s*Total\s+1 employee\s")
        self.assertIn(why, result.stderr)

    def test_the_hosts_settings_file_chooses_the_employees(self):
        folder = WORK / "chosen"
        shutil.copytree(self.folder, folder)
        ini = folder / "tds.ini"
        ini.write_text(ini.read_text().replace(
            "PassedEmps=\n", "PassedEmps=where EmpId in ('E0004','E0009')\n"))
        out = self.tds(0, "project", folder, "--csv").stdout
        self.assertEqual([l.split(",")[0] for l in out.splitlines()[1:]], ["E0004", "E0009"])
        # The command line's employees stand in for the file's.
        out = self.tds(0, "project", folder, "--emp", "E0002", "--csv").stdout
        self.assertEqual([l.split(",")[0] for l in out.splitlines()[1:]], ["E0002"])

    def test_an_employee_code_with_an_apostrophe(self):
        # The code goes into the host's employee filter quoted, its apostrophe doubled.
        folder = WORK / "apostrophe"
        self.tds(0, "demo", folder, "--employees", "2")
        for name, tables in (("company.db", ["Employee"]),
                             ("temp.db", ["Employee", "PayMaster201504", "PayDetails201504"])):
            db = sqlite3.connect(folder / name)
            for table in tables:
                columns = [c for (_, c, *_) in db.execute(f'PRAGMA table_info("{table}")')]
                db.execute(f'INSERT INTO "{table}" SELECT ' +
                           ", ".join("'O''Neil'" if c == "EmpId" else f'"{c}"' for c in columns) +
                           f' FROM "{table}" WHERE EmpId = ?', ("E0002",))
            db.commit()
            db.close()
        out = self.tds(0, "project", folder, "--emp", "O'Neil", "--csv").stdout
        self.assertEqual([l.split(",")[0] for l in out.splitlines()[1:]], ["O'Neil"])

    def test_progress_shows_on_a_terminal_only(self):
        out = self.tds(0, "project", self.folder, "--emp", "E0001").stdout
        self.assertNotIn("\r", out)
        self.assertNotIn("Calculating", out)

        pid, fd = pty.fork()
        if pid == 0:
            os.execv(TDS, [TDS, "project", str(self.folder), "--emp", "E0001", "E0002"])
        seen = b""
        while True:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        _, status = os.waitpid(pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        text = seen.decode().replace("\r\n", "\n")
        self.assertIn("\rCalculating 2/2. Empid - E0002\x1b[K", text)
        # One line: every caption starts at the line's start and overwrites the
        # one before, and the line is cleared before the table.
        self.assertNotIn("Calculating 1/2. Empid - E0001\n", text)
        screen = "\n".join(l.split("\r")[-1].replace("\x1b[K", "") for l in text.split("\n"))
        self.assertNotIn("Calculating", screen)
        self.assertIn("E0002", projection_section(screen)[-2])


class BadInput(CliCase):
    """Each bad folder or employee gets one message and exit 1, and no file changes."""

    def setUp(self):
        self.good = WORK / "good"
        if not self.good.exists():
            self.tds(0, "demo", self.good, "--employees", "5")

    def check_refused(self, folder, args, words):
        before = folder_state(folder) if folder.is_dir() else None
        err = self.tds(1, "project", folder, *args).stderr
        self.assertIn(words, err)
        self.assertEqual(len(err.splitlines()), 1, err)
        if before is not None:
            self.assertEqual(folder_state(folder), before, "a file changed or appeared")

    def test_bad_folders_and_databases(self):
        empty = WORK / "empty"
        empty.mkdir(exist_ok=True)
        no_tables = fresh_copy(self.good, "no-tables")
        (no_tables / "temp.db").unlink()
        db = sqlite3.connect(no_tables / "temp.db")  # a database, but not the Temp DB
        db.execute("CREATE TABLE Other (x)")
        db.commit()
        db.close()
        one_missing = fresh_copy(self.good, "one-missing")
        for folder, table in ((one_missing, "NewProjection1"),
                              (month_missing := fresh_copy(self.good, "month-missing"),
                               "PayDetails201507")):
            db = sqlite3.connect(folder / "temp.db")
            db.execute(f"DROP TABLE {table}")
            db.commit()
            db.close()
        corrupt = fresh_copy(self.good, "corrupt")
        data = bytearray((corrupt / "company.db").read_bytes())
        data[0:16] = b"not a database!!"
        (corrupt / "company.db").write_bytes(bytes(data))
        damaged = fresh_copy(self.good, "damaged")
        data = bytearray((damaged / "tds20162017.db").read_bytes())
        page = 4096
        data[2 * page:3 * page] = bytes([0x5A]) * page  # a page of rubbish inside the file
        (damaged / "tds20162017.db").write_bytes(bytes(data))
        zero = fresh_copy(self.good, "zero")
        (zero / "temp.db").write_bytes(b"")
        typo = fresh_copy(self.good, "typo")
        (typo / "tds.ini").write_text("[Host]\nEnableTDSReturnDates=Yse\n")
        note = fresh_copy(self.good, "note")
        (note / "tds.ini").write_text("[Host]\nPassedEmps=where EmpId in ('E0001') ; note\n")
        hash_note = fresh_copy(self.good, "hash-note")
        (hash_note / "tds.ini").write_text(
            "[Host]\nPassedEmps=where EmpId in ('E0001','E0002')  # the two\n")
        # A pipe would hold the open (and the folder's lock) for ever.
        pipe = fresh_copy(self.good, "pipe")
        (pipe / "tds.ini").unlink()
        os.mkfifo(pipe / "tds.ini")
        dangling_ini = fresh_copy(self.good, "dangling-ini")
        (dangling_ini / "tds.ini").unlink()
        (dangling_ini / "tds.ini").symlink_to(WORK / "gone.ini")
        # ... and so would one at the component's settings file.
        settings_pipe = fresh_copy(self.good, "settings-pipe")
        (settings_pipe / "Qelvarpayvalues.ini").unlink()
        os.mkfifo(settings_pipe / "Qelvarpayvalues.ini")
        dangling_settings = fresh_copy(self.good, "dangling-settings")
        (dangling_settings / "Qelvarpayvalues.ini").unlink()
        (dangling_settings / "Qelvarpayvalues.ini").symlink_to(WORK / "gone-settings.ini")
        # A database, or a side file of one, under a link: the engine would
        # write through it.
        linked_db = fresh_copy(self.good, "linked-db")
        (linked_db / "temp.db").unlink()
        (linked_db / "temp.db").symlink_to(self.good / "temp.db")
        linked_wal = fresh_copy(self.good, "linked-wal")
        (linked_wal / "temp.db-wal").symlink_to(WORK / "gone-wal")
        linked_shm = fresh_copy(self.good, "linked-shm")
        (linked_shm / "company.db-shm").symlink_to(WORK / "gone-shm")
        good_before = folder_state(self.good)

        cases = [
            (WORK / "missing", [], "there is no folder"),
            (empty, [], "holds no payroll databases"),
            (no_tables, [], "lacks tables of the Temp DB: "),
            (one_missing, [], "lacks tables of the Temp DB: NewProjection1"),
            (month_missing, [], "lacks the payroll tables of the month 201507"),
            (corrupt, [], "company.db' is not a sound SQLite database"),
            (damaged, [], "tds20162017.db' is not a sound SQLite database"),
            (zero, [], "temp.db' is empty"),
            (typo, [], "tds.ini', line 2: EnableTDSReturnDates takes Yes or No (or True or "
                       "False, 1 or 0), not 'Yse'"),
            (hash_note, [], "tds.ini', line 2: PassedEmps is not one clause: '#' would start a "
                            "date such as #04/01/2015#, and no date follows it"),
            (pipe, [], f"cannot read the host settings file '{pipe}/tds.ini': it is not a plain "
                       "file (a pipe or a device)"),
            (dangling_ini, [], f"cannot read the host settings file '{dangling_ini}/tds.ini': it "
                               f"is a link to '{WORK}/gone.ini', which does not exist"),
            (settings_pipe, [], "cannot read the component's settings file "
                                f"'{settings_pipe}/Qelvarpayvalues.ini': it is not a plain file "
                                "(a pipe or a device); nothing was changed"),
            (dangling_settings, [], "cannot read the component's settings file "
                                    f"'{dangling_settings}/Qelvarpayvalues.ini': it is a link to "
                                    f"'{WORK}/gone-settings.ini', which does not exist; nothing "
                                    "was changed"),
            (linked_db, [], f"'{linked_db}/temp.db' is a link to '{self.good}/temp.db': the Temp "
                            "DB and its -wal, -shm and -journal files are used only as plain "
                            "files of the folder, never through a link"),
            (linked_wal, [], f"'{linked_wal}/temp.db-wal' is a link to '{WORK}/gone-wal'"),
            (linked_shm, [], f"'{linked_shm}/company.db-shm' is a link to '{WORK}/gone-shm'"),
            (note, [], "tds.ini', line 2: PassedEmps is not one clause: ';' would start a "
                       "second statement"),
            (self.good, ["--emp", "E0001", "E9999", "X'1"], "no employee 'E9999', 'X'1'"),
            (self.good, ["--year", "20172018"], "the folder has no TDS database of 20172018"),
        ]
        for folder, args, words in cases:
            with self.subTest(folder=folder.name, args=args):
                self.check_refused(folder, args, words)
        self.assertFalse((WORK / "missing").exists())
        # Nothing was made or written through a link.
        self.assertEqual(folder_state(self.good), good_before)
        for name in ("gone.ini", "gone-wal", "gone-shm", "gone-settings.ini"):
            self.assertFalse((WORK / name).exists(), name)


def integrity(database):
    with contextlib.closing(sqlite3.connect(database)) as db:
        return db.execute("PRAGMA integrity_check").fetchone()[0]


def every_database(folder):
    return [folder / name for name in ("company.db", "tds20162017.db", "temp.db")]


def drop_columns(database, table, columns):
    """The table without `columns` (the views name functions Python's SQLite
    does not know, so ALTER TABLE ... DROP COLUMN cannot check them)."""
    with sqlite3.connect(database) as db:
        keep = [c for (_, c, *_) in db.execute(f'PRAGMA table_info("{table}")')
                if c not in columns]
        listed = ", ".join(f'"{c}"' for c in keep)
        db.executescript(f"""PRAGMA legacy_alter_table = ON;
            BEGIN;
            CREATE TABLE "{table}_kept" AS SELECT {listed} FROM "{table}";
            DROP TABLE "{table}";
            ALTER TABLE "{table}_kept" RENAME TO "{table}";
            COMMIT;""")


class Failures(CliCase):
    """A run that fails says so on standard error, exits 1 and changes nothing."""

    def test_a_full_disk_under_the_plain_files_is_named_and_the_demo_made_again(self):
        # Room for the demo's first mark and no more.
        with small_disk(self, WORK / "one-page", 4096) as disk:
            folder = disk / "demo"
            err = self.tds(1, "demo", folder, "--employees", "3").stderr
            self.assertIn(f"cannot write the file '{folder}/.tds-demo': Disk full: the disk "
                          f"mounted at '{disk}' is full, so '{folder}/.tds-demo' cannot be "
                          "written", err)
            self.assertNotIn("Path/File access error", err)
            self.assertEqual([p.name for p in folder.iterdir()], [".tds-demo-unfinished"])
            # The disk is still full: the advice says so first.
            err = self.tds(1, "project", folder).stderr
            self.assertRegex(err, re.escape("(it was stopped while it wrote the folder); the "
                                            f"disk mounted at '{disk}' is still full (") +
                             r"\d+ KiB free\): make room on it, then run " +
                             re.escape(f"'tds demo {folder}' again"))
            # With room, the demo takes the folder it marked as its own.
            subprocess.run(["mount", "-o", "remount,size=256m", str(disk)], check=True)
            self.tds(0, "demo", folder, "--employees", "3")
            self.tds(0, "project", folder, "--csv")

    def test_a_full_disk_during_init_says_so_in_one_sentence(self):
        # Disks a little larger each time, until init fits: it fails on the
        # databases, their last writes too (their logs folded back into
        # them), then goes through, with no log left beside them.
        failures = []
        with small_disk(self, WORK / "tiny", 64 * 1024) as disk:
            for size in [64] + list(range(1920, 4096, 32)):
                subprocess.run(["mount", "-o", f"remount,size={size}k", str(disk)], check=True)
                result = run("init", disk / "pay")
                if result.returncode == 0:
                    self.assertEqual(sorted(p.name for p in (disk / "pay").iterdir()),
                                     ["FormatQ4.ss7", "Qelvarpayvalues.ini", "company.db",
                                      "tds20162017.db", "temp.db"])
                    break
                err = result.stderr
                failures.append(err)
                with self.subTest(size=size):
                    self.assertIn(f"the disk mounted at '{disk}' is full", err)
                    self.assertNotIn(".;", err)
                    self.assertNotIn("Path/File access error", err)
                    self.assertTrue(err.endswith("; the folder was left as it was\n"), err)
                    self.assertEqual(list(disk.iterdir()), [])
            else:
                self.fail("init did not fit on 4 MiB")
        self.assertIn(f"Not enough space on disk: the disk mounted at '{disk}' is full, so "
                      f"'{disk}/pay/company.db' and its log cannot be written", "".join(failures))

    def test_a_disk_out_of_inodes_is_named_as_a_full_disk(self):
        # A disk with room for every byte and for only a few files: init and
        # demo fail on each file they make in turn, and each time name the
        # disk and why it is full, in one sentence.
        for command in ("init", "demo"):
            failures = 0
            for inodes in range(4, 20):
                with self.subTest(command=command, inodes=inodes), \
                        small_disk(self, WORK / "few-inodes", 20 * 1024 * 1024, inodes) as disk:
                    result = run(command, disk / "pay", *(["--employees", "2"]
                                                          if command == "demo" else []))
                    if result.returncode == 0:
                        continue
                    failures += 1
                    err = result.stderr
                    self.assertIn(f"the disk mounted at '{disk}' is full (no free inodes: no "
                                  "new file can be made on it)", err)
                    for wrong in ("unable to open database file in:", "Cannot open database",
                                  "error 3024", "CREATE TABLE", ".)", ".;"):
                        self.assertNotIn(wrong, err)
                    self.assertEqual(len(err.splitlines()), 1, err)
            self.assertGreater(failures, 3, command)

    def test_a_full_temporary_folder_is_named_by_its_disk(self):
        # TMPDIR on a disk with no block free, then on one with no file slot
        # free: the demo's table of the projection, kept in a temporary file
        # while it is measured, cannot be written or made, and the disk is
        # named with why it is full.
        for inodes, full in ((None, "is full, so '{disk}/kestrum-"),
                             (8, "is full (no free inodes: no new file can be made on it), so "
                                 "no temporary file for the table can be made in '{disk}'")):
            with self.subTest(inodes=inodes), \
                    small_disk(self, WORK / "full-temp", 200 * 1024, inodes) as disk:
                chunk = b"x" * (64 * 1024 if inodes is None else 1)
                try:
                    for filler in itertools.count():
                        (disk / f"filler{filler}").write_bytes(chunk)
                except OSError:
                    pass
                folder = WORK / "full-temp-demo"
                shutil.rmtree(folder, ignore_errors=True)
                err = self.tds(1, "demo", folder, "--employees", "3",
                               env=dict(os.environ, TMPDIR=str(disk))).stderr
                self.assertIn(f"Disk full: the disk mounted at '{disk}' " + full.format(disk=disk),
                              err)
                self.assertNotIn("No space left on device", err)

    @classmethod
    def setUpClass(cls):
        cls.good = WORK / "good"
        result = run("demo", cls.good, "--employees", "5")
        assert result.returncode == 0, result.stderr

    def test_a_database_another_program_holds_locked_fails_the_run(self):
        folder = fresh_copy(self.good, "locked")
        before = {db.name: table_rows(db) for db in every_database(folder)}
        holder = sqlite3.connect(folder / "company.db", isolation_level=None)
        holder.execute("BEGIN EXCLUSIVE")  # held past the run's wait for the lock
        try:
            err = self.tds(1, "project", folder, "--csv").stderr
        finally:
            holder.execute("ROLLBACK")
            holder.close()
        self.assertIn("company.db'; the database is locked by another writer", err)
        self.assertEqual({db.name: table_rows(db) for db in every_database(folder)}, before)

    def test_the_components_messages_go_to_standard_error(self):
        # A sheet table without the columns the run writes its months into:
        # the run names them before it writes anything, keeps nothing, and no
        # table passes off the last run's figures as its own.
        folder = fresh_copy(self.good, "messages")
        drop_columns(folder / "temp.db", "NewProjection1", {"ProjectedMonth", "ActualMonth"})
        before = {db.name: table_rows(db) for db in every_database(folder)}
        result = self.tds(1, "project", folder, "--csv")
        self.assertEqual(result.stdout, "")
        errors = result.stderr.splitlines()
        self.assertTrue(all(e.startswith(PREFIX) for e in errors), errors)
        for column in ("ProjectedMonth", "ActualMonth"):
            self.assertTrue(any(f"The Temp DB's table NewProjection1 has no column {column}, "
                                "which the projection writes." in e for e in errors), errors)
        self.assertIn("Nothing of this projection run was saved", result.stderr)
        self.assertIn("the projection run failed", errors[-1])
        self.assertEqual({db.name: table_rows(db) for db in every_database(folder)}, before)

    def test_a_run_left_unfinished_is_named_and_made_again(self):
        # The Temp DB marked as a run stopped between its two commits leaves it.
        folder = fresh_copy(self.good, "unfinished")
        with contextlib.closing(sqlite3.connect(folder / "temp.db")) as temp:
            temp.execute("PRAGMA user_version = 1")
        # A run for one employee makes only his tax information again: the
        # mark stays, and the run says so.
        err = self.tds(0, "project", folder, "--csv", "--emp", "E0001").stderr
        self.assertIn("this run makes it again only for the employees asked for", err)
        self.assertIn("this run made the tax information again only for the employees it "
                      "projected", err)
        with contextlib.closing(sqlite3.connect(folder / "temp.db")) as temp:
            self.assertEqual(temp.execute("PRAGMA user_version").fetchone()[0], 1)
        err = self.tds(0, "project", folder, "--csv").stderr
        self.assertIn(f"note: the folder '{folder}' holds a projection run that did not finish "
                      "(its projected figures and the tax information kept for the payroll may "
                      "disagree); this run makes it again", err)
        with contextlib.closing(sqlite3.connect(folder / "temp.db")) as temp:
            self.assertEqual(temp.execute("PRAGMA user_version").fetchone()[0], 0)
        self.assertNotIn("did not finish", self.tds(0, "project", folder, "--csv").stderr)

    def test_a_full_disk_is_reported_as_a_full_disk(self):
        # A disk with room for the folder and little more: the run cannot
        # make its databases' logs, and says the disk is full.
        disk = WORK / "small-disk"
        disk.mkdir(exist_ok=True)
        size = sum(f.stat().st_size for f in self.good.iterdir()) + 48 * 1024
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0700",
                                  "tmpfs", str(disk)], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("this process may not mount a file system")
        try:
            folder = disk / "full"
            shutil.copytree(self.good, folder)
            err = self.tds(1, "project", folder, "--csv").stderr
            self.assertIn("error 3026 (Not enough space on disk: the disk mounted at "
                          f"'{disk}' is full", err)
            self.assertNotIn("Disk or network error", err)
            # The error's own full stop does not stand before the parenthesis closing it.
            self.assertNotIn(".)", err)
        finally:
            subprocess.run(["umount", "-l", str(disk)], capture_output=True)


@contextlib.contextmanager
def small_disk(case, folder, size, inodes=None):
    """A file system of `size` bytes (and of `inodes` files and folders at
    most, when given) mounted at `folder` while the block runs; the case is
    skipped where this process may not mount one."""
    folder.mkdir(exist_ok=True)
    options = f"size={size},mode=0700" + (f",nr_inodes={inodes}" if inodes else "")
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", str(folder)],
                             capture_output=True)
    if mounted.returncode != 0:
        case.skipTest("this process may not mount a file system")
    try:
        yield folder
    finally:
        subprocess.run(["umount", "-l", str(folder)], capture_output=True)


def caption_seen(fd, caption):
    """Reads a run's terminal until `caption` shows."""
    wanted = caption.encode()
    seen = b""
    while True:
        chunk = os.read(fd, 4096)
        if not chunk:
            raise AssertionError(f"the run ended before showing {caption!r}: {seen[-300:]!r}")
        # Only the new text and what could start the caption before it are
        # looked at: a run's progress is a long stream of short writes.
        if wanted in seen[-len(wanted):] + chunk:
            return
        seen = (seen + chunk)[-4096:]


def read_to_end(fd):
    while True:
        try:
            if not os.read(fd, 4096):
                return
        except OSError:
            return


class Interruptions(CliCase):
    """A projection of 2,000 employees interrupted at several moments leaves
    every database sound and as it was, and the run made again prints what an
    uninterrupted run printed."""

    EMPLOYEES = 2000

    @classmethod
    def setUpClass(cls):
        # The sanitizers' fill of every new allocation and their long
        # quarantine of freed memory slow a run of this size most; this test
        # is about what interruptions leave behind.
        cls.env = dict(os.environ)
        cls.env["ASAN_OPTIONS"] = ":".join(
            o for o in (os.environ.get("ASAN_OPTIONS", ""), "max_malloc_fill_size=0",
                        "quarantine_size_mb=16") if o)
        cls.pristine = WORK / "payroll"
        result = run("demo", cls.pristine, "--employees", cls.EMPLOYEES, env=cls.env)
        assert result.returncode == 0, result.stderr
        cls.demo_table = projection_section(result.stdout)
        cls.rows = {db.name: table_digests(db) for db in every_database(cls.pristine)}

    def start(self, folder):
        """A projection on a terminal (so it shows its captions): pid, terminal."""
        pid, fd = pty.fork()
        if pid == 0:
            os.execve(TDS, [TDS, "project", str(folder)], self.env)
        return pid, fd

    def assertLeftAsItWas(self, folder):
        for db in every_database(folder):
            self.assertEqual(integrity(db), "ok", db)
        self.assertEqual({db.name: table_digests(db) for db in every_database(folder)}, self.rows)

    def test_interrupted_runs_leave_every_database_as_it_was(self):
        cases = [
            # the caption the run shows, how it is interrupted
            ("Preparing Month May 2015", "SIGKILL"),
            ("Analyzing 600/", "SIGKILL"),
            ("Calculating 1/2000", "SIGTERM"),
            ("Calculating 100/2000", "Ctrl-C"),
            ("Calculating 400/2000", "SIGKILL"),
        ]
        for caption, how in cases:
            with self.subTest(caption=caption, how=how):
                folder = fresh_copy(self.pristine, "run")
                pid, fd = self.start(folder)
                caption_seen(fd, caption)
                if how == "Ctrl-C":
                    os.write(fd, b"\x03")  # the terminal sends the run SIGINT
                else:
                    os.kill(pid, getattr(signal, how))
                read_to_end(fd)
                _, status = os.waitpid(pid, 0)
                os.close(fd)
                self.assertTrue(os.WIFSIGNALED(status), status)
                self.assertLeftAsItWas(folder)
        # Made again, the run prints what the uninterrupted run of the demo
        # printed and leaves sound databases (its sheet lines are numbered on
        # from the earlier run's, as autonumbers are).
        out = self.tds(0, "project", folder, env=self.env).stdout
        self.assertEqual(projection_section(out), self.demo_table)
        for db in every_database(folder):
            self.assertEqual(integrity(db), "ok", db)

    def test_a_second_run_on_the_folder_is_told_it_is_in_use(self):
        folder = fresh_copy(self.pristine, "run")
        pid, fd = self.start(folder)
        caption_seen(fd, "Calculating 1/2000")
        os.kill(pid, signal.SIGSTOP)  # the first run holds the folder, mid-way
        try:
            before = folder_state(folder)
            # The window's display is there (Qt's offscreen one): the folder's
            # lock is what refuses it.
            offscreen = dict(self.env, QT_QPA_PLATFORM="offscreen")
            for command in (["project", folder, "--csv"], ["gui", folder], ["demo", folder]):
                with self.subTest(command=command[0]):
                    err = self.tds(1, *command, env=offscreen).stderr
                    self.assertIn("is in use by another tds", err)
                    self.assertEqual(folder_state(folder), before)
        finally:
            os.kill(pid, signal.SIGKILL)
            os.kill(pid, signal.SIGCONT)
            read_to_end(fd)
            os.waitpid(pid, 0)
            os.close(fd)
        self.assertLeftAsItWas(folder)


def another_user():
    """What makes a run the unprivileged user nobody's, for files and folders
    that belong to someone else; None when this is not root, who alone can
    make another user's files."""
    if os.geteuid() != 0:
        return None

    def become_nobody():
        os.setgroups([])
        os.setgid(65534)
        os.setuid(65534)
    return become_nobody


def reachable_by_others(path):
    """Whether a user of no group of the owner's can pass through every folder
    above `path`."""
    return all(p.stat().st_mode & 0o001 for p in pathlib.Path(path).resolve().parents)


def stage_for_another_user(case):
    """A folder and a tds program that the user nobody can reach: WORK and TDS
    themselves when he can, else a fresh folder open to all under the system's
    temporary folder laid out as an installation (the program linked or copied
    into its bin folder, the templates beside it), so that a checkout in a
    private folder still runs the test."""
    if reachable_by_others(WORK / "x") and reachable_by_others(TDS):
        return WORK, TDS
    stage = pathlib.Path(tempfile.mkdtemp(prefix="tds-another-user-"))
    case.addCleanup(shutil.rmtree, stage, True)
    stage.chmod(0o755)
    (stage / "bin").mkdir(mode=0o755)
    program = stage / "bin" / "tds"
    try:
        os.link(TDS, program)
    except OSError:
        shutil.copy2(TDS, program)
    # The checkout's templates may lie out of his reach too.
    shutil.copytree(pathlib.Path(__file__).resolve().parents[2] / "templates",
                    stage / "share" / "kestrum" / "templates")
    for folder in (stage / "share", stage / "share" / "kestrum"):
        folder.chmod(0o755)
    return stage, program


def unused_display():
    """An X display number no server here answers on."""
    for n in range(90, 200):
        if not any(pathlib.Path(p).exists() for p in (f"/tmp/.X11-unix/X{n}", f"/tmp/.X{n}-lock")):
            return f":{n}"
    raise AssertionError("every display number from 90 on is in use")


# tds gui with Qt's offscreen display: the folder's checks come after the
# display's, and each case here is refused by them before a window opens.
OFFSCREEN = dict(os.environ, QT_QPA_PLATFORM="offscreen")


class FirstMistakes(CliCase):
    """The first mistakes of a new user or office, each told by its cause."""

    @classmethod
    def setUpClass(cls):
        cls.good = WORK / "good"
        result = run("demo", cls.good, "--employees", "3")
        assert result.returncode == 0, result.stderr
        cls.has_gui = "no desktop frontend" not in run("gui", WORK / "none",
                                                       env=OFFSCREEN).stderr

    def gui(self, expected_rc, *args, **kwargs):
        if not self.has_gui:
            self.skipTest("this tds has no desktop frontend")
        kwargs.setdefault("env", OFFSCREEN)
        return self.tds(expected_rc, "gui", *args, **kwargs)

    def test_gui_asks_for_the_display_before_it_opens_anything(self):
        folder = fresh_copy(self.good, "display")
        before = folder_state(folder)
        env = {k: v for k, v in os.environ.items() if k not in ("QT_QPA_PLATFORM",
                                                                "WAYLAND_DISPLAY")}
        display = unused_display()
        err = self.gui(1, folder, env=dict(env, DISPLAY=display)).stderr
        self.assertIn(f"cannot open the window on the display '{display}' that DISPLAY names",
                      err)
        self.assertNotIn("Reinstalling", err)
        self.assertEqual(folder_state(folder), before, "a database was opened")
        err = self.gui(1, folder, env={k: v for k, v in env.items() if k != "DISPLAY"}).stderr
        self.assertIn("DISPLAY is not set", err)

    def test_gui_and_project_take_a_folder_by_one_rule(self):
        (WORK / "a-file").write_text("")
        years = fresh_copy(self.good, "years")
        shutil.copy(years / "tds20162017.db", years / "tds20172018.db")
        for folder, words in ((WORK / "a-file", "is a file, not a folder"),
                              (years, "holds the databases of several assessment years "
                                      "(20162017, 20172018); choose one with --year")):
            with self.subTest(folder=folder.name):
                self.assertIn(words, self.tds(1, "project", folder).stderr)
                self.assertIn(words, self.gui(1, folder).stderr)

    def test_a_folder_a_payroll_program_has_not_filled_says_what_it_lacks(self):
        made = WORK / "made"
        self.tds(0, "init", made)
        no_mapping = fresh_copy(self.good, "no-mapping")
        no_heads = fresh_copy(self.good, "no-heads")
        for folder, database, table in ((no_mapping, "tds20162017.db", "TDSSettings20162017"),
                                        (no_heads, "temp.db", "HeadAlias")):
            with contextlib.closing(sqlite3.connect(folder / database)) as db:
                db.execute(f'DELETE FROM "{table}"')
                db.commit()
        cases = [
            (made, ["holds no employees (the Employee table of company.db is empty), no "
                    "processed payroll month of the financial year 2015-16",
                    "no income-tax settings that map a pay head to a head code"]),
            (no_mapping, ["holds no income-tax settings that map a pay head to a head code "
                          "(the TDSSettings20162017 table of tds20162017.db is empty)"]),
            (no_heads, ["holds no copy in the Temp DB of the pay heads the income-tax "
                        "settings map"]),
        ]
        for folder, words in cases:
            with self.subTest(folder=folder.name):
                before = folder_state(folder)
                err = self.tds(1, "project", folder).stderr
                for w in words + ["docs/host.md", "nothing was changed"]:
                    self.assertIn(w, err)
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertEqual(folder_state(folder), before)
        # The window opens on such a folder (its income-tax settings are
        # entered there) and says the same first.
        if not self.has_gui:
            return
        gui = subprocess.Popen([TDS, "gui", made], cwd=WORK, env=OFFSCREEN,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            note = gui.stderr.readline()
        finally:
            gui.kill()
            gui.wait()
            gui.stderr.close()
        self.assertTrue(note.startswith(f"{PREFIX}note: the folder '{made}' holds no employees"),
                        note)
        self.assertIn("docs/host.md", note)

    def test_another_users_files_are_named_with_their_owner(self):
        nobody = another_user()
        if nobody is None:
            self.skipTest("only root can make a file of another user")
        stage, program = stage_for_another_user(self)
        theirs = fresh_copy(self.good, "theirs", into=stage)
        as_nobody = dict(preexec_fn=nobody, program=program, cwd=stage)
        for p in [theirs, *theirs.iterdir()]:
            os.chown(p, 0, 0)
        theirs.chmod(0o755)
        err = self.tds(1, "project", theirs, **as_nobody).stderr
        self.assertIn(f"cannot open the company database '{theirs}/company.db': permission "
                      "denied: the file belongs to the user 'root'", err)
        self.assertIn("permission denied: the file belongs to the user 'root'",
                      self.gui(1, theirs, **as_nobody).stderr)
        # Databases the user may use, and the host's settings he may not read.
        for p in theirs.iterdir():
            if p.name != "tds.ini":
                os.chown(p, 65534, 65534)
        for args in (["project", theirs], ["gui", theirs]):
            with self.subTest(command=args[0]):
                if args[0] == "gui" and not self.has_gui:
                    continue
                err = self.tds(1, *args, **as_nobody, env=OFFSCREEN).stderr
                self.assertIn(f"cannot read the host settings file '{theirs}/tds.ini': "
                              "permission denied: the file belongs to the user 'root'", err)
        # Nothing is made in a folder of another user's, and his name is told.
        root_folder = stage / "root-folder"
        root_folder.mkdir(mode=0o755, exist_ok=True)
        os.chown(root_folder, 0, 0)
        for command in ("init", "demo"):
            with self.subTest(command=command):
                err = self.tds(1, command, root_folder, **as_nobody).stderr
                self.assertIn(f"cannot write in the folder '{root_folder}': permission denied, you "
                              "may not write there: the folder belongs to the user 'root'; "
                              "nothing was changed", err)
                self.assertEqual(list(root_folder.iterdir()), [])
        # A folder he may not open: the run does not go on unlocked.
        theirs.chmod(0o711)
        err = self.tds(1, "project", theirs, **as_nobody).stderr
        self.assertIn(f"cannot open the folder '{theirs}' to keep other runs of tds out: "
                      "permission denied: the folder belongs to the user 'root'", err)

    def test_a_demo_stopped_half_way_is_named_as_one(self):
        folder = WORK / "stopped"
        demo = subprocess.Popen([TDS, "demo", folder, "--employees", "3000"], cwd=WORK,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # Killed while it writes the databases.
            while not (folder / "temp.db").exists():
                self.assertIsNone(demo.poll(), "the demo ended before it wrote the Temp DB")
                time.sleep(0.01)
        finally:
            demo.kill()
            demo.wait()
        advice = (f"the folder '{folder}' holds a demo that 'tds demo' did not finish (it was "
                  f"stopped while it wrote the folder); run 'tds demo {folder}' again")
        self.assertIn(advice, self.tds(1, "project", folder).stderr)
        self.assertIn(advice, self.gui(1, folder).stderr)
        self.tds(0, "demo", folder, "--employees", "3")
        self.tds(0, "project", folder, "--csv")

    def test_a_demo_stopped_as_soon_as_it_marked_the_folder_is_its_own(self):
        # Killed (or out of room) right after the first mark: the folder holds
        # that mark alone, whole or cut short.
        for text in ("", "'tds demo' is writing this folder"):
            with self.subTest(mark=text):
                folder = WORK / "marked-only"
                shutil.rmtree(folder, ignore_errors=True)
                folder.mkdir()
                (folder / ".tds-demo-unfinished").write_text(text)
                self.assertIn("run 'tds demo", self.tds(1, "project", folder).stderr)
                self.tds(0, "demo", folder, "--employees", "3")
                self.tds(0, "project", folder, "--csv")
        # A link under the mark's name is not the demo's.
        folder = WORK / "marked-link"
        folder.mkdir()
        (folder / ".tds-demo-unfinished").symlink_to(WORK / "elsewhere")
        self.assertIn("holds files that tds demo did not make (.tds-demo-unfinished)",
                      self.tds(1, "demo", folder).stderr)

    def test_demo_replaces_only_its_own_files(self):
        folder = fresh_copy(self.good, "users-file")
        (folder / "payroll.txt").write_text("keep me")
        before = folder_state(folder)
        err = self.tds(1, "demo", folder, "--employees", "3").stderr
        self.assertIn("holds files that tds demo did not make (payroll.txt), beside an earlier "
                      "demo; move them out or choose a new or empty folder; nothing was changed",
                      err)
        self.assertEqual(folder_state(folder), before)
        # The component's mail pages of the earlier demo are its own.
        (folder / "payroll.txt").unlink()
        (folder / "Mails").mkdir()
        (folder / "Mails" / "Projection Serial 1.rtf").write_text("{\\rtf1}")
        self.tds(0, "demo", folder, "--employees", "3")
        self.assertFalse((folder / "Mails").exists())


class HostRoute(CliCase):
    """The worked example of docs/host.md, as the document tells it."""

    def test_the_worked_example_fills_a_folder_and_projects_it(self):
        source = pathlib.Path(__file__).resolve().parents[2]
        document = (source / "docs" / "host.md").read_text()
        folder = WORK / "kestrel"
        self.tds(0, "init", folder)
        filled = subprocess.run(["/usr/bin/python3", source / "docs/example/fill_folder.py",
                                 folder, source / "docs/example/kestrel-mills"],
                                capture_output=True, text=True, timeout=900)
        self.assertEqual(filled.returncode, 0, filled.stderr)
        self.assertTrue((folder / "db201504.mdb").is_file())
        out = self.tds(0, "project", folder).stdout
        table = projection_section(out)
        # The document shows the table the run prints, line for line.
        shown = [line for line in document.splitlines() if line.startswith("  ")]
        for line in table:
            self.assertIn(line, shown, "docs/host.md shows another table")
        # Filling the same month again is refused and changes nothing.
        before = folder_state(folder)
        again = subprocess.run(["/usr/bin/python3", source / "docs/example/fill_folder.py",
                                folder, source / "docs/example/kestrel-mills"],
                               capture_output=True, text=True, timeout=900)
        self.assertNotEqual(again.returncode, 0)
        self.assertEqual(folder_state(folder), before)

    def test_every_table_the_guide_gives_the_host_has_a_file_route(self):
        source = pathlib.Path(__file__).resolve().parents[2]
        document = (source / "docs" / "host.md").read_text()
        script = source / "docs/example/fill_folder.py"
        routes = runpy.run_path(str(script))["TABLES"]
        # The tables the guide marks as the host's: those of the company and
        # TDS databases whose keeper begins "host", and every table the Temp
        # DB alone holds.
        kept, section, temp_only = set(), "", False
        for line in document.splitlines():
            if line.startswith("## "):
                section, temp_only = line, False
            if line.startswith("Tables only the Temp DB holds"):
                temp_only = True
            elif temp_only and not line.startswith("|") and line.strip():
                temp_only = False
            cells = [c.strip() for c in line.strip("|").split("|")] if line.startswith("| `") else []
            if not cells:
                continue
            if (section in ("## The company database", "## The TDS database of the year")
                    and cells[1].startswith("host")) or temp_only:
                kept.update(re.sub(r"<AY>$", "", name).strip("[]")
                            for name in re.findall(r"`([^`]+)`", cells[0]))
        # tds init fills the item captions; a month's two files make its tables.
        made_otherwise = {"0", "2-1", "2-2", "2-3", "11", "14-1", "PayrollData",
                          "PayMaster<YYYYMM>", "PayDetails<YYYYMM>"}
        self.assertIn("SupplimentaryPayments", kept)
        self.assertIn("LoanRecovered", kept)
        self.assertEqual(sorted(kept - made_otherwise - set(routes)), [])

        # A row of each of the tables the worked example leaves empty lands
        # in the database the guide names.
        folder = WORK / "every-route"
        self.tds(0, "init", folder)
        files = WORK / "every-route-files"
        files.mkdir()
        cases = [("SupplimentaryPayments", "company.db", "PayMasterCode,FNF", "SP1,Yes"),
                 ("AOPSettings", "company.db", "AOPSetting_PID,Description", "1,Monthly"),
                 ("CalculationTabledetails", "company.db",
                  "CalculationTableId,EarningHead,EarningFormula", "1,T30,S3"),
                 ("Loan", "temp.db", "LCode,LDescription", "HL,Housing loan"),
                 ("LoanDistribution", "temp.db", "LDID,EmpId", "7,E0001"),
                 ("LoanRecovered", "temp.db", "LDID", "7"),
                 ("T2-1-21", "temp.db", "ID,ToWidowOrLegalHeirs", "E0001,No"),
                 ("RentFreeAccomdation", "tds20162017.db", "Empid,LeasePaid_1", "E0001,5000"),
                 ("MotarCar", "tds20162017.db", "Empid,Cubic_1", "E0001,1"),
                 ("ReturnInfo", "tds20162017.db", "Quarter", "4"),
                 ("CertificateInfo", "tds20162017.db", "Name", "A. Signatory")]
        for table, _, header, row in cases:
            (files / f"{table}.csv").write_text(f"{header}\n{row}\n")
        filled = subprocess.run(["/usr/bin/python3", script, folder, files],
                                capture_output=True, text=True, timeout=900)
        self.assertEqual(filled.returncode, 0, filled.stderr)
        for table, database, header, row in cases:
            with self.subTest(table=table):
                name = table + ("20162017" if database.startswith("tds") else "")
                first = header.split(",")[0]
                with contextlib.closing(sqlite3.connect(folder / database)) as db:
                    got = db.execute(f'SELECT "{first}" FROM "{name}"').fetchall()
                self.assertEqual([str(v).removesuffix(".0") for (v,) in got],
                                 [row.split(",")[0]])


if __name__ == "__main__":
    TDS, WORK, group = sys.argv[1], pathlib.Path(sys.argv[2]).resolve(), sys.argv[3]
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    suite = unittest.defaultTestLoader.loadTestsFromName(group, sys.modules[__name__])
    ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    sys.exit(0 if ok else 1)
